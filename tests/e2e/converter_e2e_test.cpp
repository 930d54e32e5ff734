// QuilmarImage run as a separate process on bitmaps made here, in a folder of its own.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The binary under test, from the command line or the environment.
std::string gTool;

namespace {

using Bytes = std::vector<uint8_t>;

// The sources are compiled to GBK; what the program prints reaches us as UTF-8.
std::string U(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// Writes the low byte first whatever the host's byte order. It does not grow the vector, so both
// bytes must already exist.
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}
// Low byte first like put16, into bytes that must already exist. Negative numbers arrive as their
// two's complement: -3 is stored as FD FF FF FF.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}
// Each byte is widened before it is shifted. Otherwise it would become a signed int, and a top
// byte of 0x80 or more would not fit after the shift by 24.
uint32_t get32(const Bytes& b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// A bitmap to encode; `pixels` are the picture's rows bottom row first, without padding.
struct Bmp {
    // encode divides this by 8 to get whole bytes per pixel, so depths below 8 would give rows of
    // no bytes.
    int bpp = 8;
    int32_t width = 0;
    int32_t height = 0;  // negative: stored top-down
    Bytes pixels = {};
    Bytes palette = {};      // 4 bytes per entry
    uint32_t infoSize = 40;  // 124 as image editors write it
    // A value of 0 or more goes into the header as it stands, even when it disagrees with the
    // palette stored. The tests use this for 0 and 257.
    int32_t coloursUsed = -1;  // -1: the palette's entry count
    uint32_t important = 0;
    uint32_t gap = 0;  // bytes between palette and pixels
    // Changes the header field alone; encode still stores the pixels as they are.
    uint32_t compression = 0;
};

// Lays out headers, palette, gap and padded rows. An 8-bit 3x2 picture with 4 palette entries has
// its palette at 54, its pixels at 54 + 16 = 70, rows of 3 bytes padded to 4, and 78 bytes in all.
// Width must not be negative, because it is converted to size_t for the row size.
Bytes encode(const Bmp& m) {
    uint32_t entries = (uint32_t)m.palette.size() / 4;
    uint32_t paletteAt = 14 + m.infoSize;
    uint32_t pixelsAt = paletteAt + (uint32_t)m.palette.size() + m.gap;
    uint32_t rows = (uint32_t)std::abs(m.height);
    size_t rowBytes = (size_t)m.width * (m.bpp / 8);
    // Rounds up to a multiple of 4: 9 becomes 12, 5 becomes 8, and 8 stays 8.
    size_t stride = (rowBytes + 3) & ~(size_t)3;
    Bytes b(pixelsAt + stride * rows, 0xCC);  // padding and gaps are junk the reader must skip
    // Clears just the two headers, so the fields not set below read as 0 while the gap and row
    // padding keep their 0xCC.
    std::fill(b.begin(), b.begin() + paletteAt, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, (uint32_t)b.size());
    // With a gap or a long info header the pixels do not start at a fixed place; this offset tells
    // the reader where they are.
    put32(b, 10, pixelsAt);
    put32(b, 14, m.infoSize);
    put32(b, 18, (uint32_t)m.width);
    put32(b, 22, (uint32_t)m.height);
    put16(b, 26, 1);
    put16(b, 28, (uint32_t)m.bpp);
    put32(b, 30, m.compression);
    put32(b, 46, m.coloursUsed < 0 ? entries : (uint32_t)m.coloursUsed);
    put32(b, 50, m.important);
    std::copy(m.palette.begin(), m.palette.end(), b.begin() + paletteAt);
    for (uint32_t i = 0; i < rows; ++i) {
        // A top-down file stores the picture's rows in reverse. With height -3, file rows 0, 1, 2
        // take source rows 2, 1, 0, so m.pixels means the same picture for either sign.
        uint32_t src = m.height > 0 ? i : rows - 1 - i;
        std::copy_n(m.pixels.begin() + src * rowBytes, rowBytes, b.begin() + pixelsAt + i * stride);
    }
    return b;
}

// Values wrap at 256, so a long ramp of step 1 repeats every 256 bytes.
Bytes ramp(size_t n, uint8_t start = 0, uint8_t step = 1) {
    Bytes p(n);
    for (size_t i = 0; i < n; ++i) p[i] = (uint8_t)(start + i * step);
    return p;
}

// A palette of `n` entries (blue, green, red, 0), none of them near green.
Bytes palette(size_t n) {
    Bytes p;
    for (size_t i = 0; i < n; ++i) {
        // The value wraps from entry 85 on, where 256 becomes 0. Green is half of it and so at
        // most 127, which keeps each entry far from pure green. Entry 7 is 22, 11, 233.
        uint8_t v = (uint8_t)(i * 3 + 1);
        p.insert(p.end(), {v, (uint8_t)(v / 2), (uint8_t)(255 - v), 0});
    }
    return p;
}

// The .qig file the converter must write for plain pixels; `pal` is 768 bytes for I8.
Bytes qig(uint32_t kind, uint32_t w, uint32_t h, const Bytes& pal, const Bytes& pixels) {
    // The header is 9 bytes of signature followed by seven 32-bit fields at 9, 13 and so on up to
    // 33. The last one stays 0 here, which marks the pixels as stored plain.
    Bytes b(37, 0);
    // Copies the eight letters and their terminating zero, which is why the first number starts at
    // the odd offset 9.
    std::memcpy(b.data(), "QM_IMAGE", 9);
    put32(b, 9, 2010426);
    put32(b, 13, kind);
    put32(b, 17, w);
    put32(b, 21, h);
    put32(b, 25, (uint32_t)pal.size());
    // This is the size of the plain pixels. A compressed file keeps it too, and unpack sizes its
    // buffer by it.
    put32(b, 29, (uint32_t)pixels.size());
    b.insert(b.end(), pal.begin(), pal.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// The 768-byte palette of the first entries of a bitmap palette, unchanged.
Bytes qigPalette(const Bytes& bmpPalette) {
    // Entries the bitmap does not have stay black: a palette of 16 fills 48 bytes and leaves 720
    // zeros.
    Bytes p(768, 0);
    // Drops the fourth byte of each entry, so source steps of 4 become target steps of 3.
    for (size_t i = 0; i < bmpPalette.size() / 4 && i < 256; ++i)
        std::copy_n(bmpPalette.begin() + i * 4, 3, p.begin() + i * 3);
    return p;
}

// Turns a compressed file into its plain form, checking the stream on the way.
Bytes unpack(const Bytes& file) {
    // A missing or cut file comes back unchanged, so the caller's comparison reports it and no
    // header field is read past the end.
    if (file.size() < 37) return file;
    uint32_t stored = get32(file, 33);
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
    // functions returning void.
    EXPECT_NE(stored, 0u) << "pixels not compressed";
    if (stored == 0) return file;
    // The stream follows the palette: at 37 + 768 = 805 for I8 and at 37 for BGR24, whose palette
    // is empty.
    size_t at = 37 + get32(file, 25);
    EXPECT_EQ(file.size(), at + stored);
    Bytes pixels(get32(file, 29));
    // uncompress takes the buffer's capacity in n and leaves the number of bytes written there, so
    // the check below also catches a stream that is too short.
    uLongf n = pixels.size();
    EXPECT_EQ(uncompress(pixels.data(), &n, file.data() + at, stored), Z_OK);
    EXPECT_EQ(n, pixels.size());
    Bytes plain(file.begin(), file.begin() + at);
    // Zeroing the compressed length makes the result directly comparable with what qig() builds.
    put32(plain, 33, 0);
    plain.insert(plain.end(), pixels.begin(), pixels.end());
    return plain;
}

// Compared byte for byte, so the blanks at the line ends and the tabs count.
const std::string kBanner = U(
    u8"=========================================\n"
    u8"       QUILMAR 图片转换工具 v1.20        \n"
    u8"=========================================\n"
    u8"                                         \n"
    u8"参数说明：    \t\t                     \n"
    u8"[格式] [待转换的图片名] [转换后的图片名] \n"
    u8"-----------------------------------------\n"
    u8"格式说明：                               \n"
    u8"BGR24： 24位色彩格式，需要使用24位bmp生成\n"
    u8"BGR24C：24位压缩格式，需要使用24位bmp生成\n"
    u8"I8： 8位索引图，需要使用8位bmp生成       \n"
    u8"I8C：8位索引压缩格式，需要使用8位Bmp生成 \n"
    u8"\n");
const std::string kPause = U(u8"请按任意键继续. . .\n");
const std::string kFailed = U(u8"转换失败！请检查相关设置和文件格式是否正确\n");

// src is printed as it was given, but label is the upper-case format name even when the argument
// was in lower case.
std::string started(const std::string& src, const char* label) {
    return U(u8"正在转换文件") + src + U(u8"转换后的格式为") + label + "\n";
}
std::string done(const std::string& target) { return U(u8"转换完成，转换后的文件名为：") + target + "\n"; }
// The two failure texts differ at the end, two exclamation marks here and one in writeFailed.
std::string readFailed(const std::string& src) { return U(u8"读取图像文件") + src + U(u8"失败!!\n"); }
std::string writeFailed(const std::string& target) { return U(u8"创建图像文件") + target + U(u8"失败!\n"); }

std::string quote(const std::string& s) {
    std::string q = "'";
    // Inside single quotes the shell changes nothing, so patterns such as *.bmp and names with
    // blanks or backslashes reach the tool intact. A quote in the text closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Gives each test a folder of its own. A test writes its inputs there, calls run, compares the
// printed text and then reads the files the tool left.
class Converter : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gTool.empty()) << "run with --quilmar-image=PATH or QUILMAR_IMAGE=PATH";
        tool_ = gTool;
        dir_ = fs::temp_directory_path() /
               ("quilmar_image_e2e_" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed and test name can repeat from one run to the next, so leftovers of an
        // interrupted run are cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // run redirects stdin from this file, and the shell would not start the tool if it were
        // missing.
        write("empty.in", {});
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const Bytes& bytes) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the tool starts. An existing file is replaced.
        std::ofstream(dir_ / name, std::ios::binary).write((const char*)bytes.data(), bytes.size());
    }
    void writeText(const std::string& name, const std::string& text) { write(name, Bytes(text.begin(), text.end())); }
    Bytes read(const std::string& name) {
        // A file that does not exist reads as empty, so a missing output shows up as a mismatch.
        std::ifstream in(dir_ / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) { return fs::exists(dir_ / name); }

    // Runs the tool in the folder; stdin is an empty file (not a console) unless `console`
    // gives it a character device, where "pause" prompts and then finds no key.
    std::string run(const std::vector<std::string>& args, bool console = false) {
        // The tool starts inside the test folder, so bare names and Config.fbl are found there.
        // Its own path is looked up after the cd, so a relative one would be taken from that
        // folder.
        std::string cmd = "cd " + quote(dir_.string()) + " && " + quote(tool_);
        for (const std::string& a : args) cmd += " " + quote(a);
        // The names end in .in and .out so that the batch pattern *.bmp does not pick them up.
        // Each run overwrites the output of the one before.
        cmd += std::string(" <") + (console ? "/dev/null" : "empty.in") + " >stdout.out 2>stderr.out";
        int status = std::system(cmd.c_str());
        // The tool is expected to exit with 0 even when a conversion fails; failures are told
        // apart by the printed text.
        EXPECT_EQ(status, 0) << "exit status of " << cmd;
        Bytes err = read("stderr.out");
        EXPECT_TRUE(err.empty()) << std::string(err.begin(), err.end());
        Bytes out = read("stdout.out");
        return std::string(out.begin(), out.end());
    }

    std::string tool_;
    fs::path dir_;
};

TEST_F(Converter, UsageBannerWithoutAllArguments) {
    const std::vector<std::vector<std::string>> calls = {{}, {"i8"}, {"i8", "a.bmp"}};
    for (const auto& args : calls) {
        SCOPED_TRACE(args.size());
        EXPECT_EQ(run(args), kBanner);
        EXPECT_EQ(run(args, true), kBanner + kPause);
    }
    EXPECT_FALSE(exists("a.qig"));
}

TEST_F(Converter, Bgr24RowsLoseTheirPadding) {
    // 3 pixels wide: 12-byte stored rows, 9 bytes per .qig row; tall enough to compress.
    Bmp m{.bpp = 24, .width = 3, .height = 40, .pixels = ramp(3 * 3 * 40, 10, 1)};
    // Replaces the ramp with rows that nearly repeat, so zlib can shrink them. Byte i % 9 of a row
    // gives 0 to 160, and 1 is added every ten rows: byte 100 is 1 * 20 + 1 = 21.
    for (size_t i = 0; i < m.pixels.size(); ++i) m.pixels[i] = (uint8_t)(i % 9 * 20 + i / 90);
    write("a.bmp", encode(m));
    EXPECT_EQ(run({"bgr24", "a.bmp", "a.qig"}), started("a.bmp", "BGR24") + done("a.qig"));
    EXPECT_EQ(read("a.qig"), qig(0, 3, 40, {}, m.pixels));

    EXPECT_EQ(run({"BGR24C", "a.bmp", "c.qig"}), started("a.bmp", "BGR24C") + done("c.qig"));
    EXPECT_EQ(unpack(read("c.qig")), qig(0, 3, 40, {}, m.pixels));

    // Too small to gain from compression: stored plain, which every reader accepts.
    Bmp tiny{.bpp = 24, .width = 3, .height = 1, .pixels = ramp(9, 50, 13)};
    write("t.bmp", encode(tiny));
    run({"bgr24c", "t.bmp", "t.qig"});
    EXPECT_EQ(read("t.qig"), qig(0, 3, 1, {}, tiny.pixels));
}

TEST_F(Converter, TopDownBitmapsComeOutBottomUp) {
    Bmp up{.bpp = 8, .width = 5, .height = 3, .pixels = ramp(15), .palette = palette(16)};
    Bmp down = up;
    down.height = -3;
    write("up.bmp", encode(up));
    write("down.bmp", encode(down));
    EXPECT_EQ(run({"i8", "up.bmp", "up.qig"}), started("up.bmp", "I8") + done("up.qig"));
    EXPECT_EQ(run({"i8", "down.bmp", "down.qig"}), started("down.bmp", "I8") + done("down.qig"));
    EXPECT_EQ(read("up.qig"), qig(1, 5, 3, qigPalette(up.palette), up.pixels));
    EXPECT_EQ(read("down.qig"), read("up.qig"));

    Bmp down24{.bpp = 24, .width = 2, .height = -2, .pixels = ramp(12, 100)};
    write("down24.bmp", encode(down24));
    run({"bgr24", "down24.bmp", "down24.qig"});
    EXPECT_EQ(read("down24.qig"), qig(0, 2, 2, {}, down24.pixels));
}

TEST_F(Converter, NearGreenBecomesKeyAtIndexZero) {
    Bmp m{.bpp = 8, .width = 4, .height = 2, .pixels = {0, 7, 3, 0, 7, 7, 1, 2}, .palette = palette(8)};
    // Entry 7 is now 2, 2 and 1 away from pure green in blue, green and red, so its largest
    // distance is 2. The cases below turn on that number.
    std::copy_n(Bytes{2, 253, 1}.begin(), 3, m.palette.begin() + 7 * 4);
    write("g.bmp", encode(m));

    Bytes snapped = qigPalette(m.palette);
    std::copy_n(Bytes{0, 255, 0}.begin(), 3, snapped.begin());
    std::copy_n(m.palette.begin(), 3, snapped.begin() + 7 * 3);  // the old entry 0
    // Entries 0 and 7 trade places in the palette, so the pixels 0 and 7 are exchanged too and the
    // picture keeps its look.
    const Bytes swapped = {7, 0, 3, 7, 0, 0, 1, 2};

    struct {
        const char* config;  // null: no Config.fbl
        bool snaps;
    } cases[] = {
        {nullptr, true},
        {"#FixOffset 2;\n", false},  // 2 is not below 2
        {"#FixOffset 3;\n", true},
        {"// tolerance\n#Other 9;\n#FixOffset 9;\n#FixOffset 2;\n", false},  // the last one counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "default");
        // Without this a file from the previous case would still set the tolerance.
        fs::remove(dir_ / "Config.fbl");
        if (c.config) writeText("Config.fbl", c.config);
        EXPECT_EQ(run({"I8", "g.bmp", "g.qig"}), started("g.bmp", "I8") + done("g.qig"));
        EXPECT_EQ(read("g.qig"), c.snaps ? qig(1, 4, 2, snapped, swapped) : qig(1, 4, 2, qigPalette(m.palette), m.pixels));
    }
}

TEST_F(Converter, SeveralNearGreensStayKeyGreen) {
    Bmp m{.bpp = 8, .width = 3, .height = 1, .pixels = {0, 2, 5}, .palette = palette(6)};
    std::copy_n(Bytes{0, 255, 0}.begin(), 3, m.palette.begin() + 2 * 4);
    // At 3 away in each channel, this entry still counts as green under the default tolerance.
    std::copy_n(Bytes{3, 252, 3}.begin(), 3, m.palette.begin() + 5 * 4);
    write("g.bmp", encode(m));
    run({"i8", "g.bmp", "g.qig"});
    Bytes expected = qigPalette(m.palette);
    std::copy_n(Bytes{0, 255, 0}.begin(), 3, expected.begin());
    std::copy_n(Bytes{0, 255, 0}.begin(), 3, expected.begin() + 2 * 3);
    // The last near-green entry, 5, trades places with entry 0. Entry 2 keeps its index and stays
    // green, so the pixels 0, 2, 5 become 5, 2, 0.
    std::copy_n(m.palette.begin(), 3, expected.begin() + 5 * 3);
    EXPECT_EQ(read("g.qig"), qig(1, 3, 1, expected, {5, 2, 0}));
}

TEST_F(Converter, CompressedI8AndFormatNames) {
    // The ramp repeats every four rows of 64, which leaves zlib plenty to gain.
    Bmp m{.bpp = 8, .width = 64, .height = 32, .pixels = ramp(64 * 32, 0, 1), .palette = palette(256)};
    m.coloursUsed = 0;  // 0 means all 256
    write("p.bmp", encode(m));
    EXPECT_EQ(run({"I8C", "p.bmp", "p.qig"}), started("p.bmp", "I8C") + done("p.qig"));
    Bytes file = read("p.qig");
    EXPECT_LT(file.size(), 37u + 768 + 64 * 32);
    EXPECT_EQ(unpack(file), qig(1, 64, 32, qigPalette(m.palette), m.pixels));

    // An unknown format name ends silently, with no message and no file. "bgr" shows that the
    // beginning of a valid name is not enough.
    EXPECT_EQ(run({"i16", "p.bmp", "x.qig"}), "");
    EXPECT_EQ(run({"bgr", "p.bmp", "x.qig"}), "");
    EXPECT_FALSE(exists("x.qig"));
}

TEST_F(Converter, ReadsWhatTheHeadersSay) {
    // Editors write 124-byte info headers, short palettes with colours-used set and
    // important colours 0, and sometimes leave a gap before the pixels.
    Bmp v5{.bpp = 8, .width = 3, .height = 2, .pixels = {0, 1, 2, 15, 14, 13}, .palette = palette(16), .infoSize = 124};
    Bmp shortPalette{.bpp = 8, .width = 3, .height = 2, .pixels = {9, 8, 7, 6, 5, 4}, .palette = palette(16)};
    Bmp gap = shortPalette;
    // Moves the pixels from 118 to 124. A reader that went by the end of the palette would pick up
    // the 0xCC filler.
    gap.gap = 6;
    Bmp importantSet = shortPalette;
    importantSet.important = 16;
    Bmp v5rgb{.bpp = 24, .width = 2, .height = 2, .pixels = ramp(12, 3), .infoSize = 124};
    struct {
        const char* name;
        Bmp bmp;
    } cases[] = {{"v5", v5}, {"short", shortPalette}, {"gap", gap}, {"important", importantSet}, {"v5rgb", v5rgb}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string src = std::string(c.name) + ".bmp", dst = std::string(c.name) + ".qig";
        write(src, encode(c.bmp));
        bool indexed = c.bmp.bpp == 8;
        EXPECT_EQ(run({indexed ? "i8" : "bgr24", src, dst}), started(src, indexed ? "I8" : "BGR24") + done(dst));
        // The expected sizes are fixed, 3x2 for 8-bit and 2x2 for 24-bit, so a new case must use
        // the same ones.
        EXPECT_EQ(read(dst), indexed ? qig(1, 3, 2, qigPalette(c.bmp.palette), c.bmp.pixels)
                                     : qig(0, 2, 2, {}, c.bmp.pixels));
    }
}

TEST_F(Converter, UnreadableBitmaps) {
    // The valid starting point; most cases below spoil one thing in it.
    Bmp good{.bpp = 8, .width = 3, .height = 2, .pixels = ramp(6), .palette = palette(4)};
    Bytes notBm = encode(good);
    notBm[0] = 'X';
    Bytes shortPixels = encode(good);
    // The byte removed is padding of the last row. All six pixels are still there, yet the file
    // must be refused.
    shortPixels.pop_back();
    Bmp rle = good;
    rle.compression = 1;
    Bmp bigPalette = good;
    bigPalette.coloursUsed = 257;
    Bmp zeroWidth = good;
    zeroWidth.width = 0;
    Bmp negativeWidth = good;
    // encode cannot size a row of negative width, so the file is made with width 0 and the header
    // is patched to -3 afterwards.
    negativeWidth.width = 0;
    Bytes negative = encode(negativeWidth);
    put32(negative, 18, (uint32_t)-3);
    Bytes huge = encode(good);  // 2^31-1 x 3 pixels: beyond any file and any 32-bit size
    // Patched after encoding, so the test itself does not have to allocate a picture of that size.
    put32(huge, 18, 0x7FFFFFFF);
    put32(huge, 22, 3);
    Bytes zeroHeight = encode(good);
    put32(zeroHeight, 22, 0);
    Bytes truncatedHeader = encode(good);
    truncatedHeader.resize(30);
    Bytes paletteBeyondEnd = encode(Bmp{.bpp = 8, .width = 1, .height = 1, .pixels = {0}, .palette = palette(1)});
    // 200 entries would need 800 bytes, but the whole file has 62.
    put32(paletteBeyondEnd, 46, 200);
    Bmp rgb{.bpp = 24, .width = 2, .height = 2, .pixels = ramp(12)};

    struct {
        const char* name;
        Bytes file;  // empty: no file at all
    } cases[] = {
        {"missing", {}},
        {"not BM", notBm},
        {"24-bit as I8", encode(rgb)},
        {"pixels cut short", shortPixels},
        {"compressed", encode(rle)},
        {"palette over 256", encode(bigPalette)},
        {"zero width", encode(zeroWidth)},
        {"negative width", negative},
        {"huge", huge},
        {"zero height", zeroHeight},
        {"header cut short", truncatedHeader},
        {"palette beyond end", paletteBeyondEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for the "missing" case, and it keeps one case's bitmap from serving the next.
        fs::remove(dir_ / "in.bmp");
        if (!c.file.empty()) write("in.bmp", c.file);
        // An I8 failure pauses; with a console it prompts, without one it goes straight on.
        EXPECT_EQ(run({"i8c", "in.bmp", "out.qig"}, true), started("in.bmp", "I8C") + readFailed("in.bmp") + kFailed + kPause);
        EXPECT_EQ(run({"i8", "in.bmp", "out.qig"}), started("in.bmp", "I8") + readFailed("in.bmp") + kFailed);
        EXPECT_FALSE(exists("out.qig"));
    }
    // BGR24 failures never pause.
    write("in.bmp", encode(good));
    // The bitmap itself is valid, but its 8 bits do not suit BGR24.
    EXPECT_EQ(run({"bgr24", "in.bmp", "out.qig"}, true), started("in.bmp", "BGR24") + readFailed("in.bmp") + kFailed);
}

TEST_F(Converter, TargetThatCannotBeCreated) {
    write("a.bmp", encode(Bmp{.bpp = 24, .width = 1, .height = 1, .pixels = {1, 2, 3}}));
    EXPECT_EQ(run({"bgr24c", "a.bmp", "nofolder\\a.qig"}),
              started("a.bmp", "BGR24C") + writeFailed("nofolder\\a.qig") + kFailed);
    // The tool must not create the missing folder on its own.
    EXPECT_FALSE(exists("nofolder"));
}

TEST_F(Converter, BatchConvertsEveryBitmapInOrder) {
    Bmp a{.bpp = 8, .width = 2, .height = 2, .pixels = {1, 2, 3, 0}, .palette = palette(4)};
    Bmp b{.bpp = 8, .width = 1, .height = 3, .pixels = {3, 2, 1}, .palette = palette(4)};
    Bmp c{.bpp = 24, .width = 1, .height = 1, .pixels = {9, 9, 9}};
    write("b.bmp", encode(b));
    write("A.bmp", encode(a));
    write("c.bmp", encode(c));
    write("notes.txt", {1, 2, 3});
    // A folder whose name matches the pattern must be passed over without a message, as must
    // notes.txt.
    fs::create_directories(dir_ / "dir.bmp");

    EXPECT_EQ(run({"i8", "*.bmp", "*.qig"}, true),
              started("A.bmp", "I8") + done("A.qig") +                                // sorted ignoring case
              started("b.bmp", "I8") + done("b.qig") +                                //
              started("c.bmp", "I8") + readFailed("c.bmp") + kFailed + kPause);       // pauses, then goes on
    EXPECT_EQ(read("A.qig"), qig(1, 2, 2, qigPalette(a.palette), a.pixels));
    EXPECT_EQ(read("b.qig"), qig(1, 1, 3, qigPalette(b.palette), b.pixels));
    // The 24-bit bitmap failed as I8, so it must leave no target behind.
    EXPECT_FALSE(exists("c.qig"));

    // The pattern's first character is dropped, the rest appended.
    EXPECT_EQ(run({"bgr24", "*.bmp", "X_small.qig"}),
              started("A.bmp", "BGR24") + readFailed("A.bmp") + kFailed + started("b.bmp", "BGR24") +
                  readFailed("b.bmp") + kFailed + started("c.bmp", "BGR24") + done("c_small.qig"));
    EXPECT_EQ(read("c_small.qig"), qig(0, 1, 1, {}, c.pixels));
}

TEST_F(Converter, BatchWithoutBitmapsDoesNothing) {
    write("a.txt", {1});
    // A pattern that matches nothing is not a failure: no text is printed and the exit status is
    // still 0.
    EXPECT_EQ(run({"i8", "*.bmp", "*.qig"}), "");
}

TEST_F(Converter, BatchRefusesOverlongTargetNames) {
    write("a.bmp", encode(Bmp{.bpp = 24, .width = 1, .height = 1, .pixels = {1, 2, 3}}));
    std::string pattern = "*" + std::string(300, 'x');
    // The pattern's star is dropped and the 300 letters follow the base name "a", giving 301
    // characters.
    std::string target = "a" + std::string(300, 'x');
    EXPECT_EQ(run({"bgr24", "*.bmp", pattern}), started("a.bmp", "BGR24") + writeFailed(target) + kFailed);
}

TEST_F(Converter, ChineseNamesAndBlanks) {
    Bmp m{.bpp = 24, .width = 1, .height = 1, .pixels = {4, 5, 6}};
    // Built from UTF-8 literals because plain ones would be GBK here. The blank in each name also
    // tests that it stays one argument.
    const std::string src = U(u8"背景 一.bmp"), dst = U(u8"图片 二.qig");
    write(src, encode(m));
    EXPECT_EQ(run({"bgr24", src, dst}), started(src, "BGR24") + done(dst));
    EXPECT_EQ(read(dst), qig(0, 1, 1, {}, m.pixels));
}

}  // namespace

int main(int argc, char** argv) {
    // Takes GoogleTest's own flags out of argv before the loop below looks for ours.
    testing::InitGoogleTest(&argc, argv);
    const std::string option = "--quilmar-image=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(option, 0) == 0) gTool = argv[i] + option.size();
    // The environment is consulted only when the option gave no path, so the command line wins.
    if (gTool.empty() && std::getenv("QUILMAR_IMAGE")) gTool = std::getenv("QUILMAR_IMAGE");
    return RUN_ALL_TESTS();
}
