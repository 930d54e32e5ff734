// The headless driver: virtual clock, script runner, screenshots and logs.
#include "qw_headless.h"

#include "qw_driver.h"
#include "qw_hooks.h"
#include "qw_seams.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace qw_headless {

namespace {

// ---- virtual clock ----

const DWORD kTickBase = 10000000;  // the tick count at start, as after a few hours of uptime
// Only advanceBy adds to this and only start() sets it back to 0, so virtual time never depends on
// the host's clock.
uint64_t g_now = 0;                 // virtual milliseconds since start
// Local time is this base plus the virtual time passed since g_localSetAt, so both must change
// together, as setLocal does.
int64_t g_localBaseMs = 0;          // local civil time (ms since 1970-01-01) at g_localSetAt
uint64_t g_localSetAt = 0;

// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March,
// which puts the leap day last, and grouped in eras of 400 years, each 146097 days long. For
// 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
// 719468 = 0.
int64_t daysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    // March counts as month 0 and February as month 11; (153 * month + 2) / 5 is the number of
    // days before that month. April is month 1: 155 / 5 = 31, the length of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (int64_t)doe - 719468;
}

// The inverse of daysFromCivil, using the same March-based years and eras; the constants of the
// two must stay in step.
void civilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999, which gives year 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = (int)(yoe + era * 400 + (*m <= 2));
}

// Accepts exactly YYYY-MM-DD, a 'T' or a blank, then HH:MM:SS. On failure *out is left untouched.
// The day of the week stays 0 in the result; hookLocalTime works it out from the day number
// instead.
bool parseClock(const std::string& s, SYSTEMTIME* out) {
    int Y, M, D, h, m, sec;
    char sep;
    char tail;
    // The last %c is there to catch trailing text: a clean string fills seven values, while
    // "2010-01-01T08:00:00x" fills eight and is refused.
    if (sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &Y, &M, &D, &sep, &h, &m, &sec, &tail) != 7) return false;
    if (sep != 'T' && sep != ' ') return false;
    // The month must be checked here, before it is used as an index into mdays below.
    if (Y < 1601 || Y > 30827 || M < 1 || M > 12 || D < 1 || h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
        return false;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
    if (D > mdays[M - 1] + (M == 2 && leap ? 1 : 0)) return false;
    *out = SYSTEMTIME{(WORD)Y, (WORD)M, 0, (WORD)D, (WORD)h, (WORD)m, (WORD)sec, 0};
    return true;
}

// Moves the local clock only. g_now and the tick count keep running, so a "clock" line in
// mid-script neither fires nor delays anything timed by ticks.
void setLocal(const SYSTEMTIME& t) {
    g_localBaseMs = daysFromCivil(t.wYear, t.wMonth, t.wDay) * 86400000LL +
                    ((int64_t)t.wHour * 3600 + t.wMinute * 60 + t.wSecond) * 1000LL;
    g_localSetAt = g_now;
}

// The sum is made in 64 bits and cut to 32, so it wraps to 0 as the Windows tick count does after
// about 49.7 days.
DWORD hookTick() { return (DWORD)(kTickBase + g_now); }

void hookLocalTime(SYSTEMTIME* out) {
    int64_t ms = g_localBaseMs + (int64_t)(g_now - g_localSetAt);
    // Rounds down rather than towards zero, so that times before 1970 work. With ms = -1, days is
    // -1 and rem is 86399999, which is 23:59:59.999 of the day before; plain division would leave
    // a negative rem.
    int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
    int64_t rem = ms - days * 86400000;
    int y;
    unsigned mo, d;
    civilFromDays(days, &y, &mo, &d);
    out->wYear = (WORD)y;
    out->wMonth = (WORD)mo;
    out->wDay = (WORD)d;
    // Adding 11 covers both the Thursday offset (0 + 11) % 7 = 4 and negative remainders: day -1
    // gives (-1 + 11) % 7 = 3, a Wednesday.
    out->wDayOfWeek = (WORD)((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
    out->wHour = (WORD)(rem / 3600000);
    out->wMinute = (WORD)(rem / 60000 % 60);
    out->wSecond = (WORD)(rem / 1000 % 60);
    out->wMilliseconds = (WORD)(rem % 1000);
}

void hookSleep(DWORD ms);

// ---- state ----

std::vector<std::string> g_lines;
// Index of the first line not yet taken. It is moved past a line before that line runs, so nested
// waits never run the same line twice.
size_t g_next = 0;
size_t g_lineNo = 0;           // number of the line being run, for messages
// Set by "run": until virtual time reaches it, no further script line is taken.
uint64_t g_runUntil = 0;
// True while runScript is executing lines; it stops a wait inside a step from starting the script
// again.
bool g_inScript = false;
bool g_exhaustedMarked = false;
uint64_t g_exhaustedAt = 0;
DWORD g_timeoutMs = 0;
uint64_t g_busySince = 0;
bool g_busy = false;
// Peeks that found nothing since time last moved; advanceBy clears it.
unsigned g_emptyPeeks = 0;
// Taken once in start(), so relative output names keep their meaning even if the program changes
// its current directory.
std::filesystem::path g_startDir;
std::vector<std::string> g_log;  // GBK
std::vector<TextRecord> g_texts;
const size_t kMaxTexts = 500000;

// A final "run" still counts as part of the script: the script is over only when no line is left
// and that wait has passed.
bool exhausted() { return g_next >= g_lines.size() && g_runUntil <= g_now; }

// Records the first moment the script was found to be over, and only once; the timeout is measured
// from there until setScript clears the mark.
void markExhausted() {
    if (!g_exhaustedMarked && exhausted()) {
        g_exhaustedMarked = true;
        g_exhaustedAt = g_now;
    }
}

// A timeout of 0 turns the check off. _Exit runs no destructors or exit handlers and need not
// flush the streams, hence the explicit flushes before it.
void checkTimeout() {
    markExhausted();
    if (g_timeoutMs && g_exhaustedMarked && g_now - g_exhaustedAt >= g_timeoutMs) {
        fprintf(stderr, "quilmar: the program did not end within %u ms of virtual time after its script\n",
                (unsigned)g_timeoutMs);
        fflush(stdout);
        fflush(stderr);
        _Exit(3);
    }
}

// All virtual time passes through here. It may not return: when the timeout is reached,
// checkTimeout ends the process.
void advanceBy(uint64_t ms) {
    g_now += ms;
    g_emptyPeeks = 0;
    checkTimeout();
}

// Input the program has not taken yet keeps the script waiting, but not forever.
bool programBusy() {
    bool busy = qw_input_pending() || qw_paint_pending();
    if (!busy) {
        g_busy = false;
        return false;
    }
    // The start of a busy stretch is noted once and dropped as soon as nothing is pending. After
    // 5000 virtual ms without such a pause the program no longer counts as busy and the script
    // goes on.
    if (!g_busy) {
        g_busy = true;
        g_busySince = g_now;
    }
    return g_now - g_busySince < 5000;
}

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isspace((unsigned char)s[a])) a++;
    while (b > a && isspace((unsigned char)s[b - 1])) b--;
    return s.substr(a, b - a);
}

std::filesystem::path outputPath(const std::string& file) {
    std::filesystem::path p(file);
    return p.is_absolute() ? p : g_startDir / p;
}

// The whole string must be a decimal number: "12x" fails because parsing stops at the x. errno is
// cleared first because strtol sets it on overflow but never resets it. *out is written only on
// success.
bool parseLong(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    if (errno || *end) return false;
    *out = v;
    return true;
}

struct KeyName {
    const char* name;
    UINT vk;
};
const KeyName kKeys[] = {{"Return", VK_RETURN}, {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},
                         {"Back", VK_BACK},     {"Backspace", VK_BACK}, {"Delete", VK_DELETE}, {"Left", VK_LEFT},
                         {"Right", VK_RIGHT},   {"Up", VK_UP},        {"Down", VK_DOWN},     {"Home", VK_HOME},
                         {"End", VK_END},       {"Space", VK_SPACE},  {"Insert", VK_INSERT}, {"Prior", VK_PRIOR},
                         {"Next", VK_NEXT}};

// Tries the table, then F1 to F12, then a single letter or digit. A lone "F" is too short for the
// second step and so means the letter key; "F12" gives VK_F1 + 11.
bool keyCode(const std::string& name, UINT* vk) {
    for (const auto& k : kKeys)
        if (strcasecmp(k.name, name.c_str()) == 0) {
            *vk = k.vk;
            return true;
        }
    if ((name[0] == 'F' || name[0] == 'f') && name.size() >= 2 && name.size() <= 3) {
        long n;
        if (parseLong(name.substr(1), &n) && n >= 1 && n <= 12) {
            *vk = VK_F1 + (UINT)(n - 1);
            return true;
        }
    }
    if (name.size() == 1 && isalnum((unsigned char)name[0])) {
        *vk = (UINT)toupper((unsigned char)name[0]);
        return true;
    }
    return false;
}

// Client positions are resolved when the line runs, against the window active at that moment, so
// the same "@X Y" can hit different windows in one script.
bool toScreen(const Command& c, POINT* p, std::string* error) {
    *p = POINT{c.x, c.y};
    if (!c.relative) return true;
    HWND a = GetActiveWindow();
    if (!a) {
        *error = "no active window for a client position";
        return false;
    }
    ClientToScreen(a, p);
    return true;
}

// Sends no move when the pointer is already there, so repeated clicks on one spot give button
// events only.
void mouseTo(POINT p) {
    POINT cur;
    GetCursorPos(&cur);
    if (cur.x != p.x || cur.y != p.y) qw_input_mouse(QW_MOUSE_MOVE, p.x, p.y);
}

bool writeFile(const std::filesystem::path& p, const std::string& data, std::string* error) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    if (f) f << data;
    if (!f) {
        *error = "cannot write " + p.string();
        return false;
    }
    return true;
}

// Keeps each record of the "texts" output on one line, with tabs left free as field separators.
// Backslashes are doubled so that the escapes stay unambiguous.
std::string escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '\n') o += "\\n";
        else if (c == '\r') o += "\\r";
        else if (c == '\t') o += "\\t";
        else if (c == '\\') o += "\\\\";
        else o += c;
    }
    return o;
}

// Gives a caption as the user reads it: "&Save && Exit" becomes "Save & Exit". A single ampersand
// at the very end is kept.
std::string stripAmp(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;
        if (s[i] == '&' && i + 1 < s.size()) i++;
        o += s[i];
    }
    return o;
}

// Searches depth first: a child is tested before its own children, and those before its next
// sibling, so the first match in that order wins. Hidden buttons are passed over. Captions are
// compared without their mnemonic marks and must match exactly.
HWND findButton(HWND parent, const std::string& gbkText, long id, bool byId) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32], text[512];
        GetClassNameA(c, cls, sizeof cls);
        if (strcasecmp(cls, "BUTTON") == 0 && IsWindowVisible(c)) {
            if (byId && GetDlgCtrlID(c) == id) return c;
            GetWindowTextA(c, text, sizeof text);
            if (!byId && stripAmp(text) == gbkText) return c;
        }
        if (HWND inner = findButton(c, gbkText, id, byId)) return inner;
    }
    return nullptr;
}

// Tells runScript how to go on. After Instant the next line runs in the same step; Input and Wait
// end the step so that the program gets its turn; Failed is reported and the script continues with
// the next line.
enum class Outcome { Instant, Input, Wait, Failed };

// Actions that call into the program run after the script step, so that dialogs they
// open can drive the script themselves; runLine runs them at once.
bool g_deferActions = false;
// Holds one action at most, because the Input result returned with it ends the step.
std::function<bool(std::string*)> g_deferred;

// When deferring, Input is returned before the action has run, so a failure shows up later, in
// runScript. Otherwise the action runs here and its failure is the result.
Outcome deferred(std::function<bool(std::string*)> action, std::string* error) {
    if (g_deferActions) {
        g_deferred = std::move(action);
        return Outcome::Input;
    }
    return action(error) ? Outcome::Input : Outcome::Failed;
}

// Parses the line again and then acts on it. parseLine has already checked the arguments, so the
// branches below rely on valid numbers and key names.
Outcome execute(const std::string& line, std::string* error) {
    Command c;
    if (!parseLine(line, &c, error)) return Outcome::Failed;
    const std::string& v = c.verb;
    if (v.empty()) return Outcome::Instant;
    if (v == "clock") {
        setLocal(c.time);
        return Outcome::Instant;
    }
    if (v == "run") {
        g_runUntil = g_now + (uint64_t)c.number;
        return Outcome::Wait;
    }
    if (v == "move" || v == "down" || v == "up" || v == "click" || v == "rclick" || v == "dblclick") {
        POINT p;
        if (!toScreen(c, &p, error)) return Outcome::Failed;
        mouseTo(p);
        if (v == "down") qw_input_mouse(QW_MOUSE_LDOWN, p.x, p.y);
        if (v == "up") qw_input_mouse(QW_MOUSE_LUP, p.x, p.y);
        // A double click is two full press and release pairs, with no virtual time added between
        // them.
        for (int i = 0; i < (v == "click" ? 1 : v == "dblclick" ? 2 : 0); i++) {
            qw_input_mouse(QW_MOUSE_LDOWN, p.x, p.y);
            qw_input_mouse(QW_MOUSE_LUP, p.x, p.y);
        }
        if (v == "rclick") {
            qw_input_mouse(QW_MOUSE_RDOWN, p.x, p.y);
            qw_input_mouse(QW_MOUSE_RUP, p.x, p.y);
        }
        return Outcome::Input;
    }
    if (v == "type") {
        std::string gbk = qw_utf8_to_gbk(c.text.c_str(), c.text.size());
        // The text goes in byte by byte in GBK, so a Chinese character arrives as two character
        // inputs. The cast keeps bytes above 127 from becoming negative.
        for (char ch : gbk) qw_input_char((BYTE)ch);
        return Outcome::Input;
    }
    if (v == "key") {
        UINT vk = 0;
        keyCode(c.text, &vk);
        qw_input_key(vk, true);
        qw_input_key(vk, false);
        return Outcome::Input;
    }
    if (v == "menu") {
        HWND a = GetActiveWindow();
        const QwMenuHooks* h = qw_menu_hooks();
        HMENU m = a ? GetMenu(a) : nullptr;
        if (!a || !m || !h || !h->chooseByText) {
            *error = "no menu in the active window";
            return Outcome::Failed;
        }
        std::string gbk = qw_utf8_to_gbk(c.text.c_str(), c.text.size());
        // The action may run after this function has returned, so what it needs is captured by
        // value and not through c.
        std::string item = c.text;
        // The command may open dialogs with loops of their own: run it outside the script step.
        return deferred([a, m, h, gbk, item](std::string* e) {
            if (h->chooseByText(a, m, gbk.c_str())) return true;
            *e = "no menu item \"" + item + "\" in the active window";
            return false;
        }, error);
    }
    if (v == "tray") {
        // The button messages come in the order Windows gives them: down, up, and for a double
        // click then a double-click message and another up. The first one that fails stops the
        // rest.
        bool ok = qw_input_tray(WM_LBUTTONDOWN) && qw_input_tray(WM_LBUTTONUP);
        if (ok && c.text == "dblclick") ok = qw_input_tray(WM_LBUTTONDBLCLK) && qw_input_tray(WM_LBUTTONUP);
        if (!ok) {
            *error = "no tray icon";
            return Outcome::Failed;
        }
        return Outcome::Input;
    }
    // An open chooser takes these lines itself in drvChooseFile; one that is executed here has no
    // chooser to answer.
    if (v == "choose-file" || v == "cancel-file") {
        *error = "no file chooser is open";
        return Outcome::Failed;
    }
    if (v == "button") {
        HWND a = GetActiveWindow();
        long id = 0;
        bool byId = parseLong(c.text, &id);
        std::string gbk = qw_utf8_to_gbk(c.text.c_str(), c.text.size());
        HWND b = a ? findButton(a, gbk, id, byId) : nullptr;
        // A number is first tried as a control id and then as a caption, so "button 7" also finds
        // a key labelled 7 when no visible button has id 7.
        if (!b && byId && a) b = findButton(a, gbk, id, false);
        if (!b) {
            *error = "no button \"" + c.text + "\" in the active window";
            return Outcome::Failed;
        }
        if (!IsWindowEnabled(b)) {
            *error = "button \"" + c.text + "\" is disabled";
            return Outcome::Failed;
        }
        RECT r;
        GetWindowRect(b, &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        mouseTo(p);
        qw_input_mouse(QW_MOUSE_LDOWN, p.x, p.y);
        qw_input_mouse(QW_MOUSE_LUP, p.x, p.y);
        return Outcome::Input;
    }
    if (v == "select") {
        POINT p;
        if (!toScreen(c, &p, error)) return Outcome::Failed;
        const QwListHooks* h = qw_list_hooks();
        if (!h || !h->selectItem) {
            *error = "no list or combo box at that position";
            return Outcome::Failed;
        }
        int index = (int)c.number;
        return deferred([p, h, index](std::string* e) {
            // Starts at the window under the point and climbs, since that may be an inner part of
            // a combo box. It stops at the first window that is not a child, because GetParent
            // would go on from there to the owner, which is another window.
            for (HWND w = WindowFromPoint(p); w; w = GetParent(w)) {
                if (h->selectItem(w, index)) return true;
                if (!(GetWindowLongA(w, GWL_STYLE) & WS_CHILD)) break;
            }
            *e = "no list or combo box at that position";
            return false;
        }, error);
    }
    if (v == "shot") {
        cairo_surface_t* s = qw_compose_screen();
        cairo_status_t st = cairo_surface_write_to_png(s, outputPath(c.text).c_str());
        cairo_surface_destroy(s);
        if (st != CAIRO_STATUS_SUCCESS) {
            *error = "cannot write " + c.text;
            return Outcome::Failed;
        }
        return Outcome::Instant;
    }
    if (v == "texts") {
        std::string out;
        for (const auto& t : g_texts) {
            char buf[128];
            snprintf(buf, sizeof buf, "\t%d,%d,%d,%d\t#%02X%02X%02X\t0x%X\n", (int)t.rect.left, (int)t.rect.top,
                     (int)t.rect.right, (int)t.rect.bottom, GetRValue(t.colour), GetGValue(t.colour),
                     GetBValue(t.colour), t.format);
            out += escape(t.text) + buf;
        }
        // The records are dropped even if the file cannot be written, so each "texts" line covers
        // only what was drawn since the one before. The event log, by contrast, is kept, and a
        // later "log" line writes it all again.
        g_texts.clear();
        return writeFile(outputPath(c.text), out, error) ? Outcome::Instant : Outcome::Failed;
    }
    if (v == "log") {
        std::string out;
        for (const auto& l : g_log) out += qw_gbk_to_utf8(l.c_str(), l.size()) + "\n";
        return writeFile(outputPath(c.text), out, error) ? Outcome::Instant : Outcome::Failed;
    }
    *error = "unknown command " + v;
    return Outcome::Failed;
}

void report(const std::string& error) {
    fprintf(stderr, "quilmar-script: line %zu: %s\n", g_lineNo, error.c_str());
}

// Runs lines until one gives the program input or waits; true when a line ran.
bool runScript(bool inputAllowed) {
    // A wait reached from inside a step comes back here; refusing it keeps lines in order and one
    // at a time.
    if (g_inScript) return false;
    g_inScript = true;
    g_deferActions = true;
    bool ran = false;
    while (g_next < g_lines.size() && g_runUntil <= g_now) {
        std::string line = trim(g_lines[g_next]);
        Command peek;
        std::string err;
        // drvChooseFile passes false: the file lines are left in place for it to take, while all
        // other lines may still run with the chooser open.
        if (!inputAllowed && parseLine(line, &peek, &err) &&
            (peek.verb == "choose-file" || peek.verb == "cancel-file"))
            break;
        g_lineNo = ++g_next;
        ran = true;
        Outcome o = execute(line, &err);
        if (o == Outcome::Failed) report(err);
        if (o == Outcome::Input || o == Outcome::Wait) break;
    }
    // Both flags must be cleared before the deferred action runs; otherwise a dialog it opens
    // could not take the next script lines and would wait with nobody to answer it.
    g_deferActions = false;
    g_inScript = false;
    if (g_deferred) {
        // Moved to a local and cleared first, because the script may run again inside the action
        // and store a new one.
        auto action = std::move(g_deferred);
        g_deferred = nullptr;
        std::string err;
        if (!action(&err)) report(err);
    }
    markExhausted();
    return ran;
}

// Must name the verbs for which execute returns Input, or wakeable would misjudge whether a wait
// can end.
bool givesInput(const std::string& verb) {
    static const char* const kInput[] = {"move", "down", "up", "click", "rclick", "dblclick", "type",
                                         "key", "menu", "tray", "button", "select"};
    for (const char* v : kInput)
        if (verb == v) return true;
    return false;
}

// Whether anything could still end a wait without a timer: a script line yet to come that
// gives input, with somewhere for it to go.
bool wakeable() {
    if (g_runUntil > g_now) return true;
    if (!qw_input_possible()) return false;
    // Only looks ahead; nothing is taken. Lines that do not parse cannot wake the program and are
    // not counted.
    for (size_t i = g_next; i < g_lines.size(); ++i) {
        Command c;
        std::string err;
        if (parseLine(trim(g_lines[i]), &c, &err) && givesInput(c.verb)) return true;
    }
    return false;
}

// The meeting point of program and script, called for waits, peeks and sleeps. In order: inside a
// step or during a "run" only time moves; with input or painting pending the program goes first;
// otherwise the script gets a step. Time moves here only when blocking is true, since a peek must
// return at once.
void onWait(bool blocking, DWORD timerIn) {
    if (g_inScript) {
        if (blocking) advanceBy(timerIn == INFINITE ? 10 : std::max<DWORD>(timerIn, 1));
        return;
    }
    if (g_runUntil > g_now) {
        // Jumps to whichever comes first, the end of the "run" or the next timer: with 500 ms of
        // run left and a timer in 200, time moves by 200. A timer already due still costs 1 ms, so
        // that waiting always makes progress.
        if (blocking) advanceBy(std::min<uint64_t>(g_runUntil - g_now, timerIn == INFINITE ? UINT64_MAX : std::max<DWORD>(timerIn, 1)));
        return;
    }
    if (programBusy()) {
        if (blocking) advanceBy(1);
        return;
    }
    bool ran = runScript(true);
    if (blocking && !ran && timerIn == INFINITE && !wakeable()) {
        // Advancing time would only hide it: a person on the desktop would wait forever.
        fprintf(stderr,
                "quilmar: the program waits for a message that nothing can bring (no timer, %s, "
                "no script line left that gives input)\n",
                qw_input_possible() ? "no sleep" : "no window that takes input");
        fflush(stdout);
        fflush(stderr);
        _Exit(4);
    }
    if (blocking && !ran) {
        // Nothing will happen until a timer comes due: let virtual time jump there.
        uint64_t step = timerIn == INFINITE ? 100 : std::max<DWORD>(timerIn, 1);
        if (g_runUntil > g_now) step = std::min<uint64_t>(step, g_runUntil - g_now);
        advanceBy(step);
    }
}

// The time passes first, then the script may take a step, so a program that sleeps in a loop
// without waiting for messages is still driven.
void hookSleep(DWORD ms) {
    advanceBy(ms);
    onWait(false, INFINITE);
}

void drvWait(DWORD timeoutMs) { onWait(true, timeoutMs); }

// Peeking alone moves time by 1 ms every 64 calls: 640 idle calls with no other advance add 10 ms.
void drvIdle() {
    onWait(false, INFINITE);
    // A program that only peeks still sees time pass.
    if (++g_emptyPeeks >= 64) advanceBy(1);
}

// Not touched by start(), so a size set earlier survives a restart.
RECT g_desktop{0, 0, 1920, 1080};

void drvDesktop(RECT* r) { *r = g_desktop; }

void drvLog(const char* line) { g_log.push_back(line); }

void drvText(const char* text, int len, const RECT* r, COLORREF colour, UINT format) {
    // At the limit the oldest tenth goes at once, from 500000 records down to 450000, so that the
    // costly shift is not needed for each new record.
    if (g_texts.size() >= kMaxTexts) g_texts.erase(g_texts.begin(), g_texts.begin() + kMaxTexts / 10);
    g_texts.push_back(TextRecord{qw_gbk_to_utf8(text, (size_t)std::max(0, len)), *r, colour, format});
}

// Plays the modal file dialog: loops until a "choose-file" or "cancel-file" line comes up, running
// other lines and passing time meanwhile. True means out holds a NUL-terminated Windows path in
// GBK.
bool drvChooseFile(HWND, bool save, const char*, char* out, size_t outSize) {
    qw_log_event("file chooser %s", save ? "save" : "open");
    while (true) {
        if (g_next < g_lines.size() && g_runUntil <= g_now) {
            Command c;
            std::string err;
            std::string line = trim(g_lines[g_next]);
            if (parseLine(line, &c, &err) && (c.verb == "choose-file" || c.verb == "cancel-file")) {
                g_lineNo = ++g_next;
                if (c.verb == "cancel-file") {
                    qw_log_event("file chooser cancelled");
                    return false;
                }
                std::string path = c.text;
                std::string win;
                // A backslash or a drive letter marks a Windows path, which is passed on as
                // written. Anything else is a host path, taken from the start directory, so
                // "a/../b.bmp" becomes b.bmp there before it is turned into a Windows path.
                if (path.find('\\') != std::string::npos || (path.size() > 1 && path[1] == ':')) {
                    win = qw_utf8_to_gbk(path.c_str(), path.size());
                } else {
                    win = qw_windows_path(outputPath(path).lexically_normal().string());
                }
                // The extra byte is for the closing NUL. A name that does not fit is reported and
                // treated as a cancel, never cut short.
                if (win.size() + 1 > outSize) {
                    report("file name too long for the program's buffer");
                    qw_log_event("file chooser cancelled");
                    return false;
                }
                memcpy(out, win.c_str(), win.size() + 1);
                qw_log_event("file chosen %s", win.c_str());
                return true;
            }
            // runScript refuses when the chooser was opened from inside a script step; without the
            // 1 ms advance this loop would then spin with time standing still.
            if (!runScript(false)) advanceBy(1);
            continue;
        }
        if (g_runUntil > g_now) {
            advanceBy(g_runUntil - g_now);
            continue;
        }
        markExhausted();
        advanceBy(100);  // the user never answers: ends by the timeout
        // With no timeout set, the chooser counts as cancelled once an hour of virtual time has
        // passed since the script's end. markExhausted above must have set that moment first.
        if (!g_timeoutMs && g_now - g_exhaustedAt > 3600000) return false;
    }
}

void processStarted(const char* cmdline) { qw_log_event("process %s", cmdline ? cmdline : ""); }

// Filled by position, so the entries must follow the order of the members of QwDriver.
QwDriver g_driver = {
    "headless", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,    drvWait, drvIdle, drvDesktop, drvChooseFile, drvLog, drvText, nullptr, nullptr,
};

const QwTimeHooks g_time = {hookTick, hookLocalTime, hookSleep, nullptr};

}  // namespace

// Checks and splits a line without acting on it, which lets the runner use it to look ahead. Blank
// lines and those starting with '#' succeed with an empty verb. error must not be null here.
bool parseLine(const std::string& raw, Command* out, std::string* error) {
    *out = Command{};
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return true;
    size_t sp = line.find_first_of(" \t");
    out->verb = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : trim(line.substr(sp));
    const std::string& v = out->verb;
    auto need = [&](bool ok, const char* what) {
        if (!ok) *error = v + ": " + what;
        return ok;
    };
    if (v == "clock") return need(parseClock(rest, &out->time), "expected YYYY-MM-DDTHH:MM:SS");
    if (v == "run") return need(parseLong(rest, &out->number) && out->number >= 0, "expected milliseconds");
    bool positional = v == "move" || v == "down" || v == "up" || v == "click" || v == "rclick" || v == "dblclick";
    if (positional || v == "select") {
        std::istringstream in(rest);
        // The third and fourth words are read only to be judged: "click 10 20 5" fails on the
        // third, "select 10 20 3 x" on the fourth.
        std::string xs, ys, is, extra;
        in >> xs >> ys >> is >> extra;
        // The '@' must be joined to X: "@10 20" is a client position, while "@ 10 20" fails for
        // want of a number.
        if (!xs.empty() && xs[0] == '@') {
            out->relative = true;
            xs = xs.substr(1);
        }
        long x = 0, y = 0;
        if (!need(parseLong(xs, &x) && parseLong(ys, &y), "expected X Y")) return false;
        out->x = (int)x;
        out->y = (int)y;
        if (positional) return need(is.empty(), "unexpected text after X Y");
        return need(parseLong(is, &out->number) && out->number >= 0 && extra.empty(), "expected X Y INDEX");
    }
    out->text = rest;
    // Typing nothing is allowed. Blanks at either end of the text are already trimmed away.
    if (v == "type") return true;
    if (v == "key") {
        UINT vk;
        return need(!rest.empty() && keyCode(rest, &vk), "unknown key name");
    }
    if (v == "tray") return need(rest == "click" || rest == "dblclick", "expected click or dblclick");
    if (v == "cancel-file") return need(rest.empty(), "takes nothing");
    if (v == "menu" || v == "choose-file" || v == "button" || v == "shot" || v == "texts" || v == "log")
        return need(!rest.empty(), "missing argument");
    *error = "unknown command " + v;
    return false;
}

// The clock is parsed before anything changes, so a malformed one leaves the running state as it
// was.
bool start(const Options& o, std::string* error) {
    SYSTEMTIME t;
    if (!parseClock(o.clock, &t)) {
        if (error) *error = "malformed clock " + o.clock + " (expected YYYY-MM-DDTHH:MM:SS)";
        return false;
    }
    // Must come before setLocal, which stores g_now as the moment the local time was set.
    g_now = 0;
    setLocal(t);
    g_timeoutMs = o.timeoutMs;
    g_log.clear();
    g_texts.clear();
    g_startDir = std::filesystem::current_path();
    setScript(o.script);
    qw_set_driver(&g_driver);
    qw_set_time_hooks(&g_time);
    qw_set_process_hook(processStarted);
    return true;
}

// Unset and empty variables both leave the defaults. The timeout must be positive, so it cannot be
// switched off from the environment.
bool startFromEnvironment(std::string* error) {
    Options o;
    if (const char* c = getenv("QUILMAR_CLOCK"); c && *c) o.clock = c;
    o.timeoutMs = 60000;
    if (const char* t = getenv("QUILMAR_TIMEOUT_MS"); t && *t) {
        long v;
        if (!parseLong(t, &v) || v <= 0) {
            *error = std::string("malformed QUILMAR_TIMEOUT_MS ") + t;
            return false;
        }
        // Caps large values where long has 64 bits: 3000000000 becomes 2147483647.
        o.timeoutMs = (DWORD)std::min<long>(v, 0x7FFFFFFF);
    }
    if (const char* s = getenv("QUILMAR_SCRIPT"); s && *s) {
        std::ifstream f(s, std::ios::binary);
        if (!f) {
            *error = std::string("cannot read QUILMAR_SCRIPT ") + s;
            return false;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        o.script = ss.str();
    }
    return start(o, error);
}

// Goes through what is left without passing any time: "run" lines are skipped silently, and lines
// that would need the program are reported as not done.
void finish() {
    while (g_next < g_lines.size()) {
        std::string line = trim(g_lines[g_next]);
        g_lineNo = ++g_next;
        Command c;
        std::string err;
        if (!parseLine(line, &c, &err)) {
            report(err);
            continue;
        }
        if (c.verb == "shot" || c.verb == "texts" || c.verb == "log" || c.verb == "clock") {
            if (execute(line, &err) == Outcome::Failed) report(err);
        } else if (!c.verb.empty() && c.verb != "run") {
            report("the program has ended; " + c.verb + " not done");
        }
    }
}

// Outside a script step nothing is deferred, so a menu action that opens a dialog returns from
// here only when that action is finished, and its failure is known.
bool runLine(const std::string& line, std::string* error) {
    std::string err;
    Outcome o = execute(line, &err);
    if (o == Outcome::Failed && error) *error = err;
    return o != Outcome::Failed;
}

// Also drops a pending "run" and the end-of-script mark, so the timeout starts anew from the end
// of the new script.
void setScript(const std::string& text) {
    g_lines.clear();
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) g_lines.push_back(l);
    g_next = 0;
    g_runUntil = 0;
    g_exhaustedMarked = false;
}

bool scriptDone() { return exhausted(); }
// Moves time only; script lines run when the program next waits, peeks or sleeps.
void advance(DWORD ms) { advanceBy(ms); }
DWORD now() { return (DWORD)g_now; }
cairo_surface_t* screen() { return qw_compose_screen(); }

// Composes the whole screen on each call, so for many pixels one screen() surface is cheaper.
// Points outside give CLR_INVALID.
COLORREF pixel(int x, int y) {
    cairo_surface_t* s = qw_compose_screen();
    COLORREF c = CLR_INVALID;
    if (x >= 0 && y >= 0 && x < cairo_image_surface_get_width(s) && y < cairo_image_surface_get_height(s)) {
        // Rows are stride bytes apart, which may be more than 4 * width.
        const uint8_t* row = cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s);
        uint32_t p;
        memcpy(&p, row + 4 * x, 4);
        // The picture holds red in bits 16 to 23, while a COLORREF holds it in the lowest byte:
        // 0xFFFF8000 becomes RGB(255, 128, 0), which is 0x000080FF.
        c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    cairo_surface_destroy(s);
    return c;
}

std::vector<std::string> log() {
    std::vector<std::string> out;
    for (const auto& l : g_log) out.push_back(qw_gbk_to_utf8(l.c_str(), l.size()));
    return out;
}
void clearLog() { g_log.clear(); }
std::vector<TextRecord> texts() { return g_texts; }
void clearTexts() { g_texts.clear(); }

void setDesktopSize(int width, int height) { g_desktop = RECT{0, 0, width, height}; }

}  // namespace qw_headless
