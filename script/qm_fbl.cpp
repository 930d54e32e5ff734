/*
 * Walks a cursor over a private copy of a script text and picks out labels, commands and arguments
 * on demand. Both other open calls hand their text to openBytes, which sets the data, pos and
 * length that all reads share. A caller takes a command from nextCommand and then reads its
 * arguments in text order, since each read starts where the last one stopped. Successful calls do
 * not reset error, so test the return value first.
 */
#include "qm_fbl.h"

#include "qm_file.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Bytes scanned for the next '#' before nextCommand gives up.
constexpr uint32_t kScanLimit = 4096;

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// Appends c while there is room; what does not fit is dropped, so the buffer stays terminated.
inline void put(char* buffer, uint32_t& n, char c) {
    // n stops at 1023, so the caller's closing buffer[n] = 0 still lands inside the 1024 bytes.
    if (n < FBL_BUFFER_SIZE - 1) buffer[n++] = c;
}

}  // namespace

FblReader::FblReader(const FblReader& other) { *this = other; }

FblReader& FblReader::operator=(const FblReader& other) {
    // The reset below would otherwise free the very text that is to be copied.
    if (this == &other) return *this;
    error = other.error;
    pos = other.pos;
    length = other.length;
    data.reset();
    if (other.data) {
        // An empty loaded text still gets one byte, because a non-null data is what marks it as
        // loaded.
        data.reset(new char[other.length ? other.length : 1]);
        if (other.length) std::memcpy(data.get(), other.data.get(), other.length);
    }
    std::memcpy(stringBuffer, other.stringBuffer, sizeof stringBuffer);
    std::memcpy(commandBuffer, other.commandBuffer, sizeof commandBuffer);
    return *this;
}

void FblReader::release() {
    data.reset();
    pos = 0;
    length = 0;
}

bool FblReader::openFile(const char* path) {
    // Dropping the old text first means a failed open leaves nothing loaded, not the previous
    // script.
    release();
    std::vector<uint8_t> bytes;
    if (!path || !QM_File::readAll(path, bytes) || bytes.size() > UINT32_MAX) {
        error = FBL_NO_DATA;
        return false;
    }
    return openBytes(bytes.data(), (uint32_t)bytes.size());
}

bool FblReader::openText(const char* text) {
    return openBytes(text, text ? (uint32_t)std::strlen(text) : 0);
}

bool FblReader::openBytes(const void* bytes, uint32_t size) {
    release();
    // An empty text still counts as loaded: reading it ends normally rather than with error 1.
    data.reset(new char[size ? size : 1]);
    if (size) std::memcpy(data.get(), bytes, size);
    length = size;
    return true;
}

// Called with pos on the second '/': skips to and including the first CR or LF.
void FblReader::skipComment() {
    while (pos < length) {
        if (isLineBreak(data[pos++])) return;
    }
}

// Reads a name ended by a blank or ';' (consumed). 1 when terminated, 0 when the data ended.
int FblReader::readName(char* buffer) {
    uint32_t n = 0;
    buffer[0] = 0;
    while (pos < length) {
        char c = data[pos++];
        // A line break does not end a name; it is stored like other bytes.
        if (c == ' ' || c == ';') {
            buffer[n] = 0;
            return 1;
        }
        put(buffer, n, c);
    }
    buffer[n] = 0;
    return 0;
}

const char* FblReader::nextCommand(const char* label) {
    if (!data) {
        error = FBL_NO_DATA;
        return nullptr;
    }
    // The label is sought only while the cursor stands at the start; later calls carry on from
    // pos. FBL_NO_LABEL replaces the code seekLabel may have set.
    if (label && pos == 0 && !seekLabel(label)) {
        error = FBL_NO_LABEL;
        return nullptr;
    }
    for (uint32_t scanned = 0; scanned < kScanLimit; ++scanned) {
        if (pos >= length) {
            error = FBL_OK;
            return nullptr;
        }
        char c = data[pos++];
        if (c == '/' && pos < length && data[pos] == '/') {
            skipComment();
        } else if (c == '#') {
            std::memset(commandBuffer, 0, sizeof commandBuffer);
            if (!readName(commandBuffer)) {
                error = FBL_EOF_IN_COMMAND;
                return nullptr;
            }
            // pos is already past "End" here, so a further call would go on into the text behind
            // it.
            if (std::strcmp(commandBuffer, "End") == 0) {
                error = FBL_OK;
                return nullptr;
            }
            return commandBuffer;
        }
    }
    return nullptr;
}

// Labels before pos are not found, and a miss leaves pos at the end of the data.
bool FblReader::seekLabel(const char* label) {
    if (!data || !label) return false;
    char name[FBL_BUFFER_SIZE];
    while (pos < length) {
        char c = data[pos++];
        if (c == '/' && pos < length && data[pos] == '/') {
            skipComment();
        } else if (c == '&') {
            if (!readName(name)) {
                error = FBL_EOF_IN_LABEL;
                return false;
            }
            if (std::strcmp(name, label) == 0) return true;
        }
    }
    return false;
}

bool FblReader::readArg(char* buffer) {
    buffer[0] = 0;
    if (!data) {
        error = FBL_EOF_IN_ARG;
        return false;
    }
    while (pos < length && (data[pos] == ' ' || data[pos] == ',')) ++pos;
    // For "10, 20;" the first call stops at the comma with "10"; the second skips the blank and
    // returns "20". A ';' met first gives an empty word and true.
    uint32_t n = 0;
    while (pos < length) {
        char c = data[pos++];
        if (c == ' ' || c == ',' || c == ';') {
            buffer[n] = 0;
            return true;
        }
        put(buffer, n, c);
    }
    buffer[n] = 0;
    error = FBL_EOF_IN_ARG;
    return false;
}

bool FblReader::readInt(int32_t* out) {
    char word[FBL_BUFFER_SIZE];
    bool ok = readArg(word);
    if (!ok) return false;
    // atoi's rules, but clamped instead of undefined on overflow.
    const char* p = word;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Capping after each digit keeps the 64-bit value from overflowing, however many digits
        // follow. "-2147483648" comes out exact, while "2147483648" is cut to 2147483647 below.
        if (value > (int64_t)INT32_MAX + 1) value = (int64_t)INT32_MAX + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (out) *out = (int32_t)value;
    return true;
}

bool FblReader::readString(char* buffer) {
    buffer[0] = 0;
    for (;;) {
        // The opening quote must be on the current line. pos stays on the line break, so a
        // repeated call fails again until skipLine moves on.
        if (!data || pos >= length || isLineBreak(data[pos])) {
            error = FBL_NO_QUOTE;
            return false;
        }
        if (data[pos++] == '"') break;
    }
    uint32_t n = 0;
    while (pos < length) {
        char c = data[pos++];
        if (c == '"') {
            buffer[n] = 0;
            return true;
        }
        put(buffer, n, c);
    }
    buffer[n] = 0;
    return false;
}

const char* FblReader::readStringField() { return readString(stringBuffer) ? stringBuffer : nullptr; }

void FblReader::skipLine() {
    if (!data) return;
    while (pos < length) {
        // Of a CR LF pair only the CR is consumed.
        if (isLineBreak(data[pos++])) return;
    }
}
