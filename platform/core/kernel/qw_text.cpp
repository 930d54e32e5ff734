// Code page 936 <-> UTF-8 through glibc's iconv, and the wide-character conversions.
#include "qw_internal.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

namespace qw {
namespace {

// iconv descriptors are not thread-safe: one pair per thread.
struct Converters {
    iconv_t g2u = iconv_open("UTF-8", "CP936");
    iconv_t u2g = iconv_open("CP936", "UTF-8");
    ~Converters() {
        if (g2u != (iconv_t)-1) iconv_close(g2u);
        if (u2g != (iconv_t)-1) iconv_close(u2g);
    }
};
Converters& conv() {
    thread_local Converters c;
    return c;
}

bool isGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Length of a well-formed UTF-8 sequence at s (within n bytes), 0 when malformed,
// -1 when it is cut short by the end of the input.
int utf8SeqLen(const unsigned char* s, size_t n) {
    unsigned char c = s[0];
    int len;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3;
    else if (c >= 0xF0 && c <= 0xF4) len = 4;
    else return 0;
    for (int i = 1; i < len; ++i) {
        if ((size_t)i >= n) return -1;
        if ((s[i] & 0xC0) != 0x80) return 0;
    }
    return len;
}

size_t utf8BadLen(const unsigned char* s, size_t n) {
    unsigned char c = s[0];
    size_t want = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
    size_t k = 1;
    while (k < want && k < n && (s[k] & 0xC0) == 0x80) ++k;
    return k;
}

// Runs iconv over [s, s+n) appending to out; stops at the first problem byte.
// Returns the errno of the stop (0 when all input was converted).
int runIconv(iconv_t cd, const char*& s, size_t& n, std::string& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[1024];
    while (n > 0) {
        char* in = const_cast<char*>(s);
        char* o = buf;
        size_t olen = sizeof buf;
        size_t r = iconv(cd, &in, &n, &o, &olen);
        int e = r == (size_t)-1 ? errno : 0;
        out.append(buf, (size_t)(o - buf));
        s = in;
        if (e == E2BIG) continue;
        if (e != 0) return e;
    }
    return 0;
}

}  // namespace

bool isGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

size_t gbkCharLen(const char* s, size_t i, size_t n) {
    if (isGbkLead((unsigned char)s[i]) && i + 1 < n) return 2;
    return 1;
}

std::string gbkToUtf8(const char* s, size_t n, bool* lossy, bool stream, size_t* keep) {
    std::string out;
    out.reserve(n + n / 2);
    if (keep) *keep = 0;
    if (lossy) *lossy = false;
    iconv_t cd = conv().g2u;
    if (cd == (iconv_t)-1) {
        out.assign(s, n);
        return out;
    }
    while (n > 0) {
        int e = runIconv(cd, s, n, out);
        if (e == 0) break;
        unsigned char c = (unsigned char)s[0];
        if (e == EINVAL || (n == 1 && isGbkLead(c))) {
            if (stream && keep) {
                *keep = n;
                return out;
            }
            out += '?';
            if (lossy) *lossy = true;
            break;
        }
        // A lead byte with a plausible trail byte is one unknown character; otherwise
        // only the offending byte is dropped and the next one is read afresh.
        size_t skip = (isGbkLead(c) && n >= 2 && isGbkTrail((unsigned char)s[1])) ? 2 : 1;
        out += '?';
        if (lossy) *lossy = true;
        s += skip;
        n -= skip;
    }
    return out;
}

std::string utf8ToGbk(const char* s, size_t n, bool* lossy, const char* replacement, bool stream, size_t* keep) {
    std::string out;
    out.reserve(n);
    if (keep) *keep = 0;
    if (lossy) *lossy = false;
    iconv_t cd = conv().u2g;
    if (cd == (iconv_t)-1) {
        out.assign(s, n);
        return out;
    }
    while (n > 0) {
        int e = runIconv(cd, s, n, out);
        if (e == 0) break;
        int len = utf8SeqLen((const unsigned char*)s, n);
        if (len < 0 || e == EINVAL) {
            if (stream && keep) {
                *keep = n;
                return out;
            }
            out += replacement;
            if (lossy) *lossy = true;
            break;
        }
        // A malformed sequence counts once: its lead byte and the continuation bytes after it.
        size_t skip = len > 0 ? (size_t)len : utf8BadLen((const unsigned char*)s, n);
        out += replacement;
        if (lossy) *lossy = true;
        s += skip;
        n -= skip;
    }
    return out;
}

}  // namespace qw

std::string qw_gbk_to_utf8(const char* gbk, size_t len) {
    if (!gbk) return {};
    if (len == (size_t)-1) len = strlen(gbk);
    return qw::gbkToUtf8(gbk, len, nullptr);
}

std::string qw_utf8_to_gbk(const char* utf8, size_t len) {
    if (!utf8) return {};
    if (len == (size_t)-1) len = strlen(utf8);
    return qw::utf8ToGbk(utf8, len, nullptr);
}

// ---- wide characters -------------------------------------------------------------------

namespace {

bool acpLike(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == 936; }

// UTF-8 -> UTF-16; malformed bytes become U+FFFD.
std::u16string utf8ToUtf16(const std::string& s, bool* lossy) {
    std::u16string out;
    const unsigned char* p = (const unsigned char*)s.data();
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        uint32_t cp;
        size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if (c >= 0xC2 && c <= 0xDF) { cp = c & 0x1F; len = 2; }
        else if (c >= 0xE0 && c <= 0xEF) { cp = c & 0x0F; len = 3; }
        else if (c >= 0xF0 && c <= 0xF4) { cp = c & 0x07; len = 4; }
        else { out += u'\uFFFD'; *lossy = true; ++i; continue; }
        bool ok = i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        if (!ok) { out += u'\uFFFD'; *lossy = true; ++i; continue; }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += (char16_t)(0xD800 + (cp >> 10));
            out += (char16_t)(0xDC00 + (cp & 0x3FF));
        } else {
            out += (char16_t)cp;
        }
        i += len;
    }
    return out;
}

// UTF-16 -> UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const WCHAR* s, size_t n, bool* lossy) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
            *lossy = true;
        }
        if (cp < 0x80) out += (char)cp;
        else if (cp < 0x800) { out += (char)(0xC0 | (cp >> 6)); out += (char)(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += (char)(0xE0 | (cp >> 12)); out += (char)(0x80 | ((cp >> 6) & 0x3F)); out += (char)(0x80 | (cp & 0x3F));
        } else {
            out += (char)(0xF0 | (cp >> 18)); out += (char)(0x80 | ((cp >> 12) & 0x3F));
            out += (char)(0x80 | ((cp >> 6) & 0x3F)); out += (char)(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace

UINT WINAPI GetACP(void) { return 936; }
UINT WINAPI GetOEMCP(void) { return 936; }

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    if (!lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr) ||
        (!acpLike(CodePage) && CodePage != CP_UTF8)) {
        qw::setError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = cbMultiByte < 0 ? strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;
    bool lossy = false;
    std::string utf8 = CodePage == CP_UTF8 ? std::string(lpMultiByteStr, n) : qw::gbkToUtf8(lpMultiByteStr, n, &lossy);
    std::u16string wide = utf8ToUtf16(utf8, &lossy);
    if (lossy && (dwFlags & MB_ERR_INVALID_CHARS)) {
        qw::setError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (cchWideChar == 0) return (int)wide.size();
    if (wide.size() > (size_t)cchWideChar) {
        qw::setError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
    return (int)wide.size();
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
    (void)dwFlags;
    bool utf8 = CodePage == CP_UTF8;
    if (!lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr) ||
        (!acpLike(CodePage) && !utf8) || (utf8 && (lpDefaultChar || lpUsedDefaultChar))) {
        qw::setError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = 0;
    if (cchWideChar < 0) {
        while (lpWideCharStr[n]) ++n;
        ++n;
    } else {
        n = (size_t)cchWideChar;
    }
    bool lossy = false;
    std::string out = utf16ToUtf8(lpWideCharStr, n, &lossy);
    if (!utf8) {
        std::string repl = lpDefaultChar ? std::string(lpDefaultChar, strnlen(lpDefaultChar, 2)) : std::string("?");
        out = qw::utf8ToGbk(out.data(), out.size(), &lossy, repl.c_str());
        if (lpUsedDefaultChar) *lpUsedDefaultChar = lossy ? TRUE : FALSE;
    }
    if (cbMultiByte == 0) return (int)out.size();
    if (out.size() > (size_t)cbMultiByte) {
        qw::setError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpMultiByteStr, out.data(), out.size());
    return (int)out.size();
}
