/*
 * Supplies the helpers the controls and dialogs share: GBK text handling, parent notification,
 * classic-style drawing and window class registration. Text functions step through strings one
 * character at a time from the start, because a trail byte may have the same value as a lead byte
 * and cannot be recognised on its own. Drawing functions create their pens and brushes per call
 * and delete them again, except for the brushes kept by sysBrush. Registration runs once per
 * process and has to come before a window of these classes is created, which is why dialog
 * creation and message boxes call it first.
 */
#include "ctl_internal.h"

#include "qw_driver.h"

#include <cstring>
#include <vector>

namespace qwctl {

// Walks whole characters from the start and stops before the one that would cross pos. With the
// bytes B0 A1 41, pos 1 gives 0 and pos 2 gives 2; a pos at or past the end gives the length.
size_t floorBoundary(const std::string& text, size_t pos) {
    if (pos >= text.size()) return text.size();
    size_t i = 0;
    while (i < pos) {
        size_t n = charLen(text, i);
        if (i + n > pos) break;
        i += n;
    }
    return i;
}

// Remembers where the last character before pos began. On an empty string or with pos 0 the result
// is 0.
size_t prevBoundary(const std::string& text, size_t pos) {
    size_t i = 0, last = 0;
    while (i < pos && i < text.size()) {
        last = i;
        i += charLen(text, i);
    }
    return last;
}

// Works on a raw buffer but follows the rule of charLen: a lead byte with nothing after it counts
// as a single byte.
size_t fitBytes(const char* s, size_t len, size_t maxBytes) {
    size_t i = 0;
    while (i < len) {
        size_t n = (i + 1 < len && isLead((unsigned char)s[i])) ? 2 : 1;
        if (i + n > maxBytes) break;
        i += n;
    }
    return i;
}

namespace {

unsigned char foldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }

// The sort key of one character: cls ranks the kinds of characters, value orders within a kind,
// and the two flags matter only in the later passes of sortCompare.
struct SortChar {
    int cls;
    unsigned value;
    bool upper;
    bool ignorable;
};

std::vector<SortChar> sortChars(const std::string& s) {
    std::vector<SortChar> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        size_t n = charLen(s, i);
        SortChar k{};
        if (n == 2) {
            unsigned code = (c << 8) | (unsigned char)s[i + 1];
            unsigned char trail = (unsigned char)s[i + 1];
            // The 0x100 offset places double-byte symbols after the single-byte ones, which share
            // class 1 with values below 0x100.
            if (c >= 0xA1 && c <= 0xA9) k = {1, 0x100 + code, false, false};       // full-width symbols
            else if (c >= 0xB0 && c <= 0xF7 && trail >= 0xA1) k = {4, code, false, false};  // GB2312 characters
            else k = {5, code, false, false};                                      // GBK extensions
        } else if (c == '-' || c == '\'') {
            k = {0, c, false, true};
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            // Only letters get here and capitals have the lower codes, so the comparison with 'Z'
            // is enough to tell the case.
            k = {3, foldAscii(c), c <= 'Z', false};
        } else if (c >= '0' && c <= '9') {
            k = {2, c, false, false};
        } else {
            k = {1, c, false, false};
        }
        out.push_back(k);
        i += n;
    }
    return out;
}

}  // namespace

// Compares in passes, each used only if the earlier ones tie: class and value without hyphens and
// apostrophes, length, case, then the number of ignorable characters. "coop" therefore sorts
// before "co-op", but "co-op" still sorts before "cop".
int sortCompare(const std::string& a, const std::string& b) {
    std::vector<SortChar> x = sortChars(a), y = sortChars(b);
    auto primary = [](const std::vector<SortChar>& v) {
        std::vector<const SortChar*> r;
        for (const SortChar& c : v)
            if (!c.ignorable) r.push_back(&c);
        return r;
    };
    std::vector<const SortChar*> px = primary(x), py = primary(y);
    for (size_t i = 0; i < px.size() && i < py.size(); ++i) {
        if (px[i]->cls != py[i]->cls) return px[i]->cls < py[i]->cls ? -1 : 1;
        if (px[i]->value != py[i]->value) return px[i]->value < py[i]->value ? -1 : 1;
    }
    if (px.size() != py.size()) return px.size() < py.size() ? -1 : 1;
    for (size_t i = 0; i < px.size(); ++i)
        if (px[i]->upper != py[i]->upper) return px[i]->upper ? 1 : -1;  // lower case first
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    // A plain byte comparison separates strings such as "co-op" and "coo-p", so 0 is returned for
    // identical strings only.
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && startsWithNoCase(a, b);
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size();) {
        unsigned char c = (unsigned char)prefix[i];
        if (charLen(prefix, i) == 2) {
            if (text[i] != prefix[i] || text[i + 1] != prefix[i + 1]) return false;
            i += 2;
            continue;
        }
        if (foldAscii((unsigned char)text[i]) != foldAscii(c)) return false;
        // A prefix must not end inside one of the text's double-byte characters.
        ++i;
    }
    // Rejects a match that ends on half a character: the prefix B0 against the text B0 A1 passes
    // the loop, but floorBoundary gives 0 rather than 1.
    return prefix.size() == floorBoundary(text, prefix.size());
}

// One byte of cap is kept for the terminator. With cap 4 and two double-byte characters the limit
// is 3, so 2 bytes are copied.
int copyOut(const std::string& s, char* out, int cap) {
    if (!out || cap <= 0) return 0;
    size_t n = fitBytes(s.data(), s.size(), size_t(cap) - 1);
    memcpy(out, s.data(), n);
    out[n] = 0;
    return int(n);
}

int ctlId(HWND hwnd) { return (int)GetWindowLongPtrA(hwnd, GWLP_ID); }
DWORD styleOf(HWND hwnd) { return (DWORD)GetWindowLongA(hwnd, GWL_STYLE); }

void notifyParent(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(ctlId(hwnd) & 0xFFFF, code), (LPARAM)hwnd);
}

void stateChanged(HWND hwnd) {
    const QwDriver* d = qw_driver();
    if (d && d->childChanged && IsWindow(hwnd)) d->childChanged(hwnd, QW_CHILD_STATE);
}

HFONT defaultFont() { return (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

COLORREF sysColor(int index) { return (COLORREF)GetSysColor(index); }

void fillSolid(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// LineTo leaves out the end pixel, so callers pass a point one past the last pixel they want. The
// pen has to be deselected before it can be deleted.
void drawLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void drawFrame(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

void drawEdge3d(HDC dc, const RECT& r, bool sunken) {
    COLORREF outerTl = sunken ? sysColor(COLOR_BTNSHADOW) : sysColor(COLOR_3DLIGHT);
    COLORREF outerBr = sunken ? sysColor(COLOR_BTNHIGHLIGHT) : sysColor(COLOR_3DDKSHADOW);
    COLORREF innerTl = sunken ? sysColor(COLOR_3DDKSHADOW) : sysColor(COLOR_BTNHIGHLIGHT);
    COLORREF innerBr = sunken ? sysColor(COLOR_3DLIGHT) : sysColor(COLOR_BTNSHADOW);
    int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    drawLine(dc, l, b, l, t, outerTl);
    drawLine(dc, l, t, rr, t, outerTl);
    drawLine(dc, rr, t, rr, b, outerBr);
    // The bottom line ends at rr + 1 to include the corner pixel that the right-hand line leaves
    // out.
    drawLine(dc, l, b, rr + 1, b, outerBr);
    drawLine(dc, l + 1, b - 1, l + 1, t + 1, innerTl);
    drawLine(dc, l + 1, t + 1, rr - 1, t + 1, innerTl);
    drawLine(dc, rr - 1, t + 1, rr - 1, b - 1, innerBr);
    drawLine(dc, l + 1, b - 1, rr, b - 1, innerBr);
}

// The colour is part of the key, so a changed system colour gets a new brush instead of the stale
// one. The cache owns the brushes; callers must not delete them.
HBRUSH sysBrush(int index) {
    static std::map<std::pair<int, COLORREF>, HBRUSH> cache;
    COLORREF c = sysColor(index);
    HBRUSH& b = cache[{index, c}];
    if (!b) b = CreateSolidBrush(c);
    return b;
}

HBRUSH parentBrush(HWND hwnd, HDC dc, UINT ctlColorMsg, HBRUSH fallback) {
    HWND parent = GetParent(hwnd);
    if (!parent) return fallback;
    HBRUSH b = (HBRUSH)SendMessageA(parent, ctlColorMsg, (WPARAM)dc, (LPARAM)hwnd);
    return b ? b : fallback;
}

int fontHeight(HDC dc) {
    TEXTMETRICA tm{};
    if (!GetTextMetricsA(dc, &tm) || tm.tmHeight <= 0) return 13;
    return tm.tmHeight;
}

int textWidth(HDC dc, const char* s, int len) {
    if (len <= 0) return 0;
    SIZE sz{};
    GetTextExtentPoint32A(dc, s, len, &sz);
    return sz.cx;
}

void drawDropButton(HDC dc, const RECT& r, bool pressed) {
    fillSolid(dc, r, sysColor(COLOR_BTNFACE));
    drawEdge3d(dc, r, pressed);
    int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    COLORREF c = sysColor(COLOR_BTNTEXT);
    // Four rows of 7, 5, 3 and 1 pixels form the arrow: row 0 runs from cx - 3 up to but not
    // including cx + 4.
    for (int i = 0; i < 4; ++i) drawLine(dc, cx - 3 + i, cy - 1 + i, cx + 4 - i, cy - 1 + i, c);
}

}  // namespace qwctl

namespace {

LRESULT CALLBACK treeViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        qwctl::fillSolid(dc, rc, qwctl::sysColor(COLOR_WINDOW));
        EndPaint(hwnd, &ps);
        return 0;
    }
    // WM_PAINT fills the whole client area, so erasing first would only add flicker.
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// A class already registered under the name is left as it is. CS_GLOBALCLASS makes the class
// available to windows created with another module's instance handle.
void registerOne(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, int extra = 0) {
    WNDCLASSA wc{};
    if (GetClassInfoA(nullptr, name, &wc)) return;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

}  // namespace

LRESULT CALLBACK qwDialogWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

void qw_register_control_classes() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call returns at once.
    done = true;
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR ibeam = LoadCursorA(nullptr, IDC_IBEAM);
    registerOne("Button", qwctl::buttonProc, CS_DBLCLKS | CS_PARENTDC, arrow);
    registerOne("Static", qwctl::staticProc, CS_DBLCLKS | CS_PARENTDC, arrow);
    registerOne("Edit", qwctl::editProc, CS_DBLCLKS | CS_PARENTDC, ibeam);
    registerOne("ListBox", qwctl::listBoxProc, CS_DBLCLKS | CS_PARENTDC, arrow);
    registerOne("ComboBox", qwctl::comboBoxProc, CS_DBLCLKS | CS_PARENTDC, arrow);
    registerOne("ComboLBox", qwctl::comboDropProc, CS_DBLCLKS | CS_SAVEBITS, arrow);
    registerOne(TRACKBAR_CLASSA, qwctl::trackbarProc, CS_DBLCLKS, arrow);
    registerOne(WC_TREEVIEWA, treeViewProc, CS_DBLCLKS, arrow);
    // DLGWINDOWEXTRA reserves the window bytes behind DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER,
    // which the dialog code reads and writes.
    registerOne("#32770", qwDialogWindowProc, CS_DBLCLKS | CS_SAVEBITS, arrow, DLGWINDOWEXTRA);
    registerOne("#32768", qwctl::menuPopupProc, CS_DBLCLKS | CS_SAVEBITS, arrow);
    qwctl::installMenuHooks();
    qwctl::installListHooks();
}

void WINAPI InitCommonControls(void) { qw_register_control_classes(); }

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    qw_register_control_classes();
    return TRUE;
}
