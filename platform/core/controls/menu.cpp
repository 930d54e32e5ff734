// Menus: menu bars drawn in the window core's non-client area, drop-down pop-ups, and
// choosing an item by its text for scripted runs.
#include "ctl_internal.h"

#include "qw_seams.h"
#include "qw_hooks.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <set>
#include <vector>

namespace qwctl {
namespace {

// Keeps menus as trees of items, draws the top level as a bar with Pango, and shows one drop-down
// at a time as its own window. The public menu calls turn a handle into a registered menu, edit it
// and report the change through qw_menu_changed. Drawing, bar clicks and choice by text come in
// through the hook table that installMenuHooks hands over. A bar click opens a pop-up, whose
// window procedure then tracks the mouse under capture until closePopup ends it. Bar, pop-up and
// scripted choices all end in choose, which posts the command to the owner window.
struct Menu;
// For an item with a sub-menu, insertItem sets sub and leaves id at 0; other items carry their
// command in id. The text is kept raw, with its '&' marks and shortcut column, and goes through
// plainText when it is drawn, measured or compared.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    Menu* sub = nullptr;
    std::string text;
};
struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};
// Registry of live menus. A handle is the Menu pointer itself, so membership here is what tells a
// usable handle from a stale or foreign one.
std::set<Menu*> g_menus;

// Looks the pointer up without dereferencing it, so a handle to a destroyed menu gives null
// instead of a read of freed memory.
Menu* getMenu(HMENU h) {
    Menu* m = (Menu*)h;
    return h && g_menus.count(m) ? m : nullptr;
}

Menu* newMenu(bool popup) {
    Menu* m = new Menu;
    m->popup = popup;
    g_menus.insert(m);
    return m;
}

void destroyMenu(Menu* m) {
    if (!g_menus.count(m)) return;
    // Unregister before descending: if a sub-menu leads back to this menu, the nested call finds
    // it gone and returns, so the recursion ends and nothing is deleted twice.
    g_menus.erase(m);
    for (MenuItem& it : m->items)
        if (it.sub) destroyMenu(it.sub);
    delete m;
}

// Item by position or by command (searching sub-menus); the menu holding it in *owner.
MenuItem* findItem(Menu* m, UINT pos, UINT flags, Menu** owner, int* index) {
    if (flags & MF_BYPOSITION) {
        // pos is unsigned, so a caller's -1 becomes a huge value and is refused here too.
        if (pos >= m->items.size()) return nullptr;
        *owner = m;
        *index = int(pos);
        return &m->items[pos];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        // Items that open a sub-menu have no command of their own, so they are never matched by
        // id.
        if (!(it.flags & MF_POPUP) && it.id == pos) {
            *owner = m;
            *index = int(i);
            return &it;
        }
        if (it.sub)
            if (MenuItem* r = findItem(it.sub, pos, flags, owner, index)) return r;
    }
    return nullptr;
}

// Text as shown: '&' marks the accelerator ("&&" is a literal '&'); a tab starts the
// shortcut column.
std::string plainText(const std::string& t) {
    std::string out;
    for (size_t i = 0; i < t.size(); i += charLen(t, i)) {
        // A two-byte character is copied whole, so its second byte is never examined as a
        // character of its own.
        if (charLen(t, i) == 2) {
            out.append(t, i, 2);
            continue;
        }
        if (t[i] == '\t') break;
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') {
                out.push_back('&');
                // Steps onto the second '&'; the loop's own advance then moves past it, so the
                // pair yields one character.
                ++i;
            }
            continue;
        }
        out.push_back(t[i]);
    }
    return out;
}

// Shared by InsertMenuA and AppendMenuA. For MF_POPUP the id argument is really a menu handle. A
// position that is negative or past the end means append. On failure the last error is set and the
// menu is unchanged.
bool insertItem(HMENU hMenu, int at, UINT flags, UINT_PTR id, LPCSTR text) {
    Menu* m = getMenu(hMenu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    MenuItem it;
    // These bits say how or where to make the edit, not what the item is, so they are not stored
    // as item state.
    it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_CHANGE | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP) {
        // A sub-menu must be a live menu at this moment; from here on, destroying the parent
        // destroys it as well.
        it.sub = getMenu((HMENU)id);
        if (!it.sub) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        it.sub->popup = true;
    } else {
        it.id = id;
    }
    // For separators, bitmaps and owner-drawn items the text argument need not point to a string,
    // so it is not read.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
    if (at < 0 || at > int(m->items.size())) at = int(m->items.size());
    m->items.insert(m->items.begin() + at, std::move(it));
    return true;
}

// ---- Drawing with Pango (the bar lives outside any device context) ----

const int kBarPad = 7;

// Pango takes UTF-8, so the GBK menu text is converted first. The caller owns the layout and must
// release it with g_object_unref.
PangoLayout* barLayout(cairo_t* cr, const std::string& gbk) {
    PangoLayout* l = pango_cairo_create_layout(cr);
    PangoFontDescription* fd = pango_font_description_from_string("WenQuanYi Zen Hei, Noto Sans CJK SC, Sans");
    pango_font_description_set_absolute_size(fd, 12 * PANGO_SCALE);
    pango_layout_set_font_description(l, fd);
    pango_font_description_free(fd);
    std::string utf8 = qw_gbk_to_utf8(gbk.c_str(), gbk.size());
    pango_layout_set_text(l, utf8.c_str(), int(utf8.size()));
    return l;
}

// One rectangle per item, in item order, so an index here is also an index into m->items. paintBar
// and clickBar both use it, which keeps the drawn and clickable areas the same. With bar.left 4
// and a text 40 wide, the item spans 4 to 58 and the next starts at 58.
std::vector<RECT> barItems(Menu* m, cairo_t* cr, const RECT& bar) {
    std::vector<RECT> out;
    int x = bar.left;
    for (const MenuItem& it : m->items) {
        PangoLayout* l = barLayout(cr, plainText(it.text));
        int w, h;
        pango_layout_get_pixel_size(l, &w, &h);
        g_object_unref(l);
        RECT r{x, bar.top, x + w + 2 * kBarPad, bar.bottom};
        out.push_back(r);
        x = r.right;
    }
    return out;
}

void setRgb(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// At most one pop-up is open. Null and -1 mean closed; otherwise the index is the position in the
// bar of the item that opened it.
HWND g_openPopup = nullptr;
int g_openIndex = -1;

// The background is filled even when the handle is no longer a live menu; the items are then left
// out.
void paintBar(HWND, HMENU hMenu, cairo_t* cr, const RECT* bar) {
    Menu* m = getMenu(hMenu);
    cairo_save(cr);
    cairo_rectangle(cr, bar->left, bar->top, bar->right - bar->left, bar->bottom - bar->top);
    setRgb(cr, sysColor(COLOR_MENU));
    cairo_fill(cr);
    if (m) {
        std::vector<RECT> rs = barItems(m, cr, *bar);
        for (size_t i = 0; i < rs.size(); ++i) {
            const MenuItem& it = m->items[i];
            bool open = g_openPopup && g_openIndex == int(i);
            if (open) {
                cairo_rectangle(cr, rs[i].left, rs[i].top, rs[i].right - rs[i].left, rs[i].bottom - rs[i].top);
                setRgb(cr, sysColor(COLOR_HIGHLIGHT));
                cairo_fill(cr);
            }
            PangoLayout* l = barLayout(cr, plainText(it.text));
            int w, h;
            pango_layout_get_pixel_size(l, &w, &h);
            setRgb(cr, (it.flags & (MF_GRAYED | MF_DISABLED)) ? sysColor(COLOR_GRAYTEXT)
                       : open                                 ? sysColor(COLOR_HIGHLIGHTTEXT)
                                                              : sysColor(COLOR_MENUTEXT));
            cairo_move_to(cr, rs[i].left + kBarPad, bar->top + (bar->bottom - bar->top - h) / 2.0);
            pango_cairo_show_layout(cr, l);
            g_object_unref(l);
        }
    }
    cairo_restore(cr);
}

// ---- Pop-up menus ----

struct Popup {
    // Not owned: the menu can be destroyed while its pop-up is showing, so menuPopupProc checks it
    // against the registry for each message.
    Menu* menu = nullptr;
    HWND owner = nullptr;
    int hover = -1;
};
Popup g_popup;

const int kItemH = 20, kSepH = 8;

// Top of a row in client pixels, after a 2-pixel margin. For item, separator, item the tops are 2,
// 22 and 30. Passing the item count gives the bottom of the last row, here 50, which openPopup
// uses for the height.
int itemTop(Menu* m, int index) {
    int y = 2;
    for (int i = 0; i < index; ++i) y += (m->items[size_t(i)].flags & MF_SEPARATOR) ? kSepH : kItemH;
    return y;
}

void closePopup() {
    if (!g_openPopup) return;
    HWND p = g_openPopup, owner = g_popup.owner;
    // Clear the shared state before releasing capture and destroying the window. Both can send
    // messages back into menuPopupProc, which would otherwise take the pop-up as still open and
    // close it again.
    g_openPopup = nullptr;
    g_openIndex = -1;
    g_popup = Popup{};
    if (GetCapture() == p) ReleaseCapture();
    DestroyWindow(p);
    // The owner may have gone by now. If not, it is told the menu loop has ended, and its bar is
    // redrawn without the highlight.
    if (owner && IsWindow(owner)) {
        SendMessageA(owner, WM_EXITMENULOOP, 0, 0);
        DrawMenuBar(owner);
    }
}

// Posting means the caller returns before the owner acts on the choice. The command is cut to its
// low 16 bits, so ids above 65535 do not arrive intact.
void choose(HWND owner, const MenuItem& it) {
    // A menu choice arrives as a posted WM_COMMAND with lParam 0.
    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(WORD(it.id), 0), 0);
}

void openPopup(HWND owner, Menu* bar, int index, const RECT& itemOnScreen) {
    Menu* m = bar->items[size_t(index)].sub;
    if (!m) return;
    SendMessageA(owner, WM_ENTERMENULOOP, 0, 0);
    SendMessageA(owner, WM_INITMENU, (WPARAM)bar, 0);
    // Sent before anything is measured, so the owner can still add, grey or check items for this
    // showing.
    SendMessageA(owner, WM_INITMENUPOPUP, (WPARAM)m, index);
    // The owner's handlers ran during these sends and may have destroyed the menu, so it is looked
    // up again before its items are read.
    if (!getMenu((HMENU)m)) return;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, defaultFont());
    int w = 80;
    for (const MenuItem& it : m->items) {
        std::string t = plainText(it.text);
        // Leaves 48 pixels beyond the text for the check column and margins. A text 100 wide asks
        // for 148, while one 20 wide asks for 68 and the minimum of 80 holds.
        w = std::max(w, textWidth(dc, t.data(), int(t.size())) + 48);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int h = itemTop(m, int(m->items.size())) + 2 + 2;
    HWND p = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP | WS_BORDER, itemOnScreen.left,
                             itemOnScreen.bottom, w, h, owner, nullptr, nullptr, nullptr);
    if (!p) return;
    // Set before the window is shown, because menuPopupProc passes messages to the default handler
    // until g_openPopup names its window.
    g_popup = Popup{m, owner, -1};
    g_openPopup = p;
    g_openIndex = index;
    ShowWindow(p, SW_SHOWNA);
    // With capture, presses outside the pop-up also reach it, which is how a click elsewhere
    // dismisses the menu.
    SetCapture(p);
    DrawMenuBar(owner);
}

// pt is relative to the window's top left corner, not to the client area. An open pop-up is closed
// first, even if the window is disabled or the press hits no item.
void clickBar(HWND hwnd, HMENU hMenu, POINT pt) {
    Menu* m = getMenu(hMenu);
    bool wasOpen = g_openPopup != nullptr;
    int wasIndex = g_openIndex;
    closePopup();
    if (!m || !IsWindowEnabled(hwnd)) return;
    // Nothing is drawn here; Pango needs a cairo context to measure the item texts, and one pixel
    // is enough for that.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(s);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    RECT cr0;
    GetClientRect(hwnd, &cr0);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // The bar sits just above the client area.
    int barBottom = origin.y - wr.top, barTop = barBottom - GetSystemMetrics(SM_CYMENU);
    // Window coordinates, to match pt. With the window top at screen y 100, the client area at 150
    // and a bar height of 20, the bar runs from 30 to 50.
    RECT bar{origin.x - wr.left, barTop, origin.x - wr.left + cr0.right, barBottom};
    std::vector<RECT> rs = barItems(m, cr, bar);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    for (size_t i = 0; i < rs.size(); ++i) {
        if (!PtInRect(&rs[i], pt)) continue;
        const MenuItem& it = m->items[i];
        if (it.flags & (MF_GRAYED | MF_DISABLED)) return;
        if (it.sub) {
            if (wasOpen && wasIndex == int(i)) return;  // a second click closes it
            RECT onScreen = rs[i];
            // openPopup places its window in screen coordinates, so the window's origin is added
            // back.
            OffsetRect(&onScreen, wr.left, wr.top);
            openPopup(hwnd, m, int(i), onScreen);
        } else if (!(it.flags & MF_SEPARATOR)) {
            choose(hwnd, it);
        }
        return;
    }
}

// Searches depth first in item order and stops at the first match. A greyed sub-menu hides
// everything below it, and an item with a sub-menu is never itself a match.
bool chooseIn(HWND hwnd, Menu* m, const std::string& text) {
    for (const MenuItem& it : m->items) {
        if (it.sub) {
            if (!(it.flags & (MF_GRAYED | MF_DISABLED)) && chooseIn(hwnd, it.sub, text)) return true;
            continue;
        }
        if (it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) continue;
        if (plainText(it.text) == text) {
            choose(hwnd, it);
            return true;
        }
    }
    return false;
}

// The wanted text goes through plainText as well, so "&Open\tCtrl+O" and "Open" find the same
// item. No pop-up is opened, so the items are matched in their present state. Returns false when
// nothing usable matches.
bool chooseByText(HWND hwnd, HMENU hMenu, const char* gbk) {
    Menu* m = getMenu(hMenu);
    if (!m || !gbk) return false;
    closePopup();
    return chooseIn(hwnd, m, plainText(gbk));
}

// Its address is handed over, not a copy made here, so it has static storage.
const QwMenuHooks kHooks = {paintBar, clickBar, chooseByText};

}  // namespace

void installMenuHooks() { qw_set_menu_hooks(&kHooks); }

LRESULT CALLBACK menuPopupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages sent while the window is being created or torn down, or after its menu was
    // destroyed, get default handling, so the cases below can rely on m.
    Menu* m = hwnd == g_openPopup ? getMenu((HMENU)g_popup.menu) : nullptr;
    if (!m) return DefWindowProcA(hwnd, msg, wp, lp);
    // Gives the row under a point, -1 for a spot inside the window but on no row, such as the top
    // margin, and -2 for a point outside.
    auto indexAt = [&](LPARAM p) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Under capture the point can lie left of or above the window. The signed cast keeps
        // 0xFFFB as -5 rather than 65531.
        POINT pt{(SHORT)LOWORD(p), (SHORT)HIWORD(p)};
        if (!PtInRect(&rc, pt)) return -2;
        for (int i = 0; i < int(m->items.size()); ++i) {
            int top = itemTop(m, i);
            int h = (m->items[size_t(i)].flags & MF_SEPARATOR) ? kSepH : kItemH;
            if (pt.y >= top && pt.y < top + h) return i;
        }
        return -1;
    };
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        fillSolid(dc, rc, sysColor(COLOR_MENU));
        drawEdge3d(dc, rc, false);
        HGDIOBJ old = SelectObject(dc, defaultFont());
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < int(m->items.size()); ++i) {
            const MenuItem& it = m->items[size_t(i)];
            int top = itemTop(m, i);
            if (it.flags & MF_SEPARATOR) {
                drawLine(dc, 3, top + kSepH / 2, rc.right - 3, top + kSepH / 2, sysColor(COLOR_BTNSHADOW));
                drawLine(dc, 3, top + kSepH / 2 + 1, rc.right - 3, top + kSepH / 2 + 1, sysColor(COLOR_BTNHIGHLIGHT));
                continue;
            }
            RECT r{2, top, rc.right - 2, top + kItemH};
            bool hot = i == g_popup.hover;
            bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            if (hot) fillSolid(dc, r, sysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, grey ? sysColor(COLOR_GRAYTEXT) : hot ? sysColor(COLOR_HIGHLIGHTTEXT) : sysColor(COLOR_MENUTEXT));
            std::string t = plainText(it.text);
            RECT tr{r.left + 18, r.top, r.right - 8, r.bottom};
            // plainText has already resolved the '&' marks, so DT_NOPREFIX keeps a literal one
            // from being taken as a mark again.
            DrawTextA(dc, t.data(), int(t.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (it.flags & MF_CHECKED) {
                RECT cr{r.left + 4, r.top, r.left + 16, r.bottom};
                DrawTextA(dc, "v", 1, &cr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        }
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area itself, so a separate erase would just add flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        // The owner window stays active while its menu is used.
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        int i = indexAt(lp);
        // Moving onto a margin clears the highlight, but leaving the window (-2) keeps the last
        // row lit.
        if (i != g_popup.hover && i >= -1) {
            g_popup.hover = i;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        // A press inside does nothing; the choice is made on release.
        if (indexAt(lp) == -2) {
            HWND owner = g_popup.owner;
            POINT pt{(SHORT)LOWORD(lp), (SHORT)HIWORD(lp)};
            // Convert while the window still exists: closePopup destroys it and clears g_popup,
            // which is also why the owner is copied first.
            ClientToScreen(hwnd, &pt);
            closePopup();
            // A press on the owner's menu bar is handled as such (it may open another menu).
            if (owner && IsWindow(owner) && GetMenu(owner)) {
                RECT wr;
                GetWindowRect(owner, &wr);
                POINT o{0, 0};
                ClientToScreen(owner, &o);
                if (pt.y < o.y && pt.y >= o.y - GetSystemMetrics(SM_CYMENU) && pt.x >= wr.left && pt.x < wr.right)
                    clickBar(owner, GetMenu(owner), POINT{pt.x - wr.left, pt.y - wr.top});
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        int i = indexAt(lp);
        // A release outside the rows leaves the menu open. This covers the release of the very
        // press on the bar that opened it.
        if (i < 0) return 0;
        // A copy, because closePopup sends WM_EXITMENULOOP to the owner, whose handler may change
        // or destroy the menu.
        MenuItem it = m->items[size_t(i)];
        if (it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED) || it.sub) return 0;
        HWND owner = g_popup.owner;
        closePopup();
        // Done after closing, so the owner sees the end of the menu loop before the command.
        if (owner && IsWindow(owner)) choose(owner, it);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_ESCAPE) closePopup();
        return 0;
    case WM_CAPTURECHANGED:
        // Losing capture to another window dismisses the menu.
        if ((HWND)lp != hwnd && g_openPopup == hwnd) closePopup();
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace qwctl

using namespace qwctl;

HMENU WINAPI CreateMenu(void) {
    qw_register_control_classes();
    return (HMENU)newMenu(false);
}

HMENU WINAPI CreatePopupMenu(void) {
    qw_register_control_classes();
    return (HMENU)newMenu(true);
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
    Menu* m = getMenu(hMenu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Takes all attached sub-menus with it, so their handles become invalid too.
    destroyMenu(m);
    qw_menu_changed(hMenu);  // a bar shown natively goes away with it
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU hMenu) { return getMenu(hMenu) != nullptr; }

// By position, a value past the end appends. By command, the new item goes in front of the one
// found, inside whichever sub-menu holds it; if none is found, it is appended to hMenu itself.
BOOL WINAPI InsertMenuA(HMENU hMenu, UINT pos, UINT flags, UINT_PTR id, LPCSTR text) {
    Menu* m = getMenu(hMenu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    int at = int(m->items.size());
    Menu* target = m;
    if (flags & MF_BYPOSITION) {
        if (pos != 0xFFFFFFFFu && pos < m->items.size()) at = int(pos);
    } else {
        Menu* owner = nullptr;
        int index = -1;
        if (findItem(m, pos, flags, &owner, &index)) {
            target = owner;
            at = index;
        }
    }
    if (!insertItem((HMENU)target, at, flags, id, text)) return FALSE;
    // The change is reported for the handle the caller gave, even when the item went into a
    // sub-menu.
    qw_menu_changed(hMenu);
    return TRUE;
}

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT flags, UINT_PTR id, LPCSTR text) {
    if (!insertItem(hMenu, -1, flags & ~MF_BYPOSITION, id, text)) return FALSE;
    qw_menu_changed(hMenu);
    return TRUE;
}

// Detaches the item but leaves its sub-menu alive and registered, so the caller can attach it
// elsewhere or must destroy it. DeleteMenu destroys it instead.
BOOL WINAPI RemoveMenu(HMENU hMenu, UINT pos, UINT flags) {
    Menu* m = getMenu(hMenu);
    Menu* owner = nullptr;
    int index = -1;
    if (!m || !findItem(m, pos, flags, &owner, &index)) return FALSE;
    owner->items.erase(owner->items.begin() + index);
    qw_menu_changed(hMenu);
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT pos, UINT flags) {
    Menu* m = getMenu(hMenu);
    Menu* owner = nullptr;
    int index = -1;
    if (!m || !findItem(m, pos, flags, &owner, &index)) return FALSE;
    // Read before the erase, which destroys the item and makes the index refer to its successor.
    Menu* sub = owner->items[size_t(index)].sub;
    owner->items.erase(owner->items.begin() + index);
    if (sub) destroyMenu(sub);
    qw_menu_changed(hMenu);
    return TRUE;
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
    Menu* m = getMenu(hMenu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return int(m->items.size());
}

// An item with a sub-menu has no command and gives the same 0xFFFFFFFF as a bad handle or
// position.
UINT WINAPI GetMenuItemID(HMENU hMenu, int pos) {
    Menu* m = getMenu(hMenu);
    if (!m || pos < 0 || pos >= int(m->items.size()) || m->items[size_t(pos)].sub) return 0xFFFFFFFFu;
    return UINT(m->items[size_t(pos)].id);
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int pos) {
    Menu* m = getMenu(hMenu);
    if (!m || pos < 0 || pos >= int(m->items.size())) return nullptr;
    return (HMENU)m->items[size_t(pos)].sub;
}

// Returns the raw text, with '&' marks and shortcut column. Without a buffer it gives the length
// in bytes. A result of 0 can mean either no such item or an empty text.
int WINAPI GetMenuStringA(HMENU hMenu, UINT item, LPSTR out, int cap, UINT flags) {
    Menu* m = getMenu(hMenu);
    Menu* owner = nullptr;
    int index = -1;
    MenuItem* it = m ? findItem(m, item, flags, &owner, &index) : nullptr;
    if (!it) return 0;
    if (!out || cap <= 0) return int(it->text.size());
    return copyOut(it->text, out, cap);
}

// One argument carries both the lookup mode and the new state. The result is the old state bits,
// not success: greying an enabled item returns 0, and enabling it again returns MF_GRAYED. A
// missing item gives -1.
BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT item, UINT enable) {
    Menu* m = getMenu(hMenu);
    Menu* owner = nullptr;
    int index = -1;
    MenuItem* it = m ? findItem(m, item, enable, &owner, &index) : nullptr;
    if (!it) return -1;
    UINT before = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    // Repeating the current state reports nothing, so owners that refresh their items often do not
    // cause needless updates.
    if (before != (it->flags & (MF_GRAYED | MF_DISABLED))) qw_menu_changed(hMenu);
    return BOOL(before);
}

// Works like EnableMenuItem for the check mark: it returns the old MF_CHECKED bit, or 0xFFFFFFFF
// if the item is missing.
DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT item, UINT check) {
    Menu* m = getMenu(hMenu);
    Menu* owner = nullptr;
    int index = -1;
    MenuItem* it = m ? findItem(m, item, check, &owner, &index) : nullptr;
    if (!it) return 0xFFFFFFFFu;
    DWORD before = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    if (before != (it->flags & MF_CHECKED)) qw_menu_changed(hMenu);
    return before;
}

// Tells whether menu is the bar itself or sits anywhere below it, using a work list instead of
// recursion.
bool qw_menu_holds(HMENU bar, HMENU menu) {
    Menu* b = getMenu(bar);
    if (!menu) return false;
    if (bar == menu) return true;  // also once destroyed: the window still names it
    if (!b) return false;
    // Depth-bounded: a menu holding itself must not recurse forever.
    std::vector<std::pair<Menu*, int>> todo{{b, 0}};
    while (!todo.empty()) {
        auto [m, depth] = todo.back();
        todo.pop_back();
        for (const MenuItem& it : m->items) {
            if (!it.sub) continue;
            // Compares pointers without reading the sub-menu, so one that has already been
            // destroyed is still recognised.
            if ((HMENU)it.sub == menu) return true;
            // A sub-menu destroyed on its own can still be named by this item; the registry check
            // keeps it from being read.
            if (depth < 16 && g_menus.count(it.sub)) todo.push_back({it.sub, depth + 1});
        }
    }
    return false;
}

// Reports MF_POPUP from the presence of a sub-menu and the other bits from the stored flags. A bad
// handle or position gives 0xFFFFFFFF.
UINT qw_menu_item_state(HMENU hMenu, int pos) {
    Menu* m = getMenu(hMenu);
    if (!m || pos < 0 || pos >= int(m->items.size())) return 0xFFFFFFFFu;
    const MenuItem& it = m->items[size_t(pos)];
    return (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR)) | (it.sub ? MF_POPUP : 0);
}
