// The BMP to .qig conversion of QuilmarImage, as a library so the program and the benchmarks
// run the same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A bitmap as the converter reads it: rows of exactly width * bytes per pixel, bottom row first.
struct QM_Bitmap {
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> pixels;
    uint32_t paletteCount = 0;  // 8-bit only: entries in palette, at most 256
    uint8_t palette[256 * 4] = {};  // blue, green, red, unused
};

// Reads a 24-bit or 8-bit uncompressed bitmap; false when the file is missing, is not such a
// bitmap, or is shorter than its headers say.
bool ReadBitmap(const char* path, int bitsPerPixel, QM_Bitmap& out);

// Builds the 768-byte .qig palette from a bitmap palette, turning colours within `tolerance`
// of key green into key green and moving the last of them to index 0 (pixels follow the swap).
void BuildKeyedPalette(const QM_Bitmap& bitmap, int tolerance, uint8_t palette[768], uint8_t* pixels, size_t count);

enum QM_ConvertResult { QM_CONVERT_OK, QM_CONVERT_READ_FAILED, QM_CONVERT_WRITE_FAILED };

QM_ConvertResult ConvertBGR24(const char* source, const char* target, bool compressed);
QM_ConvertResult ConvertI8(const char* source, const char* target, bool compressed, int tolerance);

// Console output and the "pause" wait; replaceable so a caller can capture or silence them.
struct QM_ConverterConsole {
    void (*print)(const char* text, size_t length);
    void (*pause)();
};
// Writes to standard output with WriteFile.
void ConsolePrint(const char* text, size_t length);
// Waits for a key when standard input is a console; returns at once otherwise.
void ConsolePause();

class QM_Converter {
public:
    explicit QM_Converter(QM_ConverterConsole console = {ConsolePrint, ConsolePause}) : console_(console) {}

    int tolerance = 4;

    void PrintUsage();
    // Applies every FixOffset statement of a Config.fbl; a missing file keeps the tolerance.
    void LoadConfig(const char* path);
    // One conversion with its messages; `format` must already be lower case.
    void Convert(const char* format, const char* source, const char* target);
    // Every *.bmp of the current folder; the target is each name without ".bmp" followed by
    // targetPattern without its first character.
    void ConvertFolder(const char* format, const char* targetPattern);

private:
    void print(const std::string& text) { console_.print(text.data(), text.size()); }
    QM_ConverterConsole console_;
};

// The program: args[0] is the program name. Always 0.
int RunQuilmarImage(const std::vector<std::string>& args);
