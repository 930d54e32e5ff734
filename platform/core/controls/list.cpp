// LISTBOX, COMBOBOX and the drop-down list of a combo box.
#include "ctl_internal.h"

#include "qw_seams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qwctl {
namespace {

// Implements the window procedures of list boxes, combo boxes and the combo's pop-up list, plus
// hooks that let outside code select items as a user would. List box and combo state is kept per
// window, created at WM_NCCREATE and removed at WM_NCDESTROY, and both kinds embed the same List,
// which shares storage, search and painting. The pop-up has no state of its own: g_dropOwner leads
// from it to its combo. User input goes through userSelect or selectItem, which record the
// selection, repaint and notify the parent; changes made by program messages send no selection
// notification.
struct Item {
    std::string text;
    LPARAM data = 0;
};

// The item list shared by list boxes and combo boxes.
struct List {
    std::vector<Item> items;
    // Index of the selected item, or -1 for none. Insertions and deletions adjust it so that it
    // stays with the same item.
    int sel = -1;
    // Index of the first item drawn; mouse positions are converted to items relative to it.
    int top = 0;
    int itemHeight = 0;  // 0: from the font
    bool sorted = false;

    int count() const { return int(items.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }

    // In a sorted list the new item goes after those that compare equal: adding a second "pear" to
    // "apple", "pear", "plum" gives index 2. Callers must use the returned index, since it need
    // not be the last one.
    int add(const std::string& s) {
        int at = count();
        if (sorted) {
            at = int(std::upper_bound(items.begin(), items.end(), s,
                                      [](const std::string& v, const Item& it) { return sortCompare(v, it.text) < 0; }) -
                     items.begin());
        }
        return insert(at, s);
    }
    // Position -1 appends, and any other position outside 0..count is refused. The sort order is
    // not consulted here, so inserting at a position can leave a sorted list out of order.
    int insert(int at, const std::string& s) {
        if (at == -1) at = count();
        if (at < 0 || at > count()) return LB_ERR;
        items.insert(items.begin() + at, Item{s, 0});
        // An item placed at or before the selected one pushes it down by one. With no selection,
        // sel is -1 and never reaches at, which is at least 0 here.
        if (sel >= at) ++sel;
        return at;
    }
    // Returns the number of items left. Deleting the selected item clears the selection instead of
    // passing it to a neighbour.
    int erase(int at) {
        if (!valid(at)) return LB_ERR;
        items.erase(items.begin() + at);
        if (sel == at) sel = -1;
        else if (sel > at) --sel;
        // Keeps top on an existing item when the tail of the list goes away, or at 0 once the list
        // is empty.
        if (top >= count()) top = std::max(0, count() - 1);
        return count();
    }
    // Prefix (or exact) search, case-insensitive, from the item after `start`, wrapping.
    int find(int start, const std::string& s, bool exact) const {
        int n = count();
        if (n == 0) return LB_ERR;
        // A start outside the list means a search from the first item. It also keeps the modulo
        // below from working on a negative number.
        if (start < -1 || start >= n) start = -1;
        for (int k = 1; k <= n; ++k) {
            // With 5 items and start 3 the order is 4, 0, 1, 2, 3: the start item is tried last,
            // so it can still be found when it is the only match.
            int i = (start + k) % n;
            if (exact ? equalsNoCase(items[size_t(i)].text, s) : startsWithNoCase(items[size_t(i)].text, s)) return i;
        }
        return LB_ERR;
    }
};

int itemHeightFor(HWND hwnd, HFONT font, List* l) {
    // A height set by the program wins over the font. Otherwise the font is measured on each call,
    // so a new font takes effect without any cached value to reset.
    if (l->itemHeight > 0) return l->itemHeight;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font ? font : defaultFont());
    int h = fontHeight(dc);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // Callers divide by this height, so it must never be 0.
    return std::max(1, h);
}

// Draws items from l->top into area; `highlight` is drawn selected.
void paintItems(HDC dc, HFONT font, const List* l, const RECT& area, int itemH, int highlight, bool focusRect,
                bool enabled) {
    HGDIOBJ old = SelectObject(dc, font ? font : defaultFont());
    SetBkMode(dc, TRANSPARENT);
    int y = area.top;
    // Stops at the first row that starts below the area; a row that is only partly visible at the
    // bottom is still drawn.
    for (int i = l->top; i < l->count() && y < area.bottom; ++i, y += itemH) {
        RECT r{area.left, y, area.right, y + itemH};
        // A highlight of -1 matches no row, because i starts at top, which is not negative.
        bool sel = i == highlight;
        if (sel) fillSolid(dc, r, sysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, !enabled ? sysColor(COLOR_GRAYTEXT) : sel ? sysColor(COLOR_HIGHLIGHTTEXT) : sysColor(COLOR_WINDOWTEXT));
        RECT tr = r;
        tr.left += 2;
        const std::string& t = l->items[size_t(i)].text;
        // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next
        // letter.
        DrawTextA(dc, t.data(), int(t.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (sel && focusRect) drawFrame(dc, r, sysColor(COLOR_HIGHLIGHTTEXT));
    }
    SelectObject(dc, old);
}

// ---- LISTBOX ----

struct ListBox {
    List list;
    HFONT font = nullptr;
    bool focused = false;
    // True from a left button press until its release or the loss of the capture; mouse moves
    // select items only during that time.
    bool tracking = false;
};
StateMap<ListBox> g_lists;

int visibleCount(HWND hwnd, ListBox* b) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Counts whole rows only: 100 pixels with 16-pixel rows give 6. The minimum of 1 keeps paging
    // and scrolling moving in a very low window.
    return std::max(1, int(rc.bottom - rc.top) / itemHeightFor(hwnd, b->font, &b->list));
}

// Scrolls by the least amount that shows item i. With 6 visible rows and top 0, item 9 gives top
// 4, so it becomes the last row. It does not repaint; the callers invalidate the window
// afterwards.
void ensureVisible(HWND hwnd, ListBox* b, int i) {
    if (i < 0) return;
    int vis = visibleCount(hwnd, b);
    if (i < b->list.top) b->list.top = i;
    else if (i >= b->list.top + vis) b->list.top = i - vis + 1;
}

void setTop(HWND hwnd, ListBox* b, int top) {
    // The last page stays full: 20 items with 6 visible rows allow a top of at most 14. Callers
    // may therefore pass values outside the range, as SB_BOTTOM does with the item count.
    int maxTop = std::max(0, b->list.count() - visibleCount(hwnd, b));
    top = std::clamp(top, 0, maxTop);
    if (top != b->list.top) {
        b->list.top = top;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// A selection made by the user: notify only when it changed and LBS_NOTIFY is set.
void userSelect(HWND hwnd, ListBox* b, int i) {
    if (styleOf(hwnd) & LBS_NOSEL) return;
    // Selecting the same item again does nothing, so dragging within one row does not flood the
    // parent with notifications.
    if (!b->list.valid(i) || i == b->list.sel) return;
    b->list.sel = i;
    ensureVisible(hwnd, b, i);
    InvalidateRect(hwnd, nullptr, TRUE);
    stateChanged(hwnd);
    // The notification comes last, because the parent's handler may change the list or destroy the
    // window; b is not used after it.
    if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_SELCHANGE);
}

int indexAt(HWND hwnd, ListBox* b, LPARAM lp) {
    int y = (SHORT)HIWORD(lp);
    // During a drag the captured mouse can be above the window. Without this test, -5 / 16 would
    // round to 0 and hit the top row.
    if (y < 0) return -1;
    int i = b->list.top + y / itemHeightFor(hwnd, b->font, &b->list);
    // Positions below the window still map to items if the list goes on there, so dragging
    // downwards selects them and scrolls. Past the last item the result is -1.
    return b->list.valid(i) ? i : -1;
}

void paintListBox(HWND hwnd, ListBox* b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = parentBrush(hwnd, dc, WM_CTLCOLORLISTBOX, sysBrush(COLOR_WINDOW));
    FillRect(dc, &rc, bg);
    paintItems(dc, b->font, &b->list, rc, itemHeightFor(hwnd, b->font, &b->list), b->list.sel, b->focused,
               IsWindowEnabled(hwnd) != 0);
    EndPaint(hwnd, &ps);
}

std::string argText(LPARAM lp) { return lp ? std::string((const char*)lp) : std::string(); }

}  // namespace

namespace {

LRESULT listBoxMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace

// Runs the message first and then reports the changed state, so an observer sees the result. Only
// program messages are listed; a selection by the user is reported in userSelect.
LRESULT CALLBACK listBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = listBoxMessage(hwnd, msg, wp, lp);
    switch (msg) {
    case LB_ADDSTRING: case LB_INSERTSTRING: case LB_DELETESTRING: case LB_RESETCONTENT: case LB_SETCURSEL:
    case LB_SELECTSTRING: case LB_SETTOPINDEX: case LB_SETITEMHEIGHT: case WM_SETFONT:
        stateChanged(hwnd);
        break;
    }
    return r;
}

namespace {

LRESULT listBoxMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        ListBox* created = g_lists.create(hwnd);
        const CREATESTRUCTA* cs = (const CREATESTRUCTA*)lp;
        created->list.sorted = cs && (cs->style & LBS_SORT);
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    ListBox* b = g_lists.get(hwnd);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state and get default
    // handling.
    if (!b) return DefWindowProcA(hwnd, msg, wp, lp);
    List& l = b->list;
    switch (msg) {
    case WM_NCDESTROY:
        // The state ends here, so neither b nor l may be used after this call.
        g_lists.erase(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_PAINT:
        paintListBox(hwnd, b);
        return 0;
    case WM_ERASEBKGND:
        // Claims that the background is erased. WM_PAINT fills the whole client area itself, and
        // erasing first would only add flicker.
        return 1;
    case WM_SETFONT:
        b->font = (HFONT)wp;
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)b->font;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Without these flags a dialog would take the arrow keys to move between its controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        b->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, b->focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        // The capture keeps the moves and the release coming here even when the pointer leaves the
        // window.
        SetCapture(hwnd);
        b->tracking = true;
        userSelect(hwnd, b, indexAt(hwnd, b, lp));
        return 0;
    }
    case WM_MOUSEMOVE:
        if (b->tracking) {
            int i = indexAt(hwnd, b, lp);
            if (i >= 0) userSelect(hwnd, b, i);
        }
        return 0;
    case WM_LBUTTONUP:
        if (b->tracking) {
            // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED to this
            // window at once.
            b->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        b->tracking = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        // The selection was already made by the first press of the pair, so only the double click
        // is reported here, and not for the empty space below the items.
        if (indexAt(hwnd, b, lp) >= 0 && (styleOf(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, LBN_DBLCLK);
        return 0;
    case WM_MOUSEWHEEL:
        // Only the sign of the wheel movement counts: each message scrolls three rows, whatever
        // its size.
        setTop(hwnd, b, l.top + ((SHORT)HIWORD(wp) > 0 ? -3 : 3));
        return 0;
    case WM_VSCROLL: {
        int vis = visibleCount(hwnd, b);
        switch (LOWORD(wp)) {
        case SB_LINEUP: setTop(hwnd, b, l.top - 1); break;
        case SB_LINEDOWN: setTop(hwnd, b, l.top + 1); break;
        case SB_PAGEUP: setTop(hwnd, b, l.top - vis); break;
        case SB_PAGEDOWN: setTop(hwnd, b, l.top + vis); break;
        case SB_TOP: setTop(hwnd, b, 0); break;
        case SB_BOTTOM: setTop(hwnd, b, l.count()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: setTop(hwnd, b, HIWORD(wp)); break;
        }
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        if (wp == HTVSCROLL) {
            RECT wr;
            GetWindowRect(hwnd, &wr);
            int y = (SHORT)HIWORD(lp), arrow = GetSystemMetrics(SM_CYVSCROLL);
            // Clicks on the scroll bar are handled here in screen coordinates. For a window from
            // 100 to 300 with 16-pixel arrows, y = 110 goes up a row, y = 290 goes down a row, and
            // between the arrows each half of the bar scrolls one page.
            if (y < wr.top + arrow) setTop(hwnd, b, l.top - 1);
            else if (y >= wr.bottom - arrow) setTop(hwnd, b, l.top + 1);
            else setTop(hwnd, b, l.top + (y < (wr.top + wr.bottom) / 2 ? -1 : 1) * visibleCount(hwnd, b));
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_KEYDOWN: {
        // With no selection, any arrow or page key starts at the first item. Otherwise i may leave
        // the range here, for example 2 - 6 = -4 for a page up, and is clamped below.
        int i = l.sel, vis = visibleCount(hwnd, b);
        switch (wp) {
        case VK_UP: i = i < 0 ? 0 : i - 1; break;
        case VK_DOWN: i = i < 0 ? 0 : i + 1; break;
        case VK_PRIOR: i = i < 0 ? 0 : i - vis; break;
        case VK_NEXT: i = i < 0 ? 0 : i + vis; break;
        case VK_HOME: i = 0; break;
        case VK_END: i = l.count() - 1; break;
        default: return 0;
        }
        // An empty list must be left out: std::clamp is undefined when its upper bound, here -1,
        // is below the lower one.
        if (l.count()) userSelect(hwnd, b, std::clamp(i, 0, l.count() - 1));
        return 0;
    }

    case LB_ADDSTRING: {
        int i = l.add(argText(lp));
        InvalidateRect(hwnd, nullptr, TRUE);
        return i;
    }
    case LB_INSERTSTRING: {
        int i = l.insert(int(INT_PTR(wp)), argText(lp));
        InvalidateRect(hwnd, nullptr, TRUE);
        return i;
    }
    case LB_DELETESTRING: {
        int r = l.erase(int(INT_PTR(wp)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case LB_RESETCONTENT:
        l.items.clear();
        l.sel = -1;
        l.top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return l.count();
    case LB_GETCURSEL:
        return l.sel;
    case LB_SETCURSEL: {
        int i = int(INT_PTR(wp));
        if (i == -1) {
            l.sel = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
            // Clearing the selection returns LB_ERR even though it worked, as the Win32 message is
            // defined.
            return LB_ERR;
        }
        if (!l.valid(i) || (styleOf(hwnd) & LBS_NOSEL)) return LB_ERR;
        l.sel = i;
        ensureVisible(hwnd, b, i);
        InvalidateRect(hwnd, nullptr, TRUE);
        return i;
    }
    case LB_GETSEL: {
        int i = int(INT_PTR(wp));
        if (!l.valid(i)) return LB_ERR;
        return i == l.sel ? 1 : 0;
    }
    case LB_SETSEL:
        return LB_ERR;  // single-selection list boxes only
    case LB_GETTEXT: {
        int i = int(INT_PTR(wp));
        if (!l.valid(i) || !lp) return LB_ERR;
        const std::string& t = l.items[size_t(i)].text;
        memcpy((char*)lp, t.c_str(), t.size() + 1);  // the caller sizes the buffer with LB_GETTEXTLEN
        return LRESULT(t.size());
    }
    case LB_GETTEXTLEN: {
        int i = int(INT_PTR(wp));
        return l.valid(i) ? LRESULT(l.items[size_t(i)].text.size()) : LB_ERR;
    }
    case LB_FINDSTRING:
        return l.find(int(INT_PTR(wp)), argText(lp), false);
    case LB_FINDSTRINGEXACT:
        return l.find(int(INT_PTR(wp)), argText(lp), true);
    case LB_SELECTSTRING: {
        int i = l.find(int(INT_PTR(wp)), argText(lp), false);
        if (i < 0) return LB_ERR;
        // Set directly rather than through userSelect, since a selection by the program must not
        // send LBN_SELCHANGE.
        l.sel = i;
        ensureVisible(hwnd, b, i);
        InvalidateRect(hwnd, nullptr, TRUE);
        return i;
    }
    case LB_GETITEMDATA: {
        int i = int(INT_PTR(wp));
        return l.valid(i) ? l.items[size_t(i)].data : LB_ERR;
    }
    case LB_SETITEMDATA: {
        int i = int(INT_PTR(wp));
        if (!l.valid(i)) return LB_ERR;
        l.items[size_t(i)].data = lp;
        return TRUE;
    }
    case LB_GETTOPINDEX:
        return l.top;
    case LB_SETTOPINDEX:
        // An empty list accepts any position that is not negative, and setTop then clamps it to 0.
        // With 20 items and 6 visible, asking for 18 is accepted but gives 14.
        if (int(INT_PTR(wp)) < 0 || (l.count() && int(wp) >= l.count())) return LB_ERR;
        setTop(hwnd, b, int(wp));
        return 0;
    case LB_GETITEMHEIGHT:
        return itemHeightFor(hwnd, b->font, &l);
    case LB_SETITEMHEIGHT:
        if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return LB_ERR;
        l.itemHeight = LOWORD(lp);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETITEMRECT: {
        int i = int(INT_PTR(wp));
        if (!l.valid(i) || !lp) return LB_ERR;
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The rectangle is relative to the scroll position, so items above the top get negative
        // coordinates: item 1 with top 3 and height 16 runs from -32 to -16.
        int h = itemHeightFor(hwnd, b->font, &l);
        RECT* out = (RECT*)lp;
        *out = RECT{rc.left, (i - l.top) * h, rc.right, (i - l.top + 1) * h};
        return 1;
    }
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace

// ---- COMBOBOX ----

namespace {

// Passed as the edit's child id; WM_COMMAND recognises the edit by its window handle, not by this
// number.
const int kEditId = 1001;

struct Combo {
    List list;
    HFONT font = nullptr;
    // Null for CBS_DROPDOWNLIST, where the combo paints the field itself. Much of the code tests
    // this pointer to tell the two kinds apart.
    HWND edit = nullptr;
    // The pop-up window, null while the list is closed; this is also what CB_GETDROPPEDSTATE
    // reports.
    HWND drop = nullptr;
    int droppedHeight = 0;  // the height the program asked for: field and list together
    int fieldHeight = 0;
    // The row highlighted in the open pop-up. It becomes the selection only when the button is
    // released on a row.
    int hover = -1;
    bool focused = false;
    bool silent = false;  // the combo changes its own edit text: no edit notifications
    bool buttonDown = false;
};
StateMap<Combo> g_combos;
// An entry exists only while the pop-up is open. Without one, comboDropProc falls back to default
// handling, which also covers messages sent during creation and destruction.
std::map<HWND, HWND> g_dropOwner;  // drop-down window -> combo

// The three kinds are values of a two-bit field, not separate flags, so the result must be
// compared with == and not tested with &.
DWORD comboType(HWND hwnd) { return styleOf(hwnd) & 3; }

int fieldHeightFor(HWND hwnd, Combo* c) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, c->font ? c->font : defaultFont());
    // The 8 extra pixels leave room for the frame: a 16-pixel font gives a field of 24, in which
    // the edit is 18 high and starts at 3.
    int h = fontHeight(dc) + 8;
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return h;
}

// Depends on fieldHeight, so layoutCombo must have run first. With a client width of 150 and a
// 17-pixel scroll bar the button spans 131 to 148.
RECT buttonRect(HWND hwnd, Combo* c) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{rc.right - 2 - w, 2, rc.right - 2, c->fieldHeight - 2};
}

void layoutCombo(HWND hwnd, Combo* c) {
    c->fieldHeight = fieldHeightFor(hwnd, c);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // A closed combo is only as high as its field, whatever height was asked for; that height
    // stays in droppedHeight. A simple combo keeps its full height, since its list is always
    // visible inside it.
    if (comboType(hwnd) != CBS_SIMPLE && wr.bottom - wr.top != c->fieldHeight)
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, c->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (c->edit) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The edit ends before the drop button, or near the right border when there is none.
        int right = comboType(hwnd) == CBS_SIMPLE ? rc.right - 3 : buttonRect(hwnd, c).left - 1;
        MoveWindow(c->edit, 3, 3, std::max(1, right - 3), c->fieldHeight - 6, TRUE);
    }
}

std::string itemText(Combo* c, int i) { return c->list.valid(i) ? c->list.items[size_t(i)].text : std::string(); }

void setEditText(Combo* c, const std::string& s) {
    if (!c->edit) return;
    // SetWindowTextA makes the edit send its notifications before it returns. Without the flag,
    // EN_CHANGE would be taken for typing and would clear the selection that is just being shown.
    c->silent = true;
    SetWindowTextA(c->edit, s.c_str());
    c->silent = false;
}

// Selection by the program or the user; the edit field shows the selected item.
void selectItem(HWND hwnd, Combo* c, int i, bool fromUser) {
    // An index outside the list clears the selection, and the edit field is then emptied too.
    c->list.sel = c->list.valid(i) ? i : -1;
    if (c->edit) {
        setEditText(c, itemText(c, c->list.sel));
        // The whole text is marked only while the user is in the field, so that the next typed
        // letter replaces it.
        if (GetFocus() == c->edit) SendMessageA(c->edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    if (c->drop) InvalidateRect(c->drop, nullptr, TRUE);
    stateChanged(hwnd);
    // Sent last, so a handler that asks for the selection or the text gets the new values.
    if (fromUser) notifyParent(hwnd, CBN_SELCHANGE);
}

int dropItemHeight(HWND hwnd, Combo* c) { return itemHeightFor(hwnd, c->font, &c->list); }

void closeDrop(HWND hwnd, Combo* c, bool ok) {
    if (!c->drop) return;
    HWND d = c->drop;
    // The pop-up is unlinked before the capture is released and the window destroyed. Both steps
    // send messages to it, and a WM_CAPTURECHANGED that still found the combo would close the list
    // a second time as cancelled.
    c->drop = nullptr;
    g_dropOwner.erase(d);
    if (GetCapture() == d) ReleaseCapture();
    DestroyWindow(d);
    // The parent first learns whether the choice was accepted or cancelled, then that the list has
    // closed.
    notifyParent(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    notifyParent(hwnd, CBN_CLOSEUP);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void openDrop(HWND hwnd, Combo* c) {
    if (c->drop || comboType(hwnd) == CBS_SIMPLE) return;
    // Sent before the items are counted, so a program may fill the list in its handler and still
    // get the right size.
    notifyParent(hwnd, CBN_DROPDOWN);
    if (c->edit && c->list.sel < 0) {  // the list starts at the item the typed text begins
        char buf[1024];
        GetWindowTextA(c->edit, buf, sizeof buf);
        if (buf[0]) c->list.sel = c->list.find(-1, buf, false);
    }
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int ih = dropItemHeight(hwnd, c);
    // The asked height covers field and list. With 120 asked, a field of 24 and rows of 16, the
    // list has room for 96 pixels, so 6 rows; with the border it is 98 high. Fewer items make it
    // shorter, but at least one row remains.
    int room = std::max(ih, c->droppedHeight - c->fieldHeight);
    int n = std::max(1, std::min(c->list.count(), room / ih));
    int h = n * ih + 2;
    RECT desk{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int y = wr.bottom;
    // If the list does not fit below the field it opens above it. If it does not fit there either,
    // it stays below and is cut at the screen edge, keeping at least one row.
    if (y + h > desk.bottom) {
        if (wr.top - h >= desk.top) y = wr.top - h;
        else h = std::max(ih + 2, int(desk.bottom - y));
    }
    c->list.top = 0;
    // Scrolls so that the selected item is the last visible row: item 9 with 6 rows gives top 4.
    if (c->list.sel >= 0 && c->list.sel >= (h - 2) / ih) c->list.top = c->list.sel - (h - 2) / ih + 1;
    c->hover = c->list.sel;
    HWND d = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ComboLBox", "", WS_POPUP | WS_BORDER, wr.left, y,
                             wr.right - wr.left, h, hwnd, nullptr, nullptr, nullptr);
    if (!d) return;
    c->drop = d;
    g_dropOwner[d] = hwnd;
    // Shown without activation, so the keyboard focus stays with the combo and its keys keep
    // working.
    ShowWindow(d, SW_SHOWNA);
    // With the capture, the pop-up also gets presses outside itself, which is how it knows when to
    // close.
    SetCapture(d);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void paintCombo(HWND hwnd, Combo* c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    HBRUSH face = parentBrush(hwnd, dc, WM_CTLCOLOREDIT, sysBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    RECT field{rc.left, rc.top, rc.right, rc.top + c->fieldHeight};
    FillRect(dc, &field, face);
    drawEdge3d(dc, field, true);
    if (comboType(hwnd) != CBS_SIMPLE) drawDropButton(dc, buttonRect(hwnd, c), c->buttonDown);
    if (comboType(hwnd) == CBS_DROPDOWNLIST) {
        RECT tr{3, 3, buttonRect(hwnd, c).left - 1, c->fieldHeight - 3};
        HGDIOBJ old = SelectObject(dc, c->font ? c->font : defaultFont());
        SetBkMode(dc, TRANSPARENT);
        // While the list is open the highlight belongs to the pop-up's row, so the field is drawn
        // plain.
        bool hi = c->focused && !c->drop;
        if (hi) fillSolid(dc, tr, sysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, !enabled ? sysColor(COLOR_GRAYTEXT) : hi ? sysColor(COLOR_HIGHLIGHTTEXT) : sysColor(COLOR_WINDOWTEXT));
        std::string t = itemText(c, c->list.sel);
        RECT ttr = tr;
        ttr.left += 1;
        DrawTextA(dc, t.data(), int(t.size()), &ttr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    if (comboType(hwnd) == CBS_SIMPLE) {
        // A simple combo has no pop-up; its list is painted in the rest of the same window, and
        // WM_LBUTTONDOWN relies on this layout.
        RECT lr{rc.left, rc.top + c->fieldHeight, rc.right, rc.bottom};
        fillSolid(dc, lr, sysColor(COLOR_WINDOW));
        drawEdge3d(dc, lr, true);
        RECT inner = lr;
        InflateRect(&inner, -2, -2);
        paintItems(dc, c->font, &c->list, inner, dropItemHeight(hwnd, c), c->list.sel, false, enabled);
    }
    EndPaint(hwnd, &ps);
}

// Moves the selection by key or wheel and stops at the ends without wrapping. The parent is
// notified only when the item really changes.
void keyMove(HWND hwnd, Combo* c, WPARAM vk) {
    int i = c->list.sel, n = c->list.count();
    if (!n) return;
    switch (vk) {
    case VK_UP: i = i < 0 ? 0 : std::max(0, i - 1); break;
    case VK_DOWN: i = i < 0 ? 0 : std::min(n - 1, i + 1); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = n - 1; break;
    default: return;
    }
    if (i != c->list.sel) selectItem(hwnd, c, i, true);
}

// Returns true when the key was used. F4 opens or closes the list, Return accepts and Escape
// cancels, but the last two only while it is open, so that otherwise they remain available to the
// dialog.
bool comboKey(HWND hwnd, Combo* c, WPARAM vk) {
    if (vk == VK_F4) {
        if (c->drop) closeDrop(hwnd, c, true);
        else openDrop(hwnd, c);
        return true;
    }
    if (c->drop && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        closeDrop(hwnd, c, vk == VK_RETURN);
        return true;
    }
    // Home and End belong to the edit field when there is one, where they move the caret.
    if (vk == VK_UP || vk == VK_DOWN || (!c->edit && (vk == VK_HOME || vk == VK_END))) {
        keyMove(hwnd, c, vk);
        return true;
    }
    return false;
}

}  // namespace

// The edit field of a combo box hands navigation keys to the combo.
bool comboEditKey(HWND edit, WPARAM vk) {
    HWND parent = GetParent(edit);
    Combo* c = parent ? g_combos.get(parent) : nullptr;
    // The parent must be a combo and this window its own edit field; any other edit control keeps
    // its keys.
    if (!c || c->edit != edit) return false;
    return comboKey(parent, c, vk);
}

namespace {

LRESULT comboMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace

// As for list boxes, the change is reported after the message has been handled. Typing and opening
// or closing the list are not in these cases.
LRESULT CALLBACK comboBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = comboMessage(hwnd, msg, wp, lp);
    switch (msg) {
    case CB_ADDSTRING: case CB_INSERTSTRING: case CB_DELETESTRING: case CB_RESETCONTENT: case CB_SETCURSEL:
    case CB_SELECTSTRING: case WM_SETTEXT: case WM_SETFONT:
        stateChanged(hwnd);
        break;
    }
    return r;
}

namespace {

LRESULT comboMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Combo* c = g_combos.get(hwnd);
    if (!c && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        c = g_combos.create(hwnd);
        const CREATESTRUCTA* cs = (const CREATESTRUCTA*)lp;
        c->list.sorted = cs && (cs->style & CBS_SORT);
        // Stored now because layoutCombo later shrinks the window to the field, and the requested
        // height could not be recovered from it.
        c->droppedHeight = cs ? cs->cy : 0;
        // Scroll bar styles belong to the drop-down list, not to the closed box.
        if (cs && (cs->style & (WS_VSCROLL | WS_HSCROLL)))
            SetWindowLongA(hwnd, GWL_STYLE, (LONG)(cs->style & ~(DWORD)(WS_VSCROLL | WS_HSCROLL)));
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_CREATE: {
        DWORD style = styleOf(hwnd);
        if ((style & 3) != CBS_DROPDOWNLIST) {
            DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
                       ((style & CBS_UPPERCASE) ? ES_UPPERCASE : 0) | ((style & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
            // Position and size are placeholders; layoutCombo below sets the real ones.
            c->edit = CreateWindowExA(0, "Edit", "", es, 0, 0, 10, 10, hwnd, (HMENU)(INT_PTR)kEditId, nullptr, nullptr);
        }
        layoutCombo(hwnd, c);
        return 0;
    }
    case WM_NCDESTROY:
        // The pop-up is removed here before the combo's state goes. Its map entry is erased first,
        // so that its last messages do not reach a combo that is being destroyed.
        if (c->drop) {
            g_dropOwner.erase(c->drop);
            DestroyWindow(c->drop);
        }
        g_combos.erase(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_PAINT:
        paintCombo(hwnd, c);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        c->font = (HFONT)wp;
        if (c->edit) SendMessageA(c->edit, WM_SETFONT, wp, lp);
        // The new font changes the field height, so the window and its edit must be laid out
        // again.
        layoutCombo(hwnd, c);
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)c->font;
    case WM_ENABLE:
        if (c->edit) EnableWindow(c->edit, wp != 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        // The edit takes the focus, and its EN_SETFOCUS is passed on as CBN_SETFOCUS, so no
        // notification is sent here; a second one would repeat it.
        if (c->edit) {
            SetFocus(c->edit);
            SendMessageA(c->edit, EM_SETSEL, 0, -1);
            return 0;
        }
        c->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (!c->edit) {
            c->focused = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            notifyParent(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    case WM_COMMAND:
        if ((HWND)lp == c->edit && c->edit) {
            WORD code = HIWORD(wp);
            if (code == EN_SETFOCUS) notifyParent(hwnd, CBN_SETFOCUS);
            else if (code == EN_KILLFOCUS) notifyParent(hwnd, CBN_KILLFOCUS);
            else if (!c->silent && code == EN_UPDATE) notifyParent(hwnd, CBN_EDITUPDATE);
            else if (!c->silent && code == EN_CHANGE) {
                c->list.sel = -1;  // typed text no longer names the selected item
                notifyParent(hwnd, CBN_EDITCHANGE);
            }
            return 0;
        }
        return 0;
    case WM_LBUTTONDOWN: {
        if (c->drop) {
            closeDrop(hwnd, c, false);
            return 0;
        }
        POINT pt{(SHORT)LOWORD(lp), (SHORT)HIWORD(lp)};
        if (comboType(hwnd) == CBS_SIMPLE) {
            SetFocus(hwnd);
            // Skips the field and the 2-pixel frame of the list. With a field of 24 and rows of
            // 16, a click at 60 gives 34, which is the third visible row.
            int y = pt.y - c->fieldHeight - 2;
            if (y >= 0) {
                int i = c->list.top + y / dropItemHeight(hwnd, c);
                if (c->list.valid(i) && i != c->list.sel) selectItem(hwnd, c, i, true);
            }
            return 0;
        }
        RECT br = buttonRect(hwnd, c);
        // A drop-down list opens from a click anywhere in it. A combo with an edit opens only from
        // its button.
        if (comboType(hwnd) == CBS_DROPDOWNLIST || PtInRect(&br, pt)) {
            SetFocus(hwnd);
            openDrop(hwnd, c);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (!comboKey(hwnd, c, wp)) return DefWindowProcA(hwnd, msg, wp, lp);
        return 0;
    case WM_CHAR:
        if (!c->edit && wp >= 0x20) {  // drop-down lists jump to the item starting with the key
            // The search starts after the current item, so pressing the same key again walks
            // through all items with that first letter.
            int i = c->list.find(c->list.sel, std::string(1, char(wp)), false);
            if (i >= 0 && i != c->list.sel) selectItem(hwnd, c, i, true);
        }
        return 0;
    case WM_MOUSEWHEEL:
        keyMove(hwnd, c, (SHORT)HIWORD(wp) > 0 ? VK_UP : VK_DOWN);
        return 0;
    case WM_SETTEXT: {
        std::string s = argText(lp);
        DefWindowProcA(hwnd, msg, wp, lp);
        // Text set by the program is free text and belongs to no item, even if one has the same
        // wording. Without an edit field the text must match an item, apart from case, and
        // otherwise the selection stays as it was.
        if (c->edit) {
            setEditText(c, s);
            c->list.sel = -1;
            return TRUE;
        }
        int i = c->list.find(-1, s, true);
        if (i < 0) return CB_ERR;
        selectItem(hwnd, c, i, false);
        return TRUE;
    }
    case WM_GETTEXT:
        if (c->edit) return SendMessageA(c->edit, WM_GETTEXT, wp, lp);
        return copyOut(itemText(c, c->list.sel), (char*)lp, int(wp));
    case WM_GETTEXTLENGTH:
        if (c->edit) return SendMessageA(c->edit, WM_GETTEXTLENGTH, 0, 0);
        return LRESULT(itemText(c, c->list.sel).size());

    case CB_ADDSTRING: {
        int i = c->list.add(argText(lp));
        InvalidateRect(hwnd, nullptr, TRUE);
        return i;
    }
    case CB_INSERTSTRING: {
        int i = c->list.insert(int(INT_PTR(wp)), argText(lp));
        InvalidateRect(hwnd, nullptr, TRUE);
        return i;
    }
    case CB_DELETESTRING: {
        int r = c->list.erase(int(INT_PTR(wp)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case CB_RESETCONTENT:
        c->list.items.clear();
        c->list.sel = -1;
        c->list.top = 0;
        setEditText(c, "");
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return c->list.count();
    case CB_GETCURSEL:
        return c->list.sel;
    case CB_SETCURSEL: {
        int i = int(INT_PTR(wp));
        // An invalid index, such as -1, clears the selection and the edit text, and CB_ERR is
        // returned.
        selectItem(hwnd, c, i, false);
        return c->list.valid(i) ? i : CB_ERR;
    }
    case CB_GETLBTEXT: {
        int i = int(INT_PTR(wp));
        if (!c->list.valid(i) || !lp) return CB_ERR;
        const std::string& t = c->list.items[size_t(i)].text;
        memcpy((char*)lp, t.c_str(), t.size() + 1);  // sized by the caller with CB_GETLBTEXTLEN
        return LRESULT(t.size());
    }
    case CB_GETLBTEXTLEN: {
        int i = int(INT_PTR(wp));
        return c->list.valid(i) ? LRESULT(c->list.items[size_t(i)].text.size()) : CB_ERR;
    }
    case CB_FINDSTRING:
        return c->list.find(int(INT_PTR(wp)), argText(lp), false);
    case CB_FINDSTRINGEXACT:
        return c->list.find(int(INT_PTR(wp)), argText(lp), true);
    case CB_SELECTSTRING: {
        int i = c->list.find(int(INT_PTR(wp)), argText(lp), false);
        if (i < 0) return CB_ERR;
        selectItem(hwnd, c, i, false);
        return i;
    }
    case CB_GETITEMDATA: {
        int i = int(INT_PTR(wp));
        return c->list.valid(i) ? c->list.items[size_t(i)].data : CB_ERR;
    }
    case CB_SETITEMDATA: {
        int i = int(INT_PTR(wp));
        if (!c->list.valid(i)) return CB_ERR;
        c->list.items[size_t(i)].data = lp;
        return TRUE;
    }
    case CB_LIMITTEXT:
        if (!c->edit) return CB_ERR;
        SendMessageA(c->edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!c->edit) return CB_ERR;
        return SendMessageA(c->edit, EM_GETSEL, wp, lp);
    case CB_SETEDITSEL:
        if (!c->edit) return CB_ERR;
        // Start and end come packed as 16-bit values and are sign-extended, so that 0xFFFF becomes
        // -1, which means the end of the text for the end position.
        SendMessageA(c->edit, EM_SETSEL, (WPARAM)(INT_PTR)(SHORT)LOWORD(lp), (LPARAM)(SHORT)HIWORD(lp));
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wp) openDrop(hwnd, c);
        else closeDrop(hwnd, c, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->drop != nullptr;
    case CB_GETITEMHEIGHT:
        // Index -1 asks for the field; any other index gives the common row height of the list.
        return int(INT_PTR(wp)) == -1 ? c->fieldHeight : dropItemHeight(hwnd, c);
    case CB_SETITEMHEIGHT:
        // The field height follows from the font and cannot be set.
        if (int(INT_PTR(wp)) == -1) return CB_ERR;
        if (LOWORD(lp) == 0) return CB_ERR;
        c->list.itemHeight = LOWORD(lp);
        return 0;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lp) return CB_ERR;
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // Describes field and open list together, and can be asked while the list is closed.
        wr.bottom = wr.top + std::max(c->droppedHeight, c->fieldHeight);
        *(RECT*)lp = wr;
        return TRUE;
    }
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace

// The drop-down list: a pop-up with the mouse captured while open.
LRESULT CALLBACK comboDropProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = g_dropOwner.find(hwnd);
    HWND combo = it == g_dropOwner.end() ? nullptr : it->second;
    Combo* c = combo ? g_combos.get(combo) : nullptr;
    if (!c) return DefWindowProcA(hwnd, msg, wp, lp);
    // Gives the item under the pointer, -1 for empty space within the list and -2 for a point
    // outside it. The last two must stay distinct, because only a press outside closes the list.
    auto indexAt = [&](LPARAM p) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT pt{(SHORT)LOWORD(p), (SHORT)HIWORD(p)};
        if (!PtInRect(&rc, pt)) return -2;  // outside the list
        int i = c->list.top + pt.y / dropItemHeight(combo, c);
        return c->list.valid(i) ? i : -1;
    };
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        fillSolid(dc, rc, sysColor(COLOR_WINDOW));
        // The highlight follows the mouse, while the combo's real selection stays unchanged until
        // the user picks a row.
        paintItems(dc, c->font, &c->list, rc, dropItemHeight(combo, c), c->hover, false, true);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        // A click in the list must not take the activation away from the program's window.
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        int i = indexAt(lp);
        // Outside the rows the last highlight is kept.
        if (i >= 0 && i != c->hover) {
            c->hover = i;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_LBUTTONDOWN: {
        int i = indexAt(lp);
        // A release outside is ignored. The click that opens the list ends with just such a
        // release, because the pop-up has taken the capture in the meantime, and the list would
        // otherwise close at once.
        if (i == -2) {
            // A press outside closes the list; the press on the combo's own button too.
            if (msg == WM_LBUTTONDOWN) closeDrop(combo, c, false);
            return 0;
        }
        if (msg == WM_LBUTTONUP && i >= 0) {
            // Compared before sel is overwritten, so picking the item already selected closes the
            // list without CBN_SELCHANGE.
            bool change = i != c->list.sel;
            // Set before closing, so that a handler of CBN_SELENDOK or CBN_CLOSEUP already reads
            // the new index. selectItem then updates the edit text and sends CBN_SELCHANGE last.
            c->list.sel = i;
            closeDrop(combo, c, true);
            selectItem(combo, c, i, change);
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        int vis = std::max(1, int(rc.bottom) / dropItemHeight(combo, c));
        // Same limit as in a list box: the last page stays full. The wheel scrolls the open list
        // without changing its highlight or the selection.
        int maxTop = std::max(0, c->list.count() - vis);
        c->list.top = std::clamp(c->list.top + ((SHORT)HIWORD(wp) > 0 ? -3 : 3), 0, maxTop);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so outside presses would no longer be seen here; the list
        // closes as cancelled.
        if ((HWND)lp != hwnd && c->drop == hwnd) closeDrop(combo, c, false);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

namespace {

// Selects an item on behalf of a user and notifies the parent as a click would. Unlike userSelect
// it notifies even when the item was already selected. Returns false for an unknown control or an
// index outside the list.
bool hookSelect(HWND control, int index) {
    if (ListBox* b = g_lists.get(control)) {
        if (!b->list.valid(index)) return false;
        b->list.sel = index;
        ensureVisible(control, b, index);
        InvalidateRect(control, nullptr, TRUE);
        stateChanged(control);
        if (styleOf(control) & LBS_NOTIFY) notifyParent(control, LBN_SELCHANGE);
        return true;
    }
    HWND combo = control;
    // A combo may be named by its own handle, by its open pop-up or by a child window such as the
    // edit field; all lead to the same combo.
    if (!g_combos.get(combo)) {
        auto it = g_dropOwner.find(control);
        if (it != g_dropOwner.end()) combo = it->second;
        else if (HWND p = GetParent(control); p && g_combos.get(p)) combo = p;  // its edit field
    }
    Combo* c = g_combos.get(combo);
    if (!c || !c->list.valid(index)) return false;
    // An open list is closed as accepted first, so CBN_SELENDOK and CBN_CLOSEUP come before
    // CBN_SELCHANGE, the same order as with the mouse.
    if (c->drop) closeDrop(combo, c, true);
    selectItem(combo, c, index, true);
    return true;
}

const QwListHooks kListHooks = {hookSelect};

}  // namespace

// Registers the address of the table, which has static storage and therefore stays valid while the
// program runs.
void installListHooks() { qw_set_list_hooks(&kListHooks); }

}  // namespace qwctl

bool qw_user_list_dblclk(HWND hwnd, int index) {
    using namespace qwctl;
    ListBox* b = g_lists.get(hwnd);
    // Refuses a disabled list, which a real mouse could not reach either, and an index outside the
    // items. The double click is reported even if the item was already selected.
    if (!b || !IsWindowEnabled(hwnd) || !b->list.valid(index)) return false;
    // The first click of the pair selects, the second reports the double click.
    userSelect(hwnd, b, index);
    if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_DBLCLK);
    return true;
}
