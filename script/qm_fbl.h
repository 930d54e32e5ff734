// Reader of Fbl command scripts (skin Index.fbl, Role.fbl, books, Config.fbl): a forward
// cursor over the whole text that finds sections, command names and their arguments.
#pragma once

#include <cstdint>
#include <memory>

// Values of FblReader::error.
enum FblError : int32_t {
    FBL_OK = 0,              // normal end: data exhausted or "End" reached
    FBL_NO_DATA = 1,         // no path, file cannot be opened, or nothing loaded
    FBL_EOF_IN_COMMAND = 2,  // data ends inside a command name
    FBL_EOF_IN_LABEL = 3,    // data ends inside a label name
    FBL_NO_QUOTE = 4,        // line break or end of data before a string's opening quote
    FBL_EOF_IN_ARG = 5,      // data ends before a word argument is terminated
    FBL_NO_LABEL = 6,        // the requested section does not exist
};

// Size of every name, word and string buffer; longer items are cut to FBL_BUFFER_SIZE - 1
// bytes and the rest of the item is skipped.
constexpr uint32_t FBL_BUFFER_SIZE = 1024;

struct FblReader {
    int32_t error = 0;
    std::unique_ptr<char[]> data;  // the whole text, not NUL-terminated; null until loaded
    uint32_t pos = 0;
    uint32_t length = 0;
    char stringBuffer[FBL_BUFFER_SIZE] = {};
    char commandBuffer[FBL_BUFFER_SIZE] = {};

    FblReader() = default;
    FblReader(const FblReader& other);
    FblReader& operator=(const FblReader& other);
    FblReader(FblReader&&) noexcept = default;
    FblReader& operator=(FblReader&&) noexcept = default;

    // Reads the whole file byte for byte; error 1 and false when path is null or unreadable.
    bool openFile(const char* path);
    // Copies a NUL-terminated text (without the NUL); a null text loads an empty one.
    bool openText(const char* text);
    // Same, with an explicit length (the text may contain NUL bytes).
    bool openBytes(const void* bytes, uint32_t size);

    // The next command name of the section `label` (null: wherever pos is), or null at the
    // end of the section or on failure; the name lives in commandBuffer.
    const char* nextCommand(const char* label);
    // Moves pos just past the first "&label" at or after pos.
    bool seekLabel(const char* label);
    // Next word argument into a caller's FBL_BUFFER_SIZE-byte buffer.
    bool readArg(char* buffer);
    // Next word argument as a decimal integer (atoi rules, clamped to 32 bits); *out is
    // left alone when there is no argument.
    bool readInt(int32_t* out);
    // Next quoted string into a caller's FBL_BUFFER_SIZE-byte buffer.
    bool readString(char* buffer);
    // readString into stringBuffer; that buffer, or null.
    const char* readStringField();
    // Moves pos past the next CR or LF byte, or to the end.
    void skipLine();

private:
    void release();
    void skipComment();
    int readName(char* buffer);
};
