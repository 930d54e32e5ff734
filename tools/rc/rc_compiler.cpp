#include "rc_compiler.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace rc {
namespace {

struct CompileError {
    std::string message;
};

// Names the Windows headers give the .rc files; values are the documented ones.
struct Symbol {
    const char* name;
    long value;
};
const Symbol kSymbols[] = {
    {"WS_OVERLAPPED", 0x00000000L}, {"WS_POPUP", 0x80000000L}, {"WS_CHILD", 0x40000000L},
    {"WS_MINIMIZE", 0x20000000L}, {"WS_VISIBLE", 0x10000000L}, {"WS_DISABLED", 0x08000000L},
    {"WS_CLIPSIBLINGS", 0x04000000L}, {"WS_CLIPCHILDREN", 0x02000000L}, {"WS_MAXIMIZE", 0x01000000L},
    {"WS_CAPTION", 0x00C00000L}, {"WS_BORDER", 0x00800000L}, {"WS_DLGFRAME", 0x00400000L},
    {"WS_VSCROLL", 0x00200000L}, {"WS_HSCROLL", 0x00100000L}, {"WS_SYSMENU", 0x00080000L},
    {"WS_THICKFRAME", 0x00040000L}, {"WS_SIZEBOX", 0x00040000L}, {"WS_GROUP", 0x00020000L},
    {"WS_TABSTOP", 0x00010000L}, {"WS_MINIMIZEBOX", 0x00020000L}, {"WS_MAXIMIZEBOX", 0x00010000L},
    {"WS_OVERLAPPEDWINDOW", 0x00CF0000L}, {"WS_POPUPWINDOW", 0x80880000L}, {"WS_CHILDWINDOW", 0x40000000L},
    {"WS_TILED", 0x00000000L}, {"WS_ICONIC", 0x20000000L}, {"WS_TILEDWINDOW", 0x00CF0000L},
    {"WS_EX_DLGMODALFRAME", 0x1L}, {"WS_EX_NOPARENTNOTIFY", 0x4L}, {"WS_EX_TOPMOST", 0x8L},
    {"WS_EX_ACCEPTFILES", 0x10L}, {"WS_EX_TRANSPARENT", 0x20L}, {"WS_EX_MDICHILD", 0x40L},
    {"WS_EX_TOOLWINDOW", 0x80L}, {"WS_EX_WINDOWEDGE", 0x100L}, {"WS_EX_CLIENTEDGE", 0x200L},
    {"WS_EX_CONTEXTHELP", 0x400L}, {"WS_EX_RIGHT", 0x1000L}, {"WS_EX_LEFT", 0L},
    {"WS_EX_RTLREADING", 0x2000L}, {"WS_EX_LTRREADING", 0L}, {"WS_EX_LEFTSCROLLBAR", 0x4000L},
    {"WS_EX_RIGHTSCROLLBAR", 0L}, {"WS_EX_CONTROLPARENT", 0x10000L}, {"WS_EX_STATICEDGE", 0x20000L},
    {"WS_EX_APPWINDOW", 0x40000L}, {"WS_EX_LAYERED", 0x80000L}, {"WS_EX_NOACTIVATE", 0x08000000L},
    {"DS_ABSALIGN", 0x01L}, {"DS_SYSMODAL", 0x02L}, {"DS_3DLOOK", 0x04L}, {"DS_FIXEDSYS", 0x08L},
    {"DS_NOFAILCREATE", 0x10L}, {"DS_LOCALEDIT", 0x20L}, {"DS_SETFONT", 0x40L}, {"DS_MODALFRAME", 0x80L},
    {"DS_NOIDLEMSG", 0x100L}, {"DS_SETFOREGROUND", 0x200L}, {"DS_CONTROL", 0x400L}, {"DS_CENTER", 0x800L},
    {"DS_CENTERMOUSE", 0x1000L}, {"DS_CONTEXTHELP", 0x2000L}, {"DS_SHELLFONT", 0x48L},
    {"BS_PUSHBUTTON", 0x0L}, {"BS_DEFPUSHBUTTON", 0x1L}, {"BS_CHECKBOX", 0x2L}, {"BS_AUTOCHECKBOX", 0x3L},
    {"BS_RADIOBUTTON", 0x4L}, {"BS_3STATE", 0x5L}, {"BS_AUTO3STATE", 0x6L}, {"BS_GROUPBOX", 0x7L},
    {"BS_USERBUTTON", 0x8L}, {"BS_AUTORADIOBUTTON", 0x9L}, {"BS_OWNERDRAW", 0xBL}, {"BS_TYPEMASK", 0xFL},
    {"BS_LEFTTEXT", 0x20L}, {"BS_TEXT", 0x0L}, {"BS_ICON", 0x40L}, {"BS_BITMAP", 0x80L}, {"BS_LEFT", 0x100L},
    {"BS_RIGHT", 0x200L}, {"BS_CENTER", 0x300L}, {"BS_TOP", 0x400L}, {"BS_BOTTOM", 0x800L},
    {"BS_VCENTER", 0xC00L}, {"BS_PUSHLIKE", 0x1000L}, {"BS_MULTILINE", 0x2000L}, {"BS_NOTIFY", 0x4000L},
    {"BS_FLAT", 0x8000L},
    {"ES_LEFT", 0x0L}, {"ES_CENTER", 0x1L}, {"ES_RIGHT", 0x2L}, {"ES_MULTILINE", 0x4L}, {"ES_UPPERCASE", 0x8L},
    {"ES_LOWERCASE", 0x10L}, {"ES_PASSWORD", 0x20L}, {"ES_AUTOVSCROLL", 0x40L}, {"ES_AUTOHSCROLL", 0x80L},
    {"ES_NOHIDESEL", 0x100L}, {"ES_OEMCONVERT", 0x400L}, {"ES_READONLY", 0x800L}, {"ES_WANTRETURN", 0x1000L},
    {"ES_NUMBER", 0x2000L},
    {"SS_LEFT", 0x0L}, {"SS_CENTER", 0x1L}, {"SS_RIGHT", 0x2L}, {"SS_ICON", 0x3L}, {"SS_BLACKRECT", 0x4L},
    {"SS_GRAYRECT", 0x5L}, {"SS_WHITERECT", 0x6L}, {"SS_BLACKFRAME", 0x7L}, {"SS_GRAYFRAME", 0x8L},
    {"SS_WHITEFRAME", 0x9L}, {"SS_USERITEM", 0xAL}, {"SS_SIMPLE", 0xBL}, {"SS_LEFTNOWORDWRAP", 0xCL},
    {"SS_OWNERDRAW", 0xDL}, {"SS_BITMAP", 0xEL}, {"SS_ENHMETAFILE", 0xFL}, {"SS_ETCHEDHORZ", 0x10L},
    {"SS_ETCHEDVERT", 0x11L}, {"SS_ETCHEDFRAME", 0x12L}, {"SS_TYPEMASK", 0x1FL}, {"SS_NOPREFIX", 0x80L},
    {"SS_NOTIFY", 0x100L}, {"SS_CENTERIMAGE", 0x200L}, {"SS_RIGHTJUST", 0x400L}, {"SS_SUNKEN", 0x1000L},
    {"SS_ENDELLIPSIS", 0x4000L}, {"SS_PATHELLIPSIS", 0x8000L}, {"SS_WORDELLIPSIS", 0xC000L},
    {"LBS_NOTIFY", 0x1L}, {"LBS_SORT", 0x2L}, {"LBS_NOREDRAW", 0x4L}, {"LBS_MULTIPLESEL", 0x8L},
    {"LBS_OWNERDRAWFIXED", 0x10L}, {"LBS_OWNERDRAWVARIABLE", 0x20L}, {"LBS_HASSTRINGS", 0x40L},
    {"LBS_USETABSTOPS", 0x80L}, {"LBS_NOINTEGRALHEIGHT", 0x100L}, {"LBS_MULTICOLUMN", 0x200L},
    {"LBS_WANTKEYBOARDINPUT", 0x400L}, {"LBS_EXTENDEDSEL", 0x800L}, {"LBS_DISABLENOSCROLL", 0x1000L},
    {"LBS_NODATA", 0x2000L}, {"LBS_NOSEL", 0x4000L}, {"LBS_STANDARD", 0x00A00003L},
    {"CBS_SIMPLE", 0x1L}, {"CBS_DROPDOWN", 0x2L}, {"CBS_DROPDOWNLIST", 0x3L}, {"CBS_OWNERDRAWFIXED", 0x10L},
    {"CBS_OWNERDRAWVARIABLE", 0x20L}, {"CBS_AUTOHSCROLL", 0x40L}, {"CBS_OEMCONVERT", 0x80L},
    {"CBS_SORT", 0x100L}, {"CBS_HASSTRINGS", 0x200L}, {"CBS_NOINTEGRALHEIGHT", 0x400L},
    {"CBS_DISABLENOSCROLL", 0x800L}, {"CBS_UPPERCASE", 0x2000L}, {"CBS_LOWERCASE", 0x4000L},
    {"TBS_AUTOTICKS", 0x1L}, {"TBS_VERT", 0x2L}, {"TBS_HORZ", 0x0L}, {"TBS_TOP", 0x4L}, {"TBS_BOTTOM", 0x0L},
    {"TBS_LEFT", 0x4L}, {"TBS_RIGHT", 0x0L}, {"TBS_BOTH", 0x8L}, {"TBS_NOTICKS", 0x10L},
    {"TBS_ENABLESELRANGE", 0x20L}, {"TBS_FIXEDLENGTH", 0x40L}, {"TBS_NOTHUMB", 0x80L}, {"TBS_TOOLTIPS", 0x100L},
    {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
    {"IDCLOSE", 8}, {"IDHELP", 9}, {"IDC_STATIC", -1},
    {"LANG_NEUTRAL", 0x00}, {"LANG_CHINESE", 0x04}, {"LANG_ENGLISH", 0x09}, {"SUBLANG_NEUTRAL", 0x00},
    {"SUBLANG_DEFAULT", 0x01}, {"SUBLANG_CHINESE_SIMPLIFIED", 0x02}, {"SUBLANG_ENGLISH_US", 0x01},
};
const struct {
    const char* name;
    const char* value;
} kStringSymbols[] = {
    {"TRACKBAR_CLASS", "msctls_trackbar32"}, {"TRACKBAR_CLASSA", "msctls_trackbar32"},
    {"WC_TREEVIEW", "SysTreeView32"},        {"WC_TREEVIEWA", "SysTreeView32"},
    {"WC_BUTTON", "Button"},                 {"WC_EDIT", "Edit"},
    {"WC_STATIC", "Static"},                 {"WC_LISTBOX", "ListBox"},
    {"WC_COMBOBOX", "ComboBox"},             {"WC_SCROLLBAR", "ScrollBar"},
};
// Headers a .rc names for the symbols above; we know them already.
const char* const kSystemHeaders[] = {"windows.h", "winres.h", "afxres.h", "winresrc.h", "commctrl.h",
                                      "winuser.h", "richedit.h", "dlgs.h", "winver.h", "ntdef.h"};

enum class Tok { Ident, Number, String, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier, punctuation, or the decoded bytes of a string (UTF-8)
    long value = 0;    // numbers
    bool wide = false; // L"..." strings
    std::string where;
};

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool iequals(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

std::string convert(const std::string& bytes, const char* to, const std::string& where) {
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == (iconv_t)-1) throw CompileError{where + ": no converter from UTF-8 to " + to};
    std::string out;
    out.resize(bytes.size() * 4 + 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == (size_t)-1)
        throw CompileError{where + ": text cannot be written in " + std::string(to) + " (or is not UTF-8)"};
    out.resize(out.size() - outLeft);
    return out;
}

std::u16string toUtf16(const std::string& utf8, const std::string& where) {
    std::string le = convert(utf8, "UTF-16LE", where);
    std::u16string s;
    for (size_t i = 0; i + 1 < le.size(); i += 2)
        s.push_back(char16_t(uint8_t(le[i]) | (uint8_t(le[i + 1]) << 8)));
    return s;
}

std::string toGbk(const std::string& utf8, const std::string& where) { return convert(utf8, "CP936", where); }

bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

std::string dirOf(const std::string& path) {
    size_t p = path.find_last_of('/');
    return p == std::string::npos ? std::string(".") : path.substr(0, p);
}

bool fileExists(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return bool(f);
}

std::string normaliseSlashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// Lexer, preprocessor and parser in one: files are read line by line, directives are acted
// on, other lines become tokens with their macros expanded.
class Compiler {
public:
    Compiler(std::vector<std::string> includeDirs, Output& out) : includeDirs_(std::move(includeDirs)), out_(out) {
        for (const Symbol& s : kSymbols) {
            Token t;
            t.kind = Tok::Number;
            t.value = s.value;
            t.text = std::to_string(s.value);
            macros_[s.name] = {t};
        }
        for (const auto& s : kStringSymbols) {
            Token t;
            t.kind = Tok::String;
            t.text = s.value;
            macros_[s.name] = {t};
        }
        macros_["RC_INVOKED"] = {numberToken(1)};
    }

    void run(const std::string& path) {
        processFile(path, true, "");
        pos_ = 0;
        while (peek().kind != Tok::End) statement();
    }

private:
    std::vector<std::string> includeDirs_;
    Output& out_;
    std::map<std::string, std::vector<Token>> macros_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    unsigned nextIconId_ = 1;
    int includeDepth_ = 0;

    static Token numberToken(long v) {
        Token t;
        t.kind = Tok::Number;
        t.value = v;
        t.text = std::to_string(v);
        return t;
    }

    [[noreturn]] void fail(const std::string& where, const std::string& msg) { throw CompileError{where + ": " + msg}; }

    std::string resolve(const std::string& name, const std::string& fromDir) {
        std::string n = normaliseSlashes(name);
        if (!n.empty() && n[0] == '/') return fileExists(n) ? n : std::string();
        if (fileExists(fromDir + "/" + n)) return fromDir + "/" + n;
        for (const std::string& d : includeDirs_)
            if (fileExists(d + "/" + n)) return d + "/" + n;
        return {};
    }

    // ---- lexing ----
    void lexLine(const std::string& line, const std::string& where, std::vector<Token>& out) {
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++i;
                continue;
            }
            Token t;
            t.where = where;
            if ((c == 'L' || c == 'l') && i + 1 < line.size() && line[i + 1] == '"') {
                t.wide = true;
                ++i;
                c = '"';
            }
            if (c == '"') {
                t.kind = Tok::String;
                ++i;
                for (;;) {
                    if (i >= line.size()) fail(where, "unterminated string");
                    char d = line[i++];
                    if (d == '"') {
                        if (i < line.size() && line[i] == '"') {  // "" stands for one quote
                            t.text.push_back('"');
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (d == '\\' && i < line.size()) {
                        char e = line[i++];
                        switch (e) {
                        case 'n': t.text.push_back('\n'); break;
                        case 'r': t.text.push_back('\r'); break;
                        case 't': t.text.push_back('\t'); break;
                        case 'a': t.text.push_back('\a'); break;
                        case '\\': t.text.push_back('\\'); break;
                        case '"': t.text.push_back('"'); break;
                        case 'x': {
                            int v = 0, n = 0;
                            while (n < 2 && i < line.size() && isxdigit((unsigned char)line[i])) {
                                char h = line[i++];
                                v = v * 16 + (isdigit((unsigned char)h) ? h - '0' : (tolower(h) - 'a' + 10));
                                ++n;
                            }
                            t.text.push_back(char(v));
                            break;
                        }
                        default:
                            if (e >= '0' && e <= '7') {
                                int v = e - '0', n = 1;
                                while (n < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') {
                                    v = v * 8 + (line[i++] - '0');
                                    ++n;
                                }
                                t.text.push_back(char(v));
                            } else {
                                t.text.push_back('\\');
                                t.text.push_back(e);
                            }
                        }
                        continue;
                    }
                    t.text.push_back(d);
                }
                out.push_back(t);
                continue;
            }
            if (isdigit((unsigned char)c)) {
                size_t j = i;
                long v = 0;
                if (c == '0' && j + 1 < line.size() && (line[j + 1] == 'x' || line[j + 1] == 'X')) {
                    j += 2;
                    if (j >= line.size() || !isxdigit((unsigned char)line[j])) fail(where, "bad hexadecimal number");
                    while (j < line.size() && isxdigit((unsigned char)line[j])) {
                        char h = line[j++];
                        v = v * 16 + (isdigit((unsigned char)h) ? h - '0' : (tolower(h) - 'a' + 10));
                        v &= 0xFFFFFFFFL;
                    }
                } else {
                    while (j < line.size() && isdigit((unsigned char)line[j])) {
                        v = v * 10 + (line[j++] - '0');
                        v &= 0xFFFFFFFFL;
                    }
                }
                while (j < line.size() && (line[j] == 'L' || line[j] == 'l' || line[j] == 'U' || line[j] == 'u')) ++j;
                t.kind = Tok::Number;
                t.value = v;
                t.text = line.substr(i, j - i);
                i = j;
                out.push_back(t);
                continue;
            }
            if (isalpha((unsigned char)c) || c == '_') {
                size_t j = i;
                while (j < line.size() && (isalnum((unsigned char)line[j]) || line[j] == '_')) ++j;
                t.kind = Tok::Ident;
                t.text = line.substr(i, j - i);
                i = j;
                out.push_back(t);
                continue;
            }
            static const char* const two[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
            t.kind = Tok::Punct;
            t.text = std::string(1, c);
            for (const char* p : two)
                if (line.compare(i, 2, p) == 0) t.text = p;
            i += t.text.size();
            out.push_back(t);
        }
    }

    void expand(const std::vector<Token>& in, std::vector<Token>& out, int depth) {
        if (depth > 32) fail(in.empty() ? std::string("?") : in[0].where, "macro expands into itself");
        for (const Token& t : in) {
            if (t.kind == Tok::Ident) {
                auto it = macros_.find(t.text);
                if (it != macros_.end()) {
                    std::vector<Token> body = it->second;
                    for (Token& b : body) b.where = t.where;
                    expand(body, out, depth + 1);
                    continue;
                }
            }
            out.push_back(t);
        }
    }

    // ---- constant expressions (shared by #if and the resource statements) ----
    struct ExprCursor {
        const std::vector<Token>& toks;
        size_t i;
        bool preprocessor;
    };

    long primary(ExprCursor& c, const std::string& where) {
        if (c.i >= c.toks.size()) fail(where, "expression expected");
        const Token& t = c.toks[c.i];
        if (t.kind == Tok::Number) {
            ++c.i;
            return t.value;
        }
        if (t.kind == Tok::Punct && t.text == "(") {
            ++c.i;
            long v = binary(c, where, 0);
            if (c.i >= c.toks.size() || c.toks[c.i].text != ")") fail(where, "')' expected");
            ++c.i;
            return v;
        }
        if (t.kind == Tok::Punct && (t.text == "-" || t.text == "~" || t.text == "!" || t.text == "+")) {
            ++c.i;
            long v = primary(c, where);
            if (t.text == "-") return -v;
            if (t.text == "~") return ~v;
            if (t.text == "!") return !v;
            return v;
        }
        if (t.kind == Tok::Ident && c.preprocessor) {  // undefined names count as 0 in #if
            ++c.i;
            return 0;
        }
        fail(t.where.empty() ? where : t.where, "unexpected '" + t.text + "' in expression");
    }

    static int precedence(const std::string& op) {
        if (op == "||") return 1;
        if (op == "&&") return 2;
        if (op == "|") return 3;
        if (op == "^") return 4;
        if (op == "&") return 5;
        if (op == "==" || op == "!=") return 6;
        if (op == "<" || op == ">" || op == "<=" || op == ">=") return 7;
        if (op == "<<" || op == ">>") return 8;
        if (op == "+" || op == "-") return 9;
        if (op == "*" || op == "/" || op == "%") return 10;
        return 0;
    }

    long binary(ExprCursor& c, const std::string& where, int minPrec, bool stopAtOr = false) {
        long lhs = primary(c, where);
        while (c.i < c.toks.size() && c.toks[c.i].kind == Tok::Punct) {
            const std::string op = c.toks[c.i].text;
            int p = precedence(op);
            if (p == 0 || p <= minPrec || (stopAtOr && op == "|")) break;
            ++c.i;
            long rhs = binary(c, where, p, stopAtOr);
            if (op == "||") lhs = lhs || rhs;
            else if (op == "&&") lhs = lhs && rhs;
            else if (op == "|") lhs |= rhs;
            else if (op == "^") lhs ^= rhs;
            else if (op == "&") lhs &= rhs;
            else if (op == "==") lhs = lhs == rhs;
            else if (op == "!=") lhs = lhs != rhs;
            else if (op == "<") lhs = lhs < rhs;
            else if (op == ">") lhs = lhs > rhs;
            else if (op == "<=") lhs = lhs <= rhs;
            else if (op == ">=") lhs = lhs >= rhs;
            else if (op == "<<") lhs <<= (rhs & 31);
            else if (op == ">>") lhs >>= (rhs & 31);
            else if (op == "+") lhs += rhs;
            else if (op == "-") lhs -= rhs;
            else if (op == "*") lhs *= rhs;
            else {
                if (rhs == 0) fail(where, "division by zero");
                lhs = op == "/" ? lhs / rhs : lhs % rhs;
            }
        }
        return lhs;
    }

    bool evalIf(const std::vector<Token>& raw, const std::string& where) {
        std::vector<Token> replaced;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i].kind == Tok::Ident && raw[i].text == "defined") {
                size_t j = i + 1;
                bool paren = j < raw.size() && raw[j].text == "(";
                if (paren) ++j;
                if (j >= raw.size() || raw[j].kind != Tok::Ident) fail(where, "name expected after 'defined'");
                replaced.push_back(numberToken(macros_.count(raw[j].text) ? 1 : 0));
                i = j;
                if (paren) {
                    if (i + 1 >= raw.size() || raw[i + 1].text != ")") fail(where, "')' expected");
                    ++i;
                }
                continue;
            }
            replaced.push_back(raw[i]);
        }
        std::vector<Token> toks;
        expand(replaced, toks, 0);
        ExprCursor c{toks, 0, true};
        long v = binary(c, where, 0);
        if (c.i != toks.size()) fail(where, "unexpected text after #if expression");
        return v != 0;
    }

    // ---- files and directives ----
    void processFile(const std::string& path, bool takeStatements, const std::string& where) {
        if (++includeDepth_ > 16) fail(where, "includes nested too deeply");
        std::string text;
        if (!readFile(path, text)) fail(where.empty() ? path : where, "cannot read " + path);
        out_.dependencies.push_back(path);
        const std::string dir = dirOf(path);

        // Strip comments, keep line structure.
        std::string clean;
        clean.reserve(text.size());
        bool inString = false;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (inString) {
                clean.push_back(c);
                if (c == '"') inString = false;
                else if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') clean.push_back(text[++i]);
                else if (c == '\n') inString = false;
                continue;
            }
            if (c == '"') {
                inString = true;
                clean.push_back(c);
            } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
                while (i < text.size() && text[i] != '\n') ++i;
                clean.push_back('\n');
            } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                i += 2;
                while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                    if (text[i] == '\n') clean.push_back('\n');
                    ++i;
                }
                ++i;
                clean.push_back(' ');
            } else {
                clean.push_back(c);
            }
        }

        struct Cond {
            bool active;     // this branch is taken
            bool anyTaken;   // some branch of the group was taken
            bool parentActive;
        };
        std::vector<Cond> conds;
        auto active = [&] { return conds.empty() || conds.back().active; };

        std::istringstream lines(clean);
        std::string line;
        int lineNo = 0;
        while (std::getline(lines, line)) {
            ++lineNo;
            const int firstLine = lineNo;
            while (!line.empty() && (line.back() == '\\' || (line.back() == '\r' && line.size() > 1 &&
                                                             line[line.size() - 2] == '\\'))) {
                line.erase(line.find_last_of('\\'));
                std::string more;
                if (!std::getline(lines, more)) break;
                ++lineNo;
                line += more;
            }
            const std::string at = path + ":" + std::to_string(firstLine);
            size_t s = line.find_first_not_of(" \t");
            if (s != std::string::npos && line[s] == '#') {
                std::string rest = line.substr(s + 1);
                std::vector<Token> toks;
                lexLine(rest, at, toks);
                if (toks.empty()) continue;
                const std::string d = toks[0].text;
                std::vector<Token> args(toks.begin() + 1, toks.end());
                if (d == "ifdef" || d == "ifndef") {
                    bool parent = active();
                    bool def = !args.empty() && macros_.count(args[0].text);
                    bool take = parent && (d == "ifdef" ? def : !def);
                    conds.push_back({take, take, parent});
                } else if (d == "if") {
                    bool parent = active();
                    bool take = parent && evalIf(args, at);
                    conds.push_back({take, take, parent});
                } else if (d == "elif") {
                    if (conds.empty()) fail(at, "#elif without #if");
                    Cond& c = conds.back();
                    bool take = c.parentActive && !c.anyTaken && evalIf(args, at);
                    c.active = take;
                    c.anyTaken = c.anyTaken || take;
                } else if (d == "else") {
                    if (conds.empty()) fail(at, "#else without #if");
                    Cond& c = conds.back();
                    c.active = c.parentActive && !c.anyTaken;
                    c.anyTaken = true;
                } else if (d == "endif") {
                    if (conds.empty()) fail(at, "#endif without #if");
                    conds.pop_back();
                } else if (!active()) {
                    continue;
                } else if (d == "define") {
                    if (args.empty() || args[0].kind != Tok::Ident) fail(at, "name expected after #define");
                    size_t namePos = rest.find(args[0].text);
                    size_t after = namePos + args[0].text.size();
                    if (after < rest.size() && rest[after] == '(') {
                        macros_.erase(args[0].text);  // function-like macros have no use in a .rc
                        continue;
                    }
                    std::vector<Token> body(args.begin() + 1, args.end());
                    macros_[args[0].text] = body;
                } else if (d == "undef") {
                    if (!args.empty()) macros_.erase(args[0].text);
                } else if (d == "include") {
                    std::string name;
                    if (!args.empty() && args[0].kind == Tok::String) {
                        name = args[0].text;
                    } else {
                        size_t a = rest.find('<'), b = rest.find('>');
                        if (a == std::string::npos || b == std::string::npos || b < a) fail(at, "bad #include");
                        name = rest.substr(a + 1, b - a - 1);
                    }
                    std::string found = resolve(name, dir);
                    if (found.empty()) {
                        bool system = false;
                        std::string base = name.substr(name.find_last_of("/\\") + 1);
                        for (const char* h : kSystemHeaders)
                            if (iequals(base, h)) system = true;
                        if (!system) fail(at, "cannot open include file " + name);
                        continue;
                    }
                    // Headers only contribute their definitions, as with Windows' compiler.
                    std::string lower = found;
                    for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
                    bool header = lower.size() > 2 && (lower.rfind(".h") == lower.size() - 2 ||
                                                       lower.rfind(".hpp") == lower.size() - 4 ||
                                                       lower.rfind(".c") == lower.size() - 2);
                    processFile(found, takeStatements && !header, at);
                } else if (d == "pragma" || d == "line") {
                    // code_page: our sources are always UTF-8.
                } else if (d == "error") {
                    fail(at, "#error" + rest.substr(rest.find("error") + 5));
                } else {
                    fail(at, "unknown directive #" + d);
                }
                continue;
            }
            if (!active() || !takeStatements) continue;
            std::vector<Token> raw;
            lexLine(line, at, raw);
            expand(raw, tokens_, 0);
        }
        if (!conds.empty()) fail(path, "#if without #endif");
        --includeDepth_;
    }

    // ---- token cursor ----
    const Token& peek(size_t ahead = 0) {
        static const Token end;
        return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end;
    }
    const Token& next() {
        const Token& t = peek();
        if (pos_ < tokens_.size()) ++pos_;
        return t;
    }
    std::string here() {
        if (pos_ < tokens_.size()) return tokens_[pos_].where;
        return tokens_.empty() ? std::string("end of input") : tokens_.back().where;
    }
    bool isWord(const Token& t, const char* w) { return t.kind == Tok::Ident && iequals(t.text, w); }
    bool isPunct(const Token& t, const char* p) { return t.kind == Tok::Punct && t.text == p; }
    bool acceptComma() {
        if (isPunct(peek(), ",")) {
            next();
            return true;
        }
        return false;
    }
    void expectComma() {
        if (!acceptComma()) fail(here(), "',' expected");
    }
    bool isBegin(const Token& t) { return isWord(t, "BEGIN") || isPunct(t, "{"); }
    bool isEnd(const Token& t) { return isWord(t, "END") || isPunct(t, "}"); }

    long expr() {
        ExprCursor c{tokens_, pos_, false};
        long v = binary(c, here(), 0);
        pos_ = c.i;
        return v;
    }

    // Style expressions: terms joined by '|'; NOT clears bits from what came before.
    uint32_t style(uint32_t base) {
        uint32_t v = base;
        for (;;) {
            if (isWord(peek(), "NOT")) {
                next();
                ExprCursor c{tokens_, pos_, false};
                long t = primary(c, here());
                pos_ = c.i;
                v &= ~uint32_t(t);
            } else {
                ExprCursor c{tokens_, pos_, false};
                long t = binary(c, here(), 0, true);
                pos_ = c.i;
                v |= uint32_t(t);
            }
            if (!isPunct(peek(), "|")) break;
            next();
        }
        return v;
    }

    std::string str() {
        const Token& t = next();
        if (t.kind != Tok::String) fail(t.where.empty() ? here() : t.where, "text in quotes expected");
        return t.text;
    }

    // ---- statements ----
    ResId resName(const Token& t) {
        ResId r;
        if (t.kind == Tok::Number) {
            if (t.value < 0 || t.value > 0xFFFF) fail(t.where, "resource id out of range");
            r.id = unsigned(t.value);
        } else if (t.kind == Tok::Ident || t.kind == Tok::String) {
            r.isString = true;
            r.name = upper(t.text);
        } else {
            fail(t.where.empty() ? here() : t.where, "resource name expected");
        }
        return r;
    }

    void skipMemoryOptions() {
        static const char* const opts[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE",  "DISCARDABLE",
                                           "PURE",    "IMPURE",     "SHARED", "NONSHARED"};
        for (;;) {
            bool any = false;
            for (const char* o : opts)
                if (isWord(peek(), o)) {
                    next();
                    any = true;
                }
            if (!any) return;
        }
    }

    void statement() {
        const Token& first = peek();
        if (isWord(first, "LANGUAGE")) {
            next();
            expr();
            expectComma();
            expr();
            return;
        }
        static const char* const unsupported[] = {"STRINGTABLE", "ACCELERATORS", "VERSIONINFO", "MENU", "MENUEX"};
        for (const char* u : unsupported)
            if (isWord(first, u)) fail(first.where, std::string(u) + " is not supported by this compiler");
        Token nameTok = next();
        if (nameTok.kind == Tok::Punct) fail(nameTok.where, "resource statement expected, found '" + nameTok.text + "'");
        ResId name = resName(nameTok);
        Token typeTok = next();
        if (typeTok.kind == Tok::End) fail(nameTok.where, "resource type expected");
        for (const char* u : unsupported)
            if (isWord(typeTok, u)) fail(typeTok.where, std::string(u) + " is not supported by this compiler");
        skipMemoryOptions();
        if (isWord(typeTok, "DIALOG") || isWord(typeTok, "DIALOGEX")) {
            dialog(name, isWord(typeTok, "DIALOGEX"));
        } else if (isWord(typeTok, "ICON")) {
            icon(name, typeTok.where);
        } else if (isWord(typeTok, "BITMAP") || isWord(typeTok, "CURSOR") || isWord(typeTok, "FONT") ||
                   isWord(typeTok, "MESSAGETABLE")) {
            fail(typeTok.where, upper(typeTok.text) + " resources are not supported by this compiler");
        } else {
            ResId type;
            if (isWord(typeTok, "RCDATA")) {
                type.id = 10;
            } else {
                type = resName(typeTok);
            }
            custom(name, type);
        }
    }

    void custom(const ResId& name, const ResId& type) {
        Resource r;
        r.type = type;
        r.name = name;
        if (peek().kind == Tok::String) {
            Token file = next();
            std::string path = resolve(file.text, dirOf(file.where.substr(0, file.where.rfind(':'))));
            if (path.empty()) fail(file.where, "cannot find file " + file.text);
            std::string bytes;
            if (!readFile(path, bytes)) fail(file.where, "cannot read " + path);
            out_.dependencies.push_back(path);
            r.data.assign(bytes.begin(), bytes.end());
        } else if (isBegin(peek())) {
            next();
            while (!isEnd(peek())) {
                const Token& t = peek();
                if (t.kind == Tok::End) fail(here(), "END expected");
                if (t.kind == Tok::String) {
                    next();
                    if (t.wide) {
                        for (char16_t u : toUtf16(t.text, t.where)) {
                            r.data.push_back(uint8_t(u));
                            r.data.push_back(uint8_t(u >> 8));
                        }
                    } else {
                        std::string g = toGbk(t.text, t.where);
                        r.data.insert(r.data.end(), g.begin(), g.end());
                    }
                } else {
                    bool dword = t.kind == Tok::Number && (t.text.back() == 'L' || t.text.back() == 'l');
                    long v = expr();
                    r.data.push_back(uint8_t(v));
                    r.data.push_back(uint8_t(v >> 8));
                    if (dword) {
                        r.data.push_back(uint8_t(v >> 16));
                        r.data.push_back(uint8_t(v >> 24));
                    }
                }
                acceptComma();
            }
            next();
        } else {
            fail(here(), "file name or BEGIN expected");
        }
        add(std::move(r));
    }

    void add(Resource r) {
        for (const Resource& o : out_.resources)
            if (o.type.isString == r.type.isString && o.type.id == r.type.id && o.type.name == r.type.name &&
                o.name.isString == r.name.isString && o.name.id == r.name.id && o.name.name == r.name.name)
                throw CompileError{"duplicate resource " + (r.name.isString ? r.name.name : std::to_string(r.name.id))};
        out_.resources.push_back(std::move(r));
    }

    // ---- icons ----
    static uint32_t le32(const std::string& b, size_t o) {
        return uint8_t(b[o]) | (uint8_t(b[o + 1]) << 8) | (uint8_t(b[o + 2]) << 16) | (uint32_t(uint8_t(b[o + 3])) << 24);
    }
    static uint16_t le16(const std::string& b, size_t o) { return uint16_t(uint8_t(b[o]) | (uint8_t(b[o + 1]) << 8)); }

    void icon(const ResId& name, const std::string& where) {
        Token file = next();
        if (file.kind != Tok::String) fail(where, "icon file name expected");
        std::string path = resolve(file.text, dirOf(file.where.substr(0, file.where.rfind(':'))));
        if (path.empty()) fail(file.where, "cannot find file " + file.text);
        std::string b;
        if (!readFile(path, b)) fail(file.where, "cannot read " + path);
        out_.dependencies.push_back(path);
        if (b.size() < 6 || le16(b, 0) != 0 || le16(b, 2) != 1) fail(file.where, path + " is not an icon file");
        unsigned count = le16(b, 4);
        if (count == 0 || b.size() < 6 + 16ull * count) fail(file.where, path + " is truncated");
        Resource group;
        group.type.id = 14;  // RT_GROUP_ICON
        group.name = name;
        auto put16 = [&](uint16_t v) {
            group.data.push_back(uint8_t(v));
            group.data.push_back(uint8_t(v >> 8));
        };
        put16(0);
        put16(1);
        put16(uint16_t(count));
        for (unsigned i = 0; i < count; ++i) {
            size_t e = 6 + 16 * i;
            uint32_t size = le32(b, e + 8), offset = le32(b, e + 12);
            if (size == 0 || offset > b.size() || size > b.size() - offset)
                fail(file.where, path + ": image " + std::to_string(i) + " lies outside the file");
            Resource img;
            img.type.id = 3;  // RT_ICON
            img.name.id = nextIconId_++;
            img.data.assign(b.begin() + offset, b.begin() + offset + size);
            for (int k = 0; k < 4; ++k) group.data.push_back(uint8_t(b[e + k]));  // width height colours reserved
            put16(le16(b, e + 4));                                                  // planes
            put16(le16(b, e + 6));                                                  // bit count
            for (int k = 0; k < 4; ++k) group.data.push_back(uint8_t(size >> (8 * k)));
            put16(uint16_t(img.name.id));
            add(std::move(img));
        }
        add(std::move(group));
    }

    // ---- dialogs ----
    struct Item {
        uint32_t style = 0, exStyle = 0, helpId = 0;
        long x = 0, y = 0, cx = 0, cy = 0;
        long id = 0;
        std::string cls;  // class name, or empty with clsAtom set
        uint16_t clsAtom = 0;
        bool textIsOrd = false;
        uint16_t textOrd = 0;
        std::string text;
    };

    static uint16_t atomFor(const std::string& cls) {
        static const char* const names[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
        for (int i = 0; i < 6; ++i)
            if (iequals(cls, names[i])) return uint16_t(0x80 + i);
        return 0;
    }

    void coords(Item& it) {
        it.x = expr();
        expectComma();
        it.y = expr();
        expectComma();
        it.cx = expr();
        expectComma();
        it.cy = expr();
    }

    void tail(Item& it, bool ex, bool styleAllowed) {
        if (styleAllowed && acceptComma()) {
            it.style = style(it.style);
            if (acceptComma()) {
                it.exStyle = uint32_t(expr());
                if (ex && acceptComma()) it.helpId = uint32_t(expr());
            }
        }
    }

    Item control(bool ex) {
        const uint32_t kChild = 0x40000000u | 0x10000000u;  // WS_CHILD | WS_VISIBLE
        Token kw = next();
        Item it;
        const std::string k = upper(kw.text);
        auto textThenId = [&] {
            const Token& t = peek();
            if (t.kind == Tok::String) {
                it.text = next().text;
            } else if (t.kind == Tok::Number) {
                it.textIsOrd = true;
                it.textOrd = uint16_t(expr());
            } else {
                fail(here(), "control text expected");
            }
            expectComma();
            it.id = expr();
            expectComma();
        };
        struct Simple {
            const char* kw;
            uint16_t atom;
            uint32_t style;
            bool hasText;
        };
        static const Simple simple[] = {
            {"LTEXT", 0x82, 0x0 | 0x00020000u, true},     {"CTEXT", 0x82, 0x1 | 0x00020000u, true},
            {"RTEXT", 0x82, 0x2 | 0x00020000u, true},     {"PUSHBUTTON", 0x80, 0x0 | 0x00010000u, true},
            {"DEFPUSHBUTTON", 0x80, 0x1 | 0x00010000u, true}, {"CHECKBOX", 0x80, 0x2 | 0x00010000u, true},
            {"AUTOCHECKBOX", 0x80, 0x3 | 0x00010000u, true},  {"GROUPBOX", 0x80, 0x7, true},
            {"EDITTEXT", 0x81, 0x0 | 0x00800000u | 0x00010000u, false},
            {"COMBOBOX", 0x85, 0x00010000u, false}, {"LISTBOX", 0x83, 0x1 | 0x00800000u, false},
        };
        for (const Simple& s : simple) {
            if (k != s.kw) continue;
            if (s.hasText) {
                textThenId();
            } else {
                it.id = expr();
                expectComma();
            }
            it.clsAtom = s.atom;
            it.style = kChild | s.style;
            coords(it);
            tail(it, ex, true);
            // A combo box is CBS_SIMPLE unless the style names another kind.
            if (s.atom == 0x85 && (it.style & 3) == 0) it.style |= 0x1;
            return it;
        }
        if (k == "CONTROL") {
            textThenId();
            const Token& c = next();
            if (c.kind == Tok::String || c.kind == Tok::Ident) {
                it.clsAtom = atomFor(c.text);
                if (!it.clsAtom) it.cls = c.text;
            } else if (c.kind == Tok::Number) {
                it.clsAtom = uint16_t(c.value);
            } else {
                fail(c.where, "control class expected");
            }
            expectComma();
            it.style = style(kChild);
            expectComma();
            coords(it);
            if (acceptComma()) {
                it.exStyle = uint32_t(expr());
                if (ex && acceptComma()) it.helpId = uint32_t(expr());
            }
            return it;
        }
        fail(kw.where.empty() ? here() : kw.where, "unsupported dialog control '" + kw.text + "'");
    }

    struct Writer {
        std::vector<uint8_t> d;
        void u16(uint32_t v) {
            d.push_back(uint8_t(v));
            d.push_back(uint8_t(v >> 8));
        }
        void u32(uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
        void s16(long v) { u16(uint32_t(uint16_t(int16_t(v)))); }
        void align4() {
            while (d.size() % 4) d.push_back(0);
        }
        void wstr(const std::u16string& s) {
            for (char16_t c : s) u16(c);
            u16(0);
        }
    };

    void dialog(const ResId& name, bool ex) {
        const std::string at = here();
        long x = expr();
        expectComma();
        long y = expr();
        expectComma();
        long cx = expr();
        expectComma();
        long cy = expr();
        uint32_t helpId = 0;
        if (ex && acceptComma()) helpId = uint32_t(expr());

        bool haveStyle = false;
        uint32_t dlgStyle = 0, exStyle = 0;
        std::string caption, fontFace, menuName, className;
        bool haveCaption = false, haveFont = false;
        long pointSize = 0, weight = 0, italic = 0, charset = 1;
        ResId menu;
        bool haveMenu = false;
        while (!isBegin(peek())) {
            const Token& t = next();
            if (t.kind == Tok::End) fail(at, "BEGIN expected");
            if (isWord(t, "STYLE")) {
                dlgStyle = style(0);
                haveStyle = true;
            } else if (isWord(t, "EXSTYLE")) {
                exStyle = uint32_t(expr());
            } else if (isWord(t, "CAPTION")) {
                caption = str();
                haveCaption = true;
            } else if (isWord(t, "FONT")) {
                pointSize = expr();
                expectComma();
                fontFace = str();
                haveFont = true;
                if (acceptComma()) {
                    weight = expr();
                    if (acceptComma()) {
                        italic = expr();
                        if (acceptComma()) charset = expr();
                    }
                }
            } else if (isWord(t, "MENU")) {
                menu = resName(next());
                haveMenu = true;
            } else if (isWord(t, "CLASS")) {
                className = peek().kind == Tok::String ? str() : next().text;
            } else if (isWord(t, "LANGUAGE")) {
                expr();
                expectComma();
                expr();
            } else if (isWord(t, "CHARACTERISTICS") || isWord(t, "VERSION")) {
                expr();
            } else {
                fail(t.where.empty() ? at : t.where, "unknown dialog option '" + t.text + "'");
            }
        }
        next();  // BEGIN
        std::vector<Item> items;
        while (!isEnd(peek())) {
            if (peek().kind == Tok::End) fail(at, "END expected for the dialog");
            items.push_back(control(ex));
        }
        next();  // END

        if (!haveStyle) dlgStyle = 0x80000000u | 0x00800000u | 0x00080000u;  // WS_POPUP | WS_BORDER | WS_SYSMENU
        if (haveCaption) dlgStyle |= 0x00C00000u;                              // WS_CAPTION
        if (haveFont) dlgStyle |= 0x40u;                                       // DS_SETFONT
        if (items.size() > 0xFFFF) fail(at, "too many controls");

        Writer w;
        auto sz = [&](bool isOrd, uint16_t ord, const std::string& s, const std::string& where) {
            if (isOrd) {
                w.u16(0xFFFF);
                w.u16(ord);
            } else {
                w.wstr(toUtf16(s, where));
            }
        };
        if (ex) {
            w.u16(1);
            w.u16(0xFFFF);
            w.u32(helpId);
            w.u32(exStyle);
            w.u32(dlgStyle);
        } else {
            w.u32(dlgStyle);
            w.u32(exStyle);
        }
        w.u16(uint16_t(items.size()));
        w.s16(x);
        w.s16(y);
        w.s16(cx);
        w.s16(cy);
        if (!haveMenu) w.u16(0);
        else if (menu.isString) w.wstr(toUtf16(menu.name, at));
        else sz(true, uint16_t(menu.id), "", at);
        if (className.empty()) w.u16(0);
        else w.wstr(toUtf16(className, at));
        w.wstr(toUtf16(caption, at));
        if (haveFont) {
            w.u16(uint16_t(pointSize));
            if (ex) {
                w.u16(uint16_t(weight));
                w.d.push_back(uint8_t(italic));
                w.d.push_back(uint8_t(charset));
            }
            w.wstr(toUtf16(fontFace, at));
        }
        for (const Item& it : items) {
            w.align4();
            if (ex) {
                w.u32(it.helpId);
                w.u32(it.exStyle);
                w.u32(it.style);
            } else {
                w.u32(it.style);
                w.u32(it.exStyle);
            }
            w.s16(it.x);
            w.s16(it.y);
            w.s16(it.cx);
            w.s16(it.cy);
            if (ex) w.u32(uint32_t(it.id));
            else w.u16(uint16_t(it.id));
            sz(it.clsAtom != 0, it.clsAtom, it.cls, at);
            sz(it.textIsOrd, it.textOrd, it.text, at);
            w.u16(0);  // no creation data
        }
        Resource r;
        r.type.id = 5;  // RT_DIALOG
        r.name = name;
        r.data = std::move(w.d);
        add(std::move(r));
    }
};

std::string cString(const std::string& s) {
    std::string o = "\"";
    for (unsigned char c : s) {
        if (isalnum(c) || c == '_' || c == ' ' || c == '.' || c == '-') {
            o.push_back(char(c));
        } else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\%03o", c);
            o += buf;
        }
    }
    return o + "\"";
}

}  // namespace

bool compile(const std::string& rcPath, const std::vector<std::string>& includeDirs, Output& out, std::string& error) {
    try {
        Compiler c(includeDirs, out);
        c.run(rcPath);
        return true;
    } catch (const CompileError& e) {
        error = e.message;
        return false;
    }
}

std::string emitCpp(const Output& out) {
    std::ostringstream o;
    o << "// Generated by qw_rc; do not edit.\n#include \"controls/qw_resource_table.h\"\n\nnamespace {\n";
    for (size_t i = 0; i < out.resources.size(); ++i) {
        const Resource& r = out.resources[i];
        // One byte more than the data: resources read as text always end in a NUL.
        o << "alignas(8) const unsigned char qw_res_" << i << "[" << r.data.size() + 1 << "] = {";
        for (size_t k = 0; k < r.data.size(); ++k) {
            if (k % 24 == 0) o << "\n   ";
            o << ' ' << unsigned(r.data[k]) << ',';
        }
        o << " 0};\n";
    }
    o << "const QwResourceEntry qw_entries[] = {\n";
    for (size_t i = 0; i < out.resources.size(); ++i) {
        const Resource& r = out.resources[i];
        o << "    {" << (r.type.isString ? cString(r.type.name) : std::string("nullptr")) << ", " << r.type.id << ", "
          << (r.name.isString ? cString(r.name.name) : std::string("nullptr")) << ", " << r.name.id << ", qw_res_" << i
          << ", " << r.data.size() << "},\n";
    }
    if (out.resources.empty()) o << "    {nullptr, 0, nullptr, 0, nullptr, 0},\n";
    o << "};\nQwResourceModule qw_module = {qw_entries, " << out.resources.size() << ", nullptr};\n"
      << "struct QwRegister {\n    QwRegister() { qw_register_resources(&qw_module); }\n} qw_register;\n"
      << "}  // namespace\n";
    return o.str();
}

}  // namespace rc
