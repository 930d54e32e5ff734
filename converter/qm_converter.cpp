/*
 * Turns uncompressed 24-bit or 8-bit Windows bitmaps into .qig images, one named file or each
 * match of a folder listing at a time. RunQuilmarImage takes the arguments, loads the settings,
 * and passes the work to Convert, directly or through ConvertFolder. Convert picks ConvertBGR24 or
 * ConvertI8 by format name; both read through ReadBitmap, fill an image object and leave the
 * writing to WriteImageFile. The tolerance member is the setting that carries over between
 * conversions, so LoadConfig has to run before the first one.
 */
#include "qm_converter.h"

#include "qm_fbl.h"
#include "qm_file.h"
#include "qm_image.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Console input modes (documented values), for the key wait of "pause".
#ifndef ENABLE_LINE_INPUT
#define ENABLE_LINE_INPUT 0x0002
#endif
#ifndef ENABLE_ECHO_INPUT
#define ENABLE_ECHO_INPUT 0x0004
#endif

namespace {

// Builds the value byte by byte, lowest first, so neither alignment nor host byte order matters:
// 36 00 00 00 gives 54. The caller must guarantee four readable bytes.
uint32_t getU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Sizes of the bitmap headers we read: file header and the 40-byte info header.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderMin = 40;

}  // namespace

// The result is usable only on true. A late failure can leave the palette already replaced while
// width, rows and pixels still hold their earlier values.
bool ReadBitmap(const char* path, int bitsPerPixel, QM_Bitmap& out) {
    std::vector<uint8_t> file;
    if (!path || !QM_File::readAll(path, file)) return false;
    const uint64_t size = file.size();
    const uint8_t* b = file.data();
    // The 54-byte minimum is what makes the fixed offsets below readable without further checks;
    // the last of them ends at byte 49.
    if (size < kFileHeaderSize + kInfoHeaderMin || b[0] != 'B' || b[1] != 'M') return false;

    uint32_t pixelOffset = getU32(b + 10);
    uint32_t infoSize = getU32(b + 14);
    int32_t width = (int32_t)getU32(b + 18);
    int32_t height = (int32_t)getU32(b + 22);
    uint32_t bitCount = (uint32_t)b[28] | (uint32_t)b[29] << 8;
    uint32_t compression = getU32(b + 30);
    uint32_t coloursUsed = getU32(b + 46);

    // The older 12-byte core header lays its fields out differently.
    if (infoSize < kInfoHeaderMin || bitCount != (uint32_t)bitsPerPixel || compression != 0) return false;
    // INT32_MIN is refused because its magnitude does not fit the signed 32-bit row count in the
    // result.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const uint64_t rows = height < 0 ? (uint64_t)-(int64_t)height : (uint64_t)height;
    const uint64_t rowBytes = (uint64_t)width * (uint64_t)(bitsPerPixel / 8);
    // Rows in the file are padded to a multiple of four bytes: 3 pixels of 24 bits are 9 bytes,
    // stored as 12.
    const uint64_t stride = (rowBytes + 3) & ~(uint64_t)3;
    // The .qig pixel size is a 32-bit field.
    if (rowBytes * rows > UINT32_MAX) return false;

    // The palette follows the info header, whose size varies, so the offset uses the declared
    // size. The 64-bit sum keeps a huge declared size from wrapping past the bounds checks.
    const uint64_t paletteOffset = (uint64_t)kFileHeaderSize + infoSize;
    out.paletteCount = 0;
    std::memset(out.palette, 0, sizeof out.palette);
    if (bitsPerPixel == 8) {
        // A count of zero in the header stands for the full 256 entries.
        uint32_t count = coloursUsed ? coloursUsed : 256;
        if (count > 256 || paletteOffset + (uint64_t)count * 4 > size) return false;
        std::memcpy(out.palette, b + paletteOffset, (size_t)count * 4);
        out.paletteCount = count;
    }
    // Pixels cannot start inside the headers; they must all be there, padding included.
    if (pixelOffset < paletteOffset || (uint64_t)pixelOffset + stride * rows > size) return false;

    out.width = width;
    out.rows = (int32_t)rows;
    // Allocated only after the file is known to hold the rows, so a short file with large
    // dimensions cannot cause a large allocation.
    out.pixels.resize((size_t)(rowBytes * rows));
    // Copies rowBytes per row but steps the source by stride, which drops the padding. With a
    // height of -3, source row 0 lands in row 2.
    for (uint64_t i = 0; i < rows; ++i) {
        uint64_t dest = height > 0 ? i : rows - 1 - i;  // top-down bitmaps are turned bottom-up
        std::memcpy(out.pixels.data() + dest * rowBytes, b + pixelOffset + i * stride, (size_t)rowBytes);
    }
    return true;
}

// The comparisons are strict: a tolerance of 4 accepts blue and red 0 to 3 and green 252 to 255,
// and 0 matches nothing. Entries past the bitmap's palette stay black.
void BuildKeyedPalette(const QM_Bitmap& bitmap, int tolerance, uint8_t palette[768], uint8_t* pixels,
                       size_t count) {
    std::memset(palette, 0, 768);
    uint32_t n = std::min<uint32_t>(bitmap.paletteCount, 256);
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; ++i) {
        int blue = bitmap.palette[i * 4], green = bitmap.palette[i * 4 + 1], red = bitmap.palette[i * 4 + 2];
        uint8_t* e = palette + i * 3;
        if (blue < tolerance && std::abs(green - 255) < tolerance && red < tolerance) {
            e[0] = 0, e[1] = 255, e[2] = 0;
            k = i;
        } else {
            e[0] = (uint8_t)blue, e[1] = (uint8_t)green, e[2] = (uint8_t)red;
        }
    }
    // Zero means either no match or a match at index 0 alone; neither needs a swap.
    if (k == 0) return;
    // With k = 5, colours 0 and 5 trade places and pixels 0 and 5 trade values, so the picture
    // looks the same. Earlier matches keep their own index. The map covers all 256 byte values, so
    // pixels beyond the palette count pass through unchanged.
    for (int c = 0; c < 3; ++c) std::swap(palette[c], palette[k * 3 + c]);
    uint8_t map[256];
    for (int i = 0; i < 256; ++i) map[i] = (uint8_t)i;
    map[0] = (uint8_t)k;
    map[k] = 0;
    for (size_t i = 0; i < count; ++i) pixels[i] = map[pixels[i]];
}

QM_ConvertResult ConvertBGR24(const char* source, const char* target, bool compressed) {
    QM_Bitmap bitmap;
    if (!ReadBitmap(source, 24, bitmap)) return QM_CONVERT_READ_FAILED;
    QM_Image_BGR24 image;
    // A failed Create is reported as a read failure, so the user's message names the source file.
    if (!image.Create(bitmap.width, bitmap.rows, bitmap.pixels.data())) return QM_CONVERT_READ_FAILED;
    return WriteImageFile(target, &image, compressed) ? QM_CONVERT_OK : QM_CONVERT_WRITE_FAILED;
}

QM_ConvertResult ConvertI8(const char* source, const char* target, bool compressed, int tolerance) {
    QM_Bitmap bitmap;
    if (!ReadBitmap(source, 8, bitmap)) return QM_CONVERT_READ_FAILED;
    uint8_t palette[768];
    // Has to come before Create is given the pixels, since it renumbers them in place to match the
    // new palette.
    BuildKeyedPalette(bitmap, tolerance, palette, bitmap.pixels.data(), bitmap.pixels.size());
    QM_Image_I8 image;
    if (!image.Create(bitmap.width, bitmap.rows, bitmap.pixels.data()) || !image.SetPalette(palette))
        return QM_CONVERT_READ_FAILED;
    return WriteImageFile(target, &image, compressed) ? QM_CONVERT_OK : QM_CONVERT_WRITE_FAILED;
}

// ---- console

void ConsolePrint(const char* text, size_t length) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // Without a usable standard output the text is silently dropped.
    if (out == INVALID_HANDLE_VALUE || !out) return;
    DWORD written = 0;
    WriteFile(out, text, (DWORD)length, &written, nullptr);
}

void ConsolePause() {
    // Only a console can answer; a pipe, a file or no input at all must never make us hang.
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == INVALID_HANDLE_VALUE || !in || GetFileType(in) != FILE_TYPE_CHAR) return;
    static const char prompt[] = "请按任意键继续. . .\n";
    ConsolePrint(prompt, sizeof prompt - 1);
    DWORD mode = 0;
    // Character devices other than consoles also get this far; for them the query fails and the
    // mode is left alone.
    bool modeKnown = GetConsoleMode(in, &mode) != 0;
    // Without line input a single key ends the read, as "pause" does.
    if (modeKnown) SetConsoleMode(in, mode & ~(DWORD)(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    char keys[256];
    DWORD got = 0;
    ReadConsoleA(in, keys, sizeof keys, &got, nullptr);
    // The mode belongs to the console, not to this process, so it must be put back for whoever
    // uses the console next.
    if (modeKnown) SetConsoleMode(in, mode);
}

// ---- the program

void QM_Converter::PrintUsage() {
    static const char* const lines[] = {
        "=========================================\n",
        "       QUILMAR 图片转换工具 v1.20        \n",
        "=========================================\n",
        "                                         \n",
        "参数说明：    \t\t                     \n",
        "[格式] [待转换的图片名] [转换后的图片名] \n",
        "-----------------------------------------\n",
        "格式说明：                               \n",
        "BGR24： 24位色彩格式，需要使用24位bmp生成\n",
        "BGR24C：24位压缩格式，需要使用24位bmp生成\n",
        "I8： 8位索引图，需要使用8位bmp生成       \n",
        "I8C：8位索引压缩格式，需要使用8位Bmp生成 \n",
        "\n",
    };
    for (const char* line : lines) print(line);
}

void QM_Converter::LoadConfig(const char* path) {
    FblReader reader;
    if (!reader.openFile(path)) return;
    while (const char* command = reader.nextCommand(nullptr)) {
        int32_t value = 0;
        // The value goes through a local so that a FixOffset without a readable number keeps the
        // earlier tolerance; of several valid ones the last wins.
        if (std::strcmp(command, "FixOffset") == 0 && reader.readInt(&value)) tolerance = value;
    }
}

void QM_Converter::Convert(const char* format, const char* source, const char* target) {
    struct Format {
        const char* name;
        const char* label;
        bool indexed;
        bool compressed;
    };
    static const Format formats[] = {
        {"bgr24", "BGR24", false, false},
        {"i8", "I8", true, false},
        {"bgr24c", "BGR24C", false, true},
        {"i8c", "I8C", true, true},
    };
    const Format* f = nullptr;
    for (const Format& candidate : formats)
        if (std::strcmp(format, candidate.name) == 0) f = &candidate;
    // An unknown format ends here without any message.
    if (!f) return;

    print(std::string("正在转换文件") + source + "转换后的格式为" + f->label + "\n");
    QM_ConvertResult result;
    // MAX_PATH counts the terminator, so 259 characters is the longest target accepted.
    if (std::strlen(target) >= MAX_PATH)
        result = QM_CONVERT_WRITE_FAILED;  // a name the system's path buffers cannot hold
    else if (f->indexed)
        result = ConvertI8(source, target, f->compressed, tolerance);
    else
        result = ConvertBGR24(source, target, f->compressed);

    if (result == QM_CONVERT_OK) {
        print(std::string("转换完成，转换后的文件名为：") + target + "\n");
        return;
    }
    if (result == QM_CONVERT_READ_FAILED)
        print(std::string("读取图像文件") + source + "失败!!\n");
    else
        print(std::string("创建图像文件") + target + "失败!\n");
    print("转换失败！请检查相关设置和文件格式是否正确\n");
    if (f->indexed) console_.pause();
}

void QM_Converter::ConvertFolder(const char* format, const char* targetPattern) {
    // Listed first, so files written meanwhile never join the batch.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA("*.bmp", &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        found.cFileName[MAX_PATH - 1] = 0;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);

    // Skips the pattern's leading "*": "*.qig" turns "a.bmp" into "a.qig". An empty pattern is not
    // advanced past its terminator.
    const char* suffix = targetPattern[0] ? targetPattern + 1 : targetPattern;
    for (const std::string& name : names) {
        std::string target = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
        target += suffix;
        Convert(format, name.c_str(), target.c_str());
    }
}

int RunQuilmarImage(const std::vector<std::string>& args) {
    QM_Converter converter;
    // Without a format, a source and a target there is nothing to convert.
    if (args.size() < 4) {
        converter.PrintUsage();
        ConsolePause();
        return 0;
    }
    converter.LoadConfig("Config.fbl");
    std::string format = args[1];
    // Convert compares names exactly, so "BGR24C" must become "bgr24c" first; only ASCII letters
    // change.
    for (char& c : format)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    // Only this exact text starts a folder run; another wildcard is taken as a file name.
    if (args[2] == "*.bmp")
        converter.ConvertFolder(format.c_str(), args[3].c_str());
    else
        converter.Convert(format.c_str(), args[2].c_str(), args[3].c_str());
    // Failed conversions also end here, so the exit code does not tell success from failure.
    return 0;
}
