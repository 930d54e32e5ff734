/*
 * Converts UTF-8 text to GBK through iconv, piece by piece, and reports the line where a
 * conversion stopped.
 */
#include "gbk.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace assetgen {

bool Utf8ToGbk(const std::string& utf8, std::string& gbk, std::string& error) {
    std::string in = utf8;
    if (in.rfind("\xEF\xBB\xBF", 0) == 0) in.erase(0, 3);
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == (iconv_t)-1) {
        error = "this system's iconv has no GBK";
        return false;
    }
    gbk.clear();
    std::vector<char> buf(in.size() * 2 + 16);
    char* src = in.data();
    size_t srcLeft = in.size();
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        gbk.append(buf.data(), dst - buf.data());
        // E2BIG only means that the buffer is full: iconv has advanced `src`, so the loop
        // continues with the buffer free again.
        if (r == (size_t)-1 && errno != E2BIG) {
            size_t line = 1;
            // iconv leaves `src` at the input it could not convert; the newlines before it give
            // the line number.
            for (const char* p = in.data(); p < src; ++p) line += *p == '\n';
            error = "line " + std::to_string(line) + (errno == EILSEQ ? ": a character GBK cannot hold, or bytes that are not UTF-8"
                                                                      : ": the text ends inside a UTF-8 character");
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    return ok;
}

}  // namespace assetgen
