// EDIT: single and multi-line text entry over GBK bytes. Positions, selections and the
// text limit count bytes, as an ANSI edit control does on code page 936; a double-byte
// character is never split.
#include "ctl_internal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace qwctl {
namespace {

// Keeps one Edit record per window and turns window messages into changes of its text and
// selection. Typed, pasted and deleted text goes through replaceSel, which filters and limits it,
// saves one undo step and calls changed, which scrolls, repaints and notifies the parent. Caret
// moves go through setSel. Hit testing, painting and scrolling work on rows that layout builds on
// demand, so code that alters the text, font or width must clear layoutValid first. The two
// qw_user_ functions at the end let a host widget hand in edited text or a selection, and they use
// the same paths.
const int kMargin = 2;

// One displayed row: a whole hard line, or one piece of it when wrapping. The offsets are bytes
// into Edit::text and go stale as soon as the text changes.
struct Line {
    size_t start, len;  // len excludes the line break
};

struct Edit {
    std::string text;
    // The anchor is the fixed end of the selection and the caret the moving one, so either can be
    // the larger; selStart and selEnd put them in order. Equal values mean that nothing is
    // selected.
    size_t anchor = 0, caret = 0;
    // Applied in replaceSel alone: text set at creation or by WM_SETTEXT may be longer.
    size_t limit = 32767;
    HFONT font = nullptr;
    bool focused = false;
    bool modified = false;
    bool tracking = false;
    int pendingLead = -1;  // first byte of a double-byte character typed as two WM_CHARs
    // Multi-line edits with ES_AUTOHSCROLL use this offset too.
    int scrollX = 0;       // single-line: pixels scrolled to the left
    int firstLine = 0;     // multi-line: top visible line
    char password = 0;
    // The whole text before the last change. Undo swaps it with the current text, so a second undo
    // brings the change back.
    std::string undoText;
    bool canUndo = false;
    // After layout has run there is at least one row, even for empty text, and callers index the
    // rows relying on that.
    std::vector<Line> lines;
    bool layoutValid = false;
    std::unordered_map<unsigned, int> widths;  // per character, for the current font
    int lineHeight = 13;
};
// Records live from WM_NCCREATE to WM_NCDESTROY.
StateMap<Edit> g_edits;

// The style is read anew at each call, so a change made by EM_SETREADONLY takes effect at once.
bool multi(HWND hwnd) { return (styleOf(hwnd) & ES_MULTILINE) != 0; }
bool readOnly(HWND hwnd) { return (styleOf(hwnd) & ES_READONLY) != 0; }

size_t selStart(const Edit* e) { return std::min(e->anchor, e->caret); }
size_t selEnd(const Edit* e) { return std::max(e->anchor, e->caret); }

// Measures with the control's font; the DC is released by the caller.
struct Measure {
    HWND hwnd;
    HDC dc;
    HGDIOBJ old;
    Edit* e;
    // Building a Measure also refreshes lineHeight from the font in use, which row arithmetic
    // elsewhere depends on.
    Measure(HWND h, Edit* ed) : hwnd(h), dc(GetDC(h)), e(ed) {
        old = SelectObject(dc, e->font ? e->font : defaultFont());
        e->lineHeight = fontHeight(dc);
    }
    // The old font goes back in before the DC is released, so the control's font isn't left
    // selected in it.
    ~Measure() {
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
    // Looks the width up in the cache first. The key is the byte itself, or lead << 8 | trail for
    // a double-byte character. In password mode it is the mask character, so the real text doesn't
    // affect the width. A tab counts as eight spaces: if four spaces take 12 pixels, 4 * 12 / 4 *
    // 2 gives 24.
    int charWidth(const std::string& s, size_t i) {
        size_t n = charLen(s, i);
        unsigned key = n == 2 ? ((unsigned char)s[i] << 8 | (unsigned char)s[i + 1]) : (unsigned char)s[i];
        if (e->password) key = (unsigned char)e->password;
        auto it = e->widths.find(key);
        if (it != e->widths.end()) return it->second;
        int w;
        if (e->password) w = textWidth(dc, &e->password, 1);
        else if (s[i] == '\t') w = 4 * textWidth(dc, "    ", 4) / 4 * 2;
        else w = textWidth(dc, s.data() + i, int(n));
        e->widths[key] = w;
        return w;
    }
    // `from` must lie on a character boundary, because the walk advances by whole characters from
    // there.
    int width(const std::string& s, size_t from, size_t to) {
        int w = 0;
        for (size_t i = from; i < to && i < s.size(); i += charLen(s, i)) w += charWidth(s, i);
        return w;
    }
};

// The client area less the margins. The right edge is held at the left one, so a very narrow
// control gives width 0 and not a negative width.
RECT textRect(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    InflateRect(&rc, -kMargin, multi(hwnd) ? -1 : 0);
    if (rc.right < rc.left) rc.right = rc.left;
    return rc;
}

// Rebuilds the rows if they are stale. A single-line edit is one row over the whole text and needs
// no measuring; a multi-line one is split at line breaks and, without ES_AUTOHSCROLL, also at the
// control's width.
void layout(HWND hwnd, Edit* e) {
    if (e->layoutValid) return;
    e->lines.clear();
    const std::string& t = e->text;
    if (!multi(hwnd)) {
        e->lines.push_back({0, t.size()});
        e->layoutValid = true;
        return;
    }
    Measure m(hwnd, e);
    RECT tr = textRect(hwnd);
    int maxWidth = tr.right - tr.left;
    bool wrap = !(styleOf(hwnd) & ES_AUTOHSCROLL);
    size_t i = 0;
    while (true) {
        size_t start = i, lastSpace = std::string::npos;
        int w = 0;
        while (i < t.size() && t[i] != '\r' && t[i] != '\n') {
            int cw = m.charWidth(t, i);
            // The test i > start lets each row take at least one character, even one wider than
            // the control. Without it the row would stay empty and the outer loop would not end.
            if (wrap && w + cw > maxWidth && i > start) {
                // A single-byte character that overflows moves to the next row with its word,
                // while a double-byte one breaks where it stands. With 5-pixel characters and a
                // width of 22, "ab cd" overflows at 'd' (25), goes back to the space at 2 and
                // gives the rows "ab " and "cd".
                if (lastSpace != std::string::npos && (unsigned char)t[i] < 0x80) i = lastSpace + 1;
                break;
            }
            if (t[i] == ' ') lastSpace = i;
            w += cw;
            i += charLen(t, i);
        }
        e->lines.push_back({start, i - start});
        if (i >= t.size()) break;
        // CR LF counts as one break, and a lone CR or LF as one too. After a soft wrap neither
        // branch applies and the next row starts at i.
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') i += 2;
        else if (t[i] == '\r' || t[i] == '\n') ++i;
        // A break at the very end opens an empty last row for the caret: "a\r\n" gives {0, 1} and
        // {3, 0}.
        if (i >= t.size() && (t[i - 1] == '\n' || t[i - 1] == '\r')) {
            e->lines.push_back({i, 0});
            break;
        }
    }
    e->layoutValid = true;
}

// Searches from the last row back, so a position where two wrapped rows meet belongs to the lower
// one.
int lineOf(HWND hwnd, Edit* e, size_t pos) {
    layout(hwnd, e);
    for (size_t l = e->lines.size(); l-- > 0;)
        if (e->lines[l].start <= pos) return int(l);
    return 0;
}

// Counts whole rows only, but at least one, so that paging still moves in a control lower than one
// row.
int visibleLines(HWND hwnd, Edit* e) {
    RECT tr = textRect(hwnd);
    int n = (tr.bottom - tr.top) / std::max(1, e->lineHeight);
    return std::max(1, n);
}

// Moves the view just far enough vertically to show the caret's row. Horizontally it jumps by a
// third of the width, so that typing at the edge doesn't scroll at each character.
void scrollToCaret(HWND hwnd, Edit* e) {
    layout(hwnd, e);
    Measure m(hwnd, e);
    if (multi(hwnd)) {
        int line = lineOf(hwnd, e, e->caret);
        int vis = visibleLines(hwnd, e);
        if (line < e->firstLine) e->firstLine = line;
        if (line >= e->firstLine + vis) e->firstLine = line - vis + 1;
        if (styleOf(hwnd) & ES_AUTOHSCROLL) {
            const Line& ln = e->lines[size_t(line)];
            int x = m.width(e->text, ln.start, e->caret);
            RECT tr = textRect(hwnd);
            int w = tr.right - tr.left;
            if (x - e->scrollX > w) e->scrollX = x - w + w / 3;
            if (x < e->scrollX) e->scrollX = std::max(0, x - w / 3);
        }
    } else {
        int x = m.width(e->text, 0, e->caret);
        RECT tr = textRect(hwnd);
        int w = tr.right - tr.left;
        // The caret lands two thirds of the way across: with w = 90 and x = 100, scrollX becomes
        // 40 and the caret shows at 60.
        if (x - e->scrollX > w) e->scrollX = x - w + w / 3;
        if (x < e->scrollX) e->scrollX = std::max(0, x - w / 3);
        // After a deletion the text may end short of the right edge, so it is pulled back. With w
        // = 90, a text of 120 pixels and scrollX = 50, only 70 pixels are filled and scrollX
        // becomes 30.
        if (e->scrollX > 0 && m.width(e->text, 0, e->text.size()) - e->scrollX < w)
            e->scrollX = std::max(0, m.width(e->text, 0, e->text.size()) - w);
    }
}

// Call this after the text and caret have their new values, since it scrolls to the caret. The
// copy is stored by calling DefWindowProcA directly: sending WM_SETTEXT would come back to
// editProc and reset the caret and undo. The parent is told last, when the control's state is
// complete.
void changed(HWND hwnd, Edit* e, bool notify) {
    e->layoutValid = false;
    e->widths.clear();
    scrollToCaret(hwnd, e);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Keep the window core's copy of the text in step (drivers mirror it).
    DefWindowProcA(hwnd, WM_SETTEXT, 0, (LPARAM)e->text.c_str());
    if (notify) {
        notifyParent(hwnd, EN_UPDATE);
        notifyParent(hwnd, EN_CHANGE);
    }
}

// Clamps both ends to the text and moves them down to a character boundary, so callers may pass
// positions that are out of range. An unchanged selection returns early, without a repaint or a
// stateChanged call.
void setSel(HWND hwnd, Edit* e, size_t anchor, size_t caret) {
    anchor = floorBoundary(e->text, std::min(anchor, e->text.size()));
    caret = floorBoundary(e->text, std::min(caret, e->text.size()));
    if (anchor == e->anchor && caret == e->caret) return;
    e->anchor = anchor;
    e->caret = caret;
    scrollToCaret(hwnd, e);
    InvalidateRect(hwnd, nullptr, TRUE);
    stateChanged(hwnd);
}

// Applies the case styles and, for a single line, cuts at the first break: "ab\r\ncd" becomes
// "ab".
std::string filtered(HWND hwnd, const char* s, size_t len) {
    DWORD style = styleOf(hwnd);
    std::string out(s, len);
    for (size_t i = 0; i < out.size(); i += charLen(out, i)) {
        char& c = out[i];
        // The second byte of a GBK character can have the value of an ASCII letter, such as 0x61,
        // so changing its case would make a different character.
        if (charLen(out, i) == 2) continue;
        if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = char(c - 32);
        if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    if (!multi(hwnd)) {  // a single line holds no line breaks
        std::string one;
        for (size_t i = 0; i < out.size(); i += charLen(out, i)) {
            if (out[i] == '\r' || out[i] == '\n') break;
            one.append(out, i, charLen(out, i));
        }
        out = one;
    }
    return out;
}

// Replaces the selection with `ins`, within the text limit; returns false when nothing
// of it could be inserted.
bool replaceSel(HWND hwnd, Edit* e, const std::string& raw, bool fromUser, bool notify) {
    std::string ins = filtered(hwnd, raw.data(), raw.size());
    size_t s = selStart(e), en = selEnd(e);
    // Room is the limit less what remains once the selection is gone: limit 10, text 9 and 3
    // selected leave 6, so 4 bytes fit. The comparison comes first because the sizes are unsigned
    // and text over the limit would wrap round to a huge room.
    size_t room = e->limit > e->text.size() - (en - s) ? e->limit - (e->text.size() - (en - s)) : 0;
    size_t take = fitBytes(ins.data(), ins.size(), room);
    bool cut = take < ins.size();
    ins.resize(take);
    // Applies to input from the user, not to EM_REPLACESEL. Input that is too wide is refused
    // whole rather than trimmed, and deletions skip the test because nothing is inserted.
    if (fromUser && !multi(hwnd) && !(styleOf(hwnd) & ES_AUTOHSCROLL) && !ins.empty()) {
        // Without auto-scroll a single line only takes what fits in the control.
        Measure m(hwnd, e);
        std::string after = e->text.substr(0, s) + ins + e->text.substr(en);
        RECT tr = textRect(hwnd);
        if (m.width(after, 0, after.size()) > tr.right - tr.left) {
            notifyParent(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    if (cut) notifyParent(hwnd, EN_MAXTEXT);
    // An empty insert with a selection goes on: that is how Delete and Backspace remove text. With
    // neither, undo and the modified flag stay as they were.
    if (ins.empty() && s == en) return false;
    e->undoText = e->text;
    e->canUndo = true;
    e->text.replace(s, en - s, ins);
    // The caret must be placed before changed runs, because the old offsets may lie beyond the new
    // text.
    e->anchor = e->caret = s + ins.size();
    e->modified = true;
    changed(hwnd, e, notify);
    return true;
}

// Returns the boundary nearest to a client point. A point beyond the row's end gives the position
// before its line break, and a single-line edit ignores y.
size_t posFromPoint(HWND hwnd, Edit* e, int x, int y) {
    layout(hwnd, e);
    Measure m(hwnd, e);
    RECT tr = textRect(hwnd);
    int line = 0;
    if (multi(hwnd)) {
        line = e->firstLine + (y - tr.top) / std::max(1, e->lineHeight);
        line = std::clamp(line, 0, int(e->lines.size()) - 1);
    }
    const Line& ln = e->lines[size_t(line)];
    int target = x - tr.left + e->scrollX, acc = 0;
    size_t i = ln.start;
    while (i < ln.start + ln.len) {
        int cw = m.charWidth(e->text, i);
        // A character's left half gives the position before it and its right half the one after.
        // With 10-pixel characters, target 14 stops at the second character (10 + 5 >= 14), while
        // 16 passes it.
        if (acc + cw / 2 >= target) break;
        acc += cw;
        i += charLen(e->text, i);
    }
    return i;
}

void paint(HWND hwnd, Edit* e) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    bool grey = !enabled || readOnly(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, e->font ? e->font : defaultFont());
    SetTextColor(dc, enabled ? sysColor(COLOR_WINDOWTEXT) : sysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    HBRUSH bg = parentBrush(hwnd, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                            sysBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    FillRect(dc, &rc, bg);
    layout(hwnd, e);
    Measure m(hwnd, e);
    RECT tr = textRect(hwnd);
    int lh = std::max(1, e->lineHeight);
    size_t ss = selStart(e), se = selEnd(e);
    // Without focus the selection is hidden unless ES_NOHIDESEL is set.
    bool showSel = e->focused || (styleOf(hwnd) & ES_NOHIDESEL);
    int first = multi(hwnd) ? e->firstLine : 0;
    // A single line is centred vertically: height 23 with a 13-pixel row starts 5 pixels down.
    int y = multi(hwnd) ? tr.top : tr.top + (tr.bottom - tr.top - lh) / 2;
    IntersectClipRect(dc, tr.left, tr.top, tr.right, tr.bottom);
    for (int l = first; l < int(e->lines.size()) && y < tr.bottom; ++l, y += lh) {
        const Line& ln = e->lines[size_t(l)];
        std::string shown = e->password ? std::string(ln.len, e->password) : e->text.substr(ln.start, ln.len);
        int x = tr.left - e->scrollX;
        // Segments: before, inside and after the selection.
        size_t cuts[4] = {ln.start, std::clamp(ss, ln.start, ln.start + ln.len), std::clamp(se, ln.start, ln.start + ln.len),
                          ln.start + ln.len};
        // Clamping the selection to the row leaves some segments empty, and those are skipped. For
        // a row 10..20 and a selection 15..40 the cuts are 10, 15, 20, 20: one plain part, one
        // highlighted and nothing after.
        for (int seg = 0; seg < 3; ++seg) {
            size_t a = cuts[seg], b = cuts[seg + 1];
            if (b <= a) continue;
            int w = m.width(e->text, a, b);
            RECT r{x, y, x + w, y + lh};
            bool sel = seg == 1 && showSel;
            if (sel) {
                fillSolid(dc, r, sysColor(COLOR_HIGHLIGHT));
                SetTextColor(dc, sysColor(COLOR_HIGHLIGHTTEXT));
            }
            RECT dr{x, y, x + w + 1, y + lh};
            DrawTextA(dc, shown.data() + (a - ln.start), int(b - a), &dr,
                      DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
            if (sel) SetTextColor(dc, enabled ? sysColor(COLOR_WINDOWTEXT) : sysColor(COLOR_GRAYTEXT));
            x += w;
        }
        // The caret is drawn only with focus and no selection. Where two wrapped rows meet, its
        // position is both the end of one and the start of the next; the condition leaves it to
        // the lower row, in agreement with lineOf.
        if (e->focused && ss == se && e->caret >= ln.start && e->caret <= ln.start + ln.len &&
            (l + 1 >= int(e->lines.size()) || e->caret < e->lines[size_t(l) + 1].start || ln.len == 0 ||
             e->caret < ln.start + ln.len)) {
            int cx = tr.left - e->scrollX + m.width(e->text, ln.start, e->caret);
            drawLine(dc, cx, y, cx, y + lh, sysColor(COLOR_WINDOWTEXT));
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Scrolls the view and leaves the caret alone; positive goes down. The clamp keeps the last page
// full, so callers may pass oversized amounts.
void scrollLines(HWND hwnd, Edit* e, int delta) {
    if (!multi(hwnd)) return;
    layout(hwnd, e);
    int maxFirst = std::max(0, int(e->lines.size()) - visibleLines(hwnd, e));
    int f = std::clamp(e->firstLine + delta, 0, maxFirst);
    if (f != e->firstLine) {
        e->firstLine = f;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// Works out the new caret position in pos and hands it to setSel at the end, with the anchor kept
// while Shift is down. Keys not handled here, and Delete, return before that.
void onKey(HWND hwnd, Edit* e, WPARAM vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    size_t pos = e->caret;
    layout(hwnd, e);
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses the selection to its end on that side rather
        // than moving by a character.
        if (!shift && e->anchor != e->caret) pos = selStart(e);
        else if (pos > 0) pos = prevBoundary(e->text, pos);
        break;
    case VK_RIGHT:
        if (!shift && e->anchor != e->caret) pos = selEnd(e);
        else if (pos < e->text.size()) pos += charLen(e->text, pos);
        break;
    case VK_HOME: {
        const Line& ln = e->lines[size_t(lineOf(hwnd, e, pos))];
        pos = ln.start;
        break;
    }
    case VK_END: {
        const Line& ln = e->lines[size_t(lineOf(hwnd, e, pos))];
        pos = ln.start + ln.len;
        break;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!multi(hwnd)) {
            // In a single line Up and Down act as Left and Right, and the page keys leave the
            // caret where it is.
            if (vk == VK_UP) pos = pos > 0 ? prevBoundary(e->text, pos) : 0;
            if (vk == VK_DOWN && pos < e->text.size()) pos += charLen(e->text, pos);
            break;
        }
        int line = lineOf(hwnd, e, pos);
        int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : visibleLines(hwnd, e);
        int target = std::clamp(line + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step), 0, int(e->lines.size()) - 1);
        Measure m(hwnd, e);
        // The caret's pixel offset in its row is carried over to the target row, so it keeps its
        // column even where character widths differ.
        int x = m.width(e->text, e->lines[size_t(line)].start, pos);
        RECT tr = textRect(hwnd);
        int y = tr.top + (target - e->firstLine) * e->lineHeight + e->lineHeight / 2;
        pos = posFromPoint(hwnd, e, tr.left + x - e->scrollX, y);
        // A row outside the view is searched directly, by the same midpoint rule. Going through y
        // fails above the view because division truncates toward zero: one row up at height 13
        // gives (-13 + 6) / 13 = 0, which is the first visible row and not the one above it.
        if (target < e->firstLine || target >= e->firstLine + visibleLines(hwnd, e)) {
            const Line& ln = e->lines[size_t(target)];
            size_t p = ln.start;
            int acc = 0;
            while (p < ln.start + ln.len && acc + m.charWidth(e->text, p) / 2 < x) {
                acc += m.charWidth(e->text, p);
                p += charLen(e->text, p);
            }
            pos = p;
        }
        break;
    }
    case VK_DELETE:
        if (readOnly(hwnd)) return;
        if (e->anchor == e->caret) {
            if (e->caret >= e->text.size()) return;
            size_t n = charLen(e->text, e->caret);
            // CR LF is removed as one unit, so that no half of a line break stays behind.
            if (e->text.compare(e->caret, 2, "\r\n") == 0) n = 2;
            // With nothing selected, the next character is selected first and then removed as a
            // selection would be.
            e->anchor = e->caret + n;
        }
        replaceSel(hwnd, e, std::string(), true, true);
        return;
    default:
        return;
    }
    setSel(hwnd, e, shift ? e->anchor : pos, pos);
}

void onChar(HWND hwnd, Edit* e, unsigned char ch) {
    // A waiting lead byte is handled before any other test, because its second byte may look like
    // an ordinary ASCII character. The pair is used up even in a read-only edit.
    if (e->pendingLead >= 0) {
        std::string two{char(e->pendingLead), char(ch)};
        e->pendingLead = -1;
        if (!readOnly(hwnd)) replaceSel(hwnd, e, two, true, true);
        return;
    }
    if (isLead(ch)) {
        e->pendingLead = ch;
        return;
    }
    // Stands before the read-only test, since selecting doesn't change the text.
    if (ch == 0x01) {  // Ctrl+A
        setSel(hwnd, e, 0, e->text.size());
        return;
    }
    if (readOnly(hwnd)) return;
    DWORD style = styleOf(hwnd);
    if (ch == 0x08) {
        if (e->anchor == e->caret) {
            if (e->caret == 0) return;
            size_t p = prevBoundary(e->text, e->caret);
            // Backspace also takes CR LF as one: in "a\r\n" with the caret at 3, p is first 2,
            // then 1, and bytes 1..3 are removed.
            if (p > 0 && e->text.compare(p - 1, 2, "\r\n") == 0) --p;
            e->anchor = p;
        }
        replaceSel(hwnd, e, std::string(), true, true);
        return;
    }
    if (ch == '\r') {
        if (multi(hwnd)) replaceSel(hwnd, e, "\r\n", true, true);
        return;
    }
    if (ch == '\t') {
        if (multi(hwnd)) replaceSel(hwnd, e, "\t", true, true);
        return;
    }
    // Drops the control characters not handled above, which Ctrl with a letter produces.
    if (ch < 0x20 || ch == 0x7F) return;
    if ((style & ES_NUMBER) && (ch < '0' || ch > '9')) return;
    replaceSel(hwnd, e, std::string(1, char(ch)), true, true);
}

// The message carries screen coordinates, so they are compared with the window rectangle. Clicks
// between the arrows page up or down depending on the half of the window they fall in, not on
// where the thumb is.
void ncScrollClick(HWND hwnd, Edit* e, LPARAM lp) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int y = (SHORT)HIWORD(lp);
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    int mid = (wr.top + wr.bottom) / 2;
    if (y < wr.top + arrow) scrollLines(hwnd, e, -1);
    else if (y >= wr.bottom - arrow) scrollLines(hwnd, e, 1);
    else scrollLines(hwnd, e, y < mid ? -visibleLines(hwnd, e) : visibleLines(hwnd, e));
}

}  // namespace

LRESULT CALLBACK editProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Edit* e = g_edits.get(hwnd);
    // Messages can arrive before WM_NCCREATE has made the record and after WM_NCDESTROY has erased
    // it.
    if (!e && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        e = g_edits.create(hwnd);
        const CREATESTRUCTA* cs = (const CREATESTRUCTA*)lp;
        // The name may be a resource ordinal instead of a pointer, and then it must not be read as
        // a string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            e->text = filtered(hwnd, cs->lpszName, strlen(cs->lpszName));
            if (!(cs->style & ES_MULTILINE)) {
                std::string one;
                for (char c : e->text) {
                    if (c == '\r' || c == '\n') break;
                    one.push_back(c);
                }
                e->text = one;
            }
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_NCDESTROY:
        g_edits.erase(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_SIZE:
        e->layoutValid = false;
        return 0;
    case WM_PAINT:
        paint(hwnd, e);
        return 0;
    case WM_ERASEBKGND:
        // paint fills the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_SETFONT:
        // The control uses the font without owning it and doesn't delete it.
        e->font = (HFONT)wp;
        e->widths.clear();
        e->layoutValid = false;
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
        stateChanged(hwnd);
        return 0;
    case WM_GETFONT:
        return (LRESULT)e->font;
    // Starts afresh: selection, scrolling, undo and the modified flag are reset before changed
    // runs. The text limit isn't applied, and only a single-line edit notifies its parent.
    case WM_SETTEXT: {
        const char* s = (const char*)lp;
        e->text = s ? filtered(hwnd, s, strlen(s)) : std::string();
        e->anchor = e->caret = 0;
        e->scrollX = 0;
        e->firstLine = 0;
        e->modified = false;
        e->canUndo = false;
        e->pendingLead = -1;
        changed(hwnd, e, !multi(hwnd));
        return TRUE;
    }
    case WM_GETTEXT:
        return copyOut(e->text, (char*)lp, int(wp));
    case WM_GETTEXTLENGTH:
        return LRESULT(e->text.size());
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const MSG* m = (const MSG*)lp;
        // Claiming the Enter key keeps the dialog manager from pressing the default button with
        // it. lp is null when the query isn't about a particular message.
        if (m && multi(hwnd) && (styleOf(hwnd) & ES_WANTRETURN) && m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFOCUS:
        e->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focused = false;
        // A half-typed double-byte character is dropped, or it would join the first byte typed
        // after focus returns.
        e->pendingLead = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
        onChar(hwnd, e, (unsigned char)wp);
        return 0;
    case WM_KEYDOWN:
        // A key that comboEditKey takes doesn't reach onKey.
        if (comboEditKey(hwnd, wp)) return 0;
        onKey(hwnd, e, wp);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        size_t p = posFromPoint(hwnd, e, (SHORT)LOWORD(lp), (SHORT)HIWORD(lp));
        setSel(hwnd, e, (wp & MK_SHIFT) ? e->anchor : p, p);
        // Capture keeps the drag going outside the window. Coordinates can then be negative, hence
        // the signed casts.
        SetCapture(hwnd);
        e->tracking = true;
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        setSel(hwnd, e, 0, e->text.size());
        return 0;
    case WM_MOUSEMOVE:
        if (e->tracking) setSel(hwnd, e, e->anchor, posFromPoint(hwnd, e, (SHORT)LOWORD(lp), (SHORT)HIWORD(lp)));
        return 0;
    case WM_LBUTTONUP:
        if (e->tracking) {
            e->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        e->tracking = false;
        return 0;
    case WM_MOUSEWHEEL:
        scrollLines(hwnd, e, (SHORT)HIWORD(wp) > 0 ? -3 : 3);
        return 0;
    case WM_VSCROLL:
        switch (LOWORD(wp)) {
        case SB_LINEUP: scrollLines(hwnd, e, -1); break;
        case SB_LINEDOWN: scrollLines(hwnd, e, 1); break;
        case SB_PAGEUP: scrollLines(hwnd, e, -visibleLines(hwnd, e)); break;
        case SB_PAGEDOWN: scrollLines(hwnd, e, visibleLines(hwnd, e)); break;
        case SB_TOP: scrollLines(hwnd, e, -e->firstLine); break;
        case SB_BOTTOM: scrollLines(hwnd, e, 1 << 20); break;
        case SB_THUMBPOSITION:
        // The thumb position is an absolute row, turned here into a distance from the current one.
        case SB_THUMBTRACK: scrollLines(hwnd, e, int(HIWORD(wp)) - e->firstLine); break;
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wp == HTVSCROLL) {
            ncScrollClick(hwnd, e, lp);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);

    case EM_GETSEL: {
        DWORD s = DWORD(selStart(e)), en = DWORD(selEnd(e));
        if (wp) *(DWORD*)wp = s;
        if (lp) *(DWORD*)lp = en;
        // The packed result has 16 bits for each end, so larger positions give -1; the pointers
        // receive the full values.
        return (s > 0xFFFF || en > 0xFFFF) ? -1 : MAKELRESULT(s, en);
    }
    case EM_SETSEL: {
        long s = long(INT_PTR(wp)), en = long(lp);
        if (s == -1) {  // deselect, caret stays
            setSel(hwnd, e, e->caret, e->caret);
            return 0;
        }
        size_t len = e->text.size();
        // A negative end means the end of the text, so (0, -1) selects everything with the caret
        // last.
        size_t a = s < 0 ? len : std::min(size_t(s), len);
        size_t b = en < 0 ? len : std::min(size_t(en), len);
        setSel(hwnd, e, a, b);
        return 0;
    }
    case EM_REPLACESEL: {
        const char* s = (const char*)lp;
        std::string ins = s ? std::string(s) : std::string();
        std::string before = e->text;
        if (!replaceSel(hwnd, e, ins, false, true)) return 0;
        // With wp zero the change can't be undone, and the earlier undo step is lost too, because
        // replaceSel has overwritten it.
        if (!wp) e->canUndo = false;
        else e->undoText = before;
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit, which differs between single and multi-line edits.
        e->limit = wp ? size_t(wp) : (multi(hwnd) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
        stateChanged(hwnd);
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(e->limit);
    case EM_GETMODIFY:
        return e->modified;
    case EM_SETMODIFY:
        e->modified = wp != 0;
        return 0;
    case EM_CANUNDO:
        return e->canUndo;
    case EM_UNDO:
    case WM_UNDO: {
        if (!e->canUndo) return FALSE;
        std::swap(e->text, e->undoText);
        // The caret stays at its offset if the restored text is long enough, otherwise it moves to
        // the end.
        e->anchor = e->caret = floorBoundary(e->text, std::min(e->caret, e->text.size()));
        changed(hwnd, e, true);
        return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
        e->canUndo = false;
        return 0;
    case EM_SETREADONLY: {
        DWORD style = styleOf(hwnd);
        style = wp ? (style | ES_READONLY) : (style & ~DWORD(ES_READONLY));
        SetWindowLongA(hwnd, GWL_STYLE, LONG(style));
        InvalidateRect(hwnd, nullptr, TRUE);
        stateChanged(hwnd);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        if (!multi(hwnd)) {
            e->password = char(wp);
            // The layout stays valid, since a single line's one row doesn't depend on widths.
            e->widths.clear();
            InvalidateRect(hwnd, nullptr, TRUE);
            stateChanged(hwnd);
        }
        return 0;
    case EM_GETLINECOUNT:
        layout(hwnd, e);
        return LRESULT(e->lines.size());
    case EM_LINEINDEX: {
        layout(hwnd, e);
        int l = int(INT_PTR(wp)) == -1 ? lineOf(hwnd, e, e->caret) : int(INT_PTR(wp));
        if (l < 0 || l >= int(e->lines.size())) return -1;
        return LRESULT(e->lines[size_t(l)].start);
    }
    case EM_LINEFROMCHAR: {
        // wp is a byte position, and -1 stands for the start of the selection.
        size_t p = int(INT_PTR(wp)) == -1 ? selStart(e) : std::min(size_t(wp), e->text.size());
        return lineOf(hwnd, e, p);
    }
    case EM_LINELENGTH: {
        size_t p = int(INT_PTR(wp)) == -1 ? e->caret : std::min(size_t(wp), e->text.size());
        return LRESULT(e->lines.empty() ? 0 : e->lines[size_t(lineOf(hwnd, e, p))].len);
    }
    case EM_GETLINE: {
        layout(hwnd, e);
        int l = multi(hwnd) ? int(wp) : 0;
        char* buf = (char*)lp;
        if (!buf || l < 0 || l >= int(e->lines.size())) return 0;
        // The caller passes the buffer's capacity in its first WORD, which has to be read before
        // the copy overwrites it.
        size_t cap = *(WORD*)buf;
        const Line& ln = e->lines[size_t(l)];
        size_t n = fitBytes(e->text.data() + ln.start, ln.len, cap);
        memcpy(buf, e->text.data() + ln.start, n);  // not terminated, as documented
        return LRESULT(n);
    }
    case EM_GETFIRSTVISIBLELINE:
        return multi(hwnd) ? e->firstLine : 0;
    case EM_LINESCROLL:
        scrollLines(hwnd, e, int(lp));
        return TRUE;
    case EM_SCROLLCARET:
        scrollToCaret(hwnd, e);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_GETRECT:
        if (lp) *(RECT*)lp = textRect(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace qwctl

using namespace qwctl;

// Takes the full text as a host widget now has it and reduces it to one replacement, so case
// styles, limit, undo and notifications work as for typing. False means that there is no such
// edit, it is disabled, or text is null with a length. A refused change still returns true.
bool qw_user_edit_text(HWND hwnd, const char* text, size_t len, size_t caret) {
    Edit* e = g_edits.get(hwnd);
    if (!e || !IsWindowEnabled(hwnd) || (!text && len)) return false;
    // A reference, not a copy: once replaceSel has run it shows the new text, so the spans are
    // worked out before that.
    const std::string& old = e->text;
    std::string want(text ? text : "", len);
    // The changed span: common prefix and suffix, both cut at character boundaries of
    // either text, so the edit sees one replacement as if it had been typed.
    size_t pre = 0;
    // For old "abcd" and new "abXd" the prefix is 2 and the suffix 1, so bytes 2..3 are replaced
    // by "X".
    while (pre < old.size() && pre < want.size()) {
        size_t n = charLen(old, pre);
        if (n != charLen(want, pre) || old.compare(pre, n, want, pre, n) != 0) break;
        pre += n;
    }
    size_t suf = 0;
    // The suffix may not reach into the prefix: from "aa" to "aaa" the prefix takes 2, the suffix
    // 0, and one "a" is inserted at 2.
    while (suf < old.size() - pre && suf < want.size() - pre && old[old.size() - 1 - suf] == want[want.size() - 1 - suf])
        ++suf;
    // Bytes are compared singly, so two different characters with the same second byte match by
    // half. The suffix shrinks until it starts on a boundary in both texts.
    while (suf > 0 && (floorBoundary(old, old.size() - suf) != old.size() - suf ||
                       floorBoundary(want, want.size() - suf) != want.size() - suf))
        --suf;
    size_t oldEnd = old.size() - suf, wantEnd = want.size() - suf;
    e->pendingLead = -1;
    if (pre == oldEnd && pre == wantEnd) {
        setSel(hwnd, e, caret, caret);
        return true;
    }
    std::string ins = want.substr(pre, wantEnd - pre);
    if (styleOf(hwnd) & ES_NUMBER) {
        // Typed characters other than digits never reach a number edit.
        std::string digits;
        for (size_t i = 0; i < ins.size(); i += charLen(ins, i))
            if (charLen(ins, i) == 1 && ins[i] >= '0' && ins[i] <= '9') digits += ins[i];
        ins.swap(digits);
    }
    // When the digit filter leaves nothing and no old text was to be replaced, there is no edit to
    // make.
    if (readOnly(hwnd) || (ins.empty() && pre == oldEnd)) {
        stateChanged(hwnd);  // refused: the widget shows the text as it stays
        return true;
    }
    // Set directly rather than through setSel, which would scroll, repaint and report a selection
    // that exists only for the replacement.
    e->anchor = pre;
    e->caret = oldEnd;
    if (!replaceSel(hwnd, e, ins, true, true)) {
        e->anchor = e->caret = pre;  // refused: nothing stays selected behind the person's back
        stateChanged(hwnd);
        return true;
    }
    // Where the person put the caret, when the edit took the text as it was given.
    if (e->text == want) setSel(hwnd, e, caret, caret);
    return true;
}

// Positions may be out of range, since setSel clamps them; false means that the window has no edit
// record.
bool qw_user_edit_select(HWND hwnd, size_t anchor, size_t caret) {
    Edit* e = g_edits.get(hwnd);
    if (!e) return false;
    setSel(hwnd, e, anchor, caret);
    return true;
}
