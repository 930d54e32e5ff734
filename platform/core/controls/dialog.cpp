// Dialogs from DLGTEMPLATE / DLGTEMPLATEEX data, the dialog manager and message boxes.
#include "ctl_internal.h"

#include "qw_seams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

LRESULT CALLBACK qwDialogWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

namespace qwctl {
namespace {

// State of one dialog window, created at WM_NCCREATE and freed at WM_NCDESTROY. Program code can
// destroy the dialog during a callback, so a pointer to it has to be fetched again after such a
// call.
struct Dialog {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    // True only for a font created from the template; a stock font must not be deleted with the
    // dialog.
    bool ownsFont = false;
    int cxChar = 6, cyChar = 13;  // base units of the dialog font
    bool modal = false;
    // Set by EndDialog. The window still exists at that point, and the modal loop stops on this
    // flag.
    bool ended = false;
    INT_PTR result = 0;
    WORD defId = IDOK;
    // The control that had the focus when the dialog was deactivated; WM_SETFOCUS gives the focus
    // back to it.
    HWND lastFocus = nullptr;
    HWND disabledOwner = nullptr;  // enabled again when the modal loop ends
};
StateMap<Dialog> g_dialogs;

// ---- Template reading, every size checked ----
struct Reader {
    // Little-endian cursor over the template bytes. Once a read runs past the end, ok stays false
    // and later reads give 0, so a caller may read several fields and check ok once afterwards.
    const uint8_t* p;
    size_t size, pos = 0;
    bool ok = true;
    bool need(size_t n) {
        // pos never exceeds size, so the subtraction cannot wrap around.
        if (!ok || n > size - pos) ok = false;
        return ok;
    }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = uint16_t(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t lo = u16();
        return lo | (uint32_t(u16()) << 16);
    }
    void align4() {
        // Aligns the offset from the start of the template, not the memory address: pos 5 becomes
        // 8, and 8 stays 8.
        size_t a = (pos + 3) & ~size_t(3);
        if (a > size) ok = false;
        else pos = a;
    }
    // sz_Or_Ord: a NUL-terminated UTF-16 string, or 0xFFFF and an ordinal.
    bool szOrOrd(std::string* gbk, uint16_t* ord) {
        *ord = 0;
        gbk->clear();
        uint16_t first = u16();
        if (!ok) return false;
        if (first == 0xFFFF) {
            *ord = u16();
            return ok;
        }
        std::vector<WCHAR> w;
        // A failed read returns 0 and ends the loop like a terminator would, so the check after
        // the loop is what tells a truncated string from a complete one.
        for (uint16_t c = first; c != 0; c = u16()) {
            if (!ok) return false;
            w.push_back(c);
        }
        if (!ok) return false;
        if (!w.empty()) {
            // The first call only measures. The explicit length means no terminator is counted, so
            // the string is resized to exactly the text.
            int n = WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
            if (n > 0) {
                gbk->resize(size_t(n));
                WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)w.data(), int(w.size()), gbk->data(), n, nullptr, nullptr);
            }
        }
        return true;
    }
};

struct ItemT {
    DWORD style, exStyle;
    short x, y, cx, cy;
    DWORD id;
    std::string cls, text;
    uint16_t clsOrd, textOrd;
    std::vector<uint8_t> data;
};

// Decoded form of both template layouts. Menu, class and caption each come as a name or as an
// ordinal; the ordinal is 0 when a name, possibly empty, was given.
struct TemplateT {
    bool ex = false;
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, cls, caption, face;
    uint16_t menuOrd = 0, clsOrd = 0, capOrd = 0;
    WORD pointSize = 0, weight = FW_NORMAL;
    BYTE italic = 0, charset = DEFAULT_CHARSET;
    std::vector<ItemT> items;
};

// Templates reached through DialogBoxIndirectParam carry no size: the 64 KiB every
// template field can address bounds the reads.
bool parseTemplate(const void* data, size_t size, TemplateT* t) {
    if (!data) return false;
    Reader r{(const uint8_t*)data, size};
    uint16_t items;
    // An extended template has 0xFFFF in its second word, where the classic layout holds the high
    // half of the style. The word before it is the version, which must be 1.
    if (r.need(4) && r.p[2] == 0xFF && r.p[3] == 0xFF) {
        t->ex = true;
        if (r.u16() != 1) return false;
        r.u16();
        r.u32();  // help id
        t->exStyle = r.u32();
        t->style = r.u32();
    } else {
        // The classic layout stores the style before the extended style; the extended layout has
        // them the other way round, here and in each item.
        t->style = r.u32();
        t->exStyle = r.u32();
    }
    items = r.u16();
    t->x = (short)r.u16();
    t->y = (short)r.u16();
    t->cx = (short)r.u16();
    t->cy = (short)r.u16();
    if (!r.szOrOrd(&t->menu, &t->menuOrd) || !r.szOrOrd(&t->cls, &t->clsOrd) || !r.szOrOrd(&t->caption, &t->capOrd))
        return false;
    // The font fields are present only with these style bits. Reading them without the bits, or
    // skipping them with the bits, would shift all the items that follow.
    if (t->style & (DS_SETFONT | DS_SHELLFONT)) {
        t->pointSize = r.u16();
        if (t->ex) {
            t->weight = r.u16();
            if (!r.need(2)) return false;
            t->italic = r.p[r.pos];
            t->charset = r.p[r.pos + 1];
            r.pos += 2;
        }
        uint16_t ord;
        if (!r.szOrOrd(&t->face, &ord)) return false;
    }
    for (unsigned i = 0; i < items; ++i) {
        // Items start on 4-byte boundaries, while the strings before them may end on any even
        // offset.
        r.align4();
        ItemT it{};
        if (t->ex) {
            r.u32();
            it.exStyle = r.u32();
            it.style = r.u32();
        } else {
            it.style = r.u32();
            it.exStyle = r.u32();
        }
        it.x = (short)r.u16();
        it.y = (short)r.u16();
        it.cx = (short)r.u16();
        it.cy = (short)r.u16();
        // The id takes 32 bits in the extended layout and 16 in the classic one, so a wrong choice
        // would misplace the class field after it.
        it.id = t->ex ? r.u32() : r.u16();
        if (!r.szOrOrd(&it.cls, &it.clsOrd) || !r.szOrOrd(&it.text, &it.textOrd)) return false;
        // Byte count of the creation data that follows; ok is checked first so that a count from a
        // failed read is not used.
        uint16_t extra = r.u16();
        if (!r.ok) return false;
        if (extra) {
            if (!r.need(extra)) return false;
            it.data.assign(r.p + r.pos, r.p + r.pos + extra);
            r.pos += extra;
        }
        t->items.push_back(std::move(it));
    }
    return r.ok;
}

// Maps the predefined class ordinals of dialog templates to class names. Others give null, and the
// item is then skipped.
const char* atomClass(uint16_t ord) {
    switch (ord) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return nullptr;
    }
}

// Average character width and height of a font, as Windows measures dialog base units.
void baseUnits(HFONT font, int* cx, int* cy) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SIZE sz{};
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The width of all 52 letters is divided by 26 and then halved with rounding: 312 pixels give
    // 12, then 13 / 2 = 6. A failed measurement falls back to 6 by 13.
    GetTextExtentPoint32A(dc, kAlphabet, 52, &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *cx = sz.cx > 0 ? int((sz.cx / 26 + 1) / 2) : 6;
    *cy = tm.tmHeight > 0 ? int(tm.tmHeight) : 13;
}

// Multiplies in 64 bits and rounds to nearest, with the sign of the rounding taken from a, so b
// and c must be positive. mulDiv(50, 6, 4) is (300 + 2) / 4 = 75.
int mulDiv(int a, int b, int c) { return int(((long long)a * b + (a >= 0 ? c / 2 : -c / 2)) / c); }

// Climbs out of child windows, since an owner passed to a dialog may be a control and it is the
// top-level window that has to be disabled. Null stays null.
HWND topLevel(HWND h) {
    while (h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) {
        HWND p = GetParent(h);
        if (!p) break;
        h = p;
    }
    return h;
}

// Builds the window hidden, attaches the dialog state, creates the controls, runs WM_INITDIALOG
// and only then shows the result. Returns null if creation fails or if the program destroys the
// dialog during WM_INITDIALOG. A modal dialog comes back with its owner still disabled, and
// runModal has to undo that.
HWND createFromTemplate(HINSTANCE inst, const TemplateT& t, HWND owner, DLGPROC proc, LPARAM param, bool modal,
                        const char* logName) {
    qw_register_control_classes();
    HFONT font = nullptr;
    bool ownsFont = false;
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        // Converts points to pixels at 96 dpi. The minus sign asks CreateFontA for the character
        // height rather than the cell height: 9 points give -12.
        int height = -mulDiv(t.pointSize, 96, 72);
        const char* face = t.face.c_str();
        if (t.style & DS_SHELLFONT && t.face == "MS Shell Dlg") face = "MS Shell Dlg 2";
        font = CreateFontA(height, 0, 0, 0, t.weight, t.italic, FALSE, FALSE, t.charset, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
        ownsFont = font != nullptr;
    }
    if (!font) font = (HFONT)GetStockObject(SYSTEM_FONT);
    int cxChar, cyChar;
    baseUnits(font, &cxChar, &cyChar);

    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    if (modal) style &= ~WS_CHILD;
    // One horizontal dialog unit is a quarter of the average character width, one vertical unit an
    // eighth of the height. The template gives the client size, and AdjustWindowRectEx adds the
    // frame, caption and menu.
    RECT rc{0, 0, mulDiv(t.cx, cxChar, 4), mulDiv(t.cy, cyChar, 8)};
    AdjustWindowRectEx(&rc, style, t.menuOrd != 0 || !t.menu.empty(), exStyle);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    int x = mulDiv(t.x, cxChar, 4), y = mulDiv(t.y, cyChar, 8);
    if (t.style & DS_CENTER) {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    } else if (!(style & WS_CHILD) && owner && !(t.style & DS_ABSALIGN)) {
        POINT o{0, 0};
        ClientToScreen(owner, &o);
        x += o.x;
        y += o.y;
    }
    // With neither a class name nor an ordinal the standard dialog class is used.
    const char* cls = t.cls.empty() ? (t.clsOrd ? MAKEINTRESOURCEA(t.clsOrd) : "#32770") : t.cls.c_str();
    HWND dlg = CreateWindowExA(exStyle, cls, t.caption.c_str(), style, x, y, w, h, owner, nullptr, inst, nullptr);
    if (!dlg) {
        if (ownsFont) DeleteObject(font);
        return nullptr;
    }
    Dialog* d = g_dialogs.get(dlg);
    if (!d) d = g_dialogs.create(dlg);  // a program class that calls DefDlgProc
    HWND disabledTop = nullptr;
    if (modal) {
        // The owner is out of reach from the first message the program sees.
        HWND top = topLevel(owner);
        // An owner that is already disabled is left alone and not recorded. Otherwise a nested
        // dialog would enable it on closing while an outer dialog still needs it disabled.
        if (top && IsWindowEnabled(top)) {
            EnableWindow(top, FALSE);
            disabledTop = d->disabledOwner = top;
        }
    }
    // The program's procedure is attached only after the window exists, so it does not see the
    // creation messages; WM_SETFONT below is the first message sent with it in place.
    d->proc = proc;
    d->font = font;
    d->ownsFont = ownsFont;
    d->cxChar = cxChar;
    d->cyChar = cyChar;
    d->modal = modal;
    SetWindowLongPtrA(dlg, DWLP_DLGPROC, (LONG_PTR)proc);
    SendMessageA(dlg, WM_SETFONT, (WPARAM)font, FALSE);

    HWND firstTab = nullptr;
    for (const ItemT& it : t.items) {
        const char* icls = it.cls.empty() ? atomClass(it.clsOrd) : it.cls.c_str();
        if (!icls) continue;
        int ix = mulDiv(it.x, cxChar, 4), iy = mulDiv(it.y, cyChar, 8);
        int iw = mulDiv(it.cx, cxChar, 4), ih = mulDiv(it.cy, cyChar, 8);
        const char* text = it.textOrd ? "" : it.text.c_str();
        // The id is cut to 16 bits, so 0xFFFFFFFF in an extended template becomes 0xFFFF. Creation
        // data points into the parsed template and is valid only as long as that exists.
        HWND c = CreateWindowExA(it.exStyle | WS_EX_NOPARENTNOTIFY, icls, text, it.style | WS_CHILD, ix, iy, iw, ih,
                                 dlg, (HMENU)(UINT_PTR)(WORD)it.id, inst,
                                 it.data.empty() ? nullptr : (LPVOID)it.data.data());
        if (!c) continue;
        SendMessageA(c, WM_SETFONT, (WPARAM)font, FALSE);
        // The class has to be checked too, because other classes use the same style bits:
        // ES_CENTER and SS_CENTER have the same value as BS_DEFPUSHBUTTON. If several buttons
        // qualify, the last one wins.
        if ((it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && (it.clsOrd == 0x80 || it.cls == "Button" || it.cls == "BUTTON"))
            d->defId = WORD(it.id);
        if (!firstTab && (it.style & WS_TABSTOP) && !(it.style & WS_DISABLED)) firstTab = c;
    }
    if (logName) qw_log_event("dialog %s caption=\"%s\"", logName, t.caption.c_str());
    HWND focus = firstTab;
    // A nonzero answer lets the dialog manager set the focus; zero means the program has placed it
    // itself and it must be left alone.
    if (proc && proc(dlg, WM_INITDIALOG, (WPARAM)focus, param)) {
        if (focus && IsWindow(focus)) {
            SetFocus(focus);
            if (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(focus, EM_SETSEL, 0, -1);
        }
    }
    // The dialog was destroyed during WM_INITDIALOG. runModal will not be reached, so the owner
    // has to be enabled here.
    if (!IsWindow(dlg) || !g_dialogs.get(dlg)) {
        if (disabledTop && IsWindow(disabledTop)) EnableWindow(disabledTop, TRUE);
        return nullptr;
    }
    if (modal || (t.style & WS_VISIBLE)) {
        // EndDialog may already have been called in WM_INITDIALOG; such a dialog is not shown, and
        // runModal then skips its loop and returns the stored result.
        if (!IsWindowVisible(dlg) && !g_dialogs.get(dlg)->ended) ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    return dlg;
}

// Stop condition for the modal loop. Missing state counts as done, because the window can be
// destroyed without EndDialog.
bool modalDone(void* ctx) {
    HWND dlg = (HWND)ctx;
    Dialog* d = g_dialogs.get(dlg);
    return !d || d->ended || !IsWindow(dlg);
}

bool modalFilter(MSG* msg, void* ctx) { return IsDialogMessageA((HWND)ctx, msg) != 0; }

// Runs the loop for a dialog from createFromTemplate, then enables the owner, destroys the window
// and returns the result. The result is -1 if the dialog was destroyed directly and its state is
// gone.
INT_PTR runModal(HWND dlg, HWND owner) {
    HWND top = topLevel(owner);
    Dialog* d = g_dialogs.get(dlg);
    // Copied before the loop, since the state may no longer exist afterwards and the owner must be
    // enabled even then.
    HWND disabled = d ? d->disabledOwner : nullptr;
    if (d && !d->ended) qw_modal_loop(modalDone, modalFilter, dlg);
    d = g_dialogs.get(dlg);
    INT_PTR result = d ? d->result : -1;
    // The owner comes back before the dialog goes, so activation returns to it.
    if (disabled && IsWindow(disabled)) EnableWindow(disabled, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (top && IsWindow(top)) SetActiveWindow(top);
    return result;
}

// Gives a pointer into the module's resource data together with its real size, so parsing is
// bounded by the resource itself.
bool findTemplate(HINSTANCE inst, LPCSTR name, const void** data, size_t* size) {
    HRSRC r = FindResourceA(inst, name, RT_DIALOG);
    if (!r) return false;
    *data = LockResource(LoadResource(inst, r));
    *size = SizeofResource(inst, r);
    return *data != nullptr;
}

// Name for the log: an integer resource id such as 101 is not a pointer to text and has to be
// printed as a number.
std::string nameText(LPCSTR name) {
    char buf[32];
    if (IS_INTRESOURCE(name)) {
        snprintf(buf, sizeof buf, "%u", unsigned((ULONG_PTR)name));
        return buf;
    }
    return name;
}

// The direct child of dlg that holds (or is) h.
HWND childOf(HWND dlg, HWND h) {
    while (h && GetParent(h) != dlg) h = GetParent(h);
    return h;
}

// Tests the control's own style bits. IsWindowVisible would also look at the parents and reject
// all controls while the dialog is still hidden.
bool tabbable(HWND c) {
    DWORD s = styleOf(c);
    return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// Finds the next tab stop among the direct children in z-order, wrapping round at the ends. The
// last step reaches from itself, so a lone tab stop is returned again; null means there is none.
HWND nextTab(HWND dlg, HWND from, bool prev) {
    std::vector<HWND> kids;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
    if (kids.empty()) return nullptr;
    int n = int(kids.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (kids[size_t(i)] == from) at = i;
    for (int k = 1; k <= n; ++k) {
        // If from is not a child, the search starts at the first child, or at the last when going
        // backwards. Adding n keeps the index positive: with n 4, stepping back from 0 gives -1,
        // then 3.
        int i = at < 0 ? (prev ? n - k : k - 1) : ((at + (prev ? -k : k)) % n + n) % n;
        if (tabbable(kids[size_t(i)])) return kids[size_t(i)];
    }
    return nullptr;
}

// Asks by message first, so the dialog procedure can answer for itself; defId is used when the
// reply names no button. The result is null if no control has that id.
HWND defaultButton(HWND dlg, Dialog* d) {
    LRESULT r = SendMessageA(dlg, DM_GETDEFID, 0, 0);
    WORD id = HIWORD(r) == DC_HASDEFID ? LOWORD(r) : d->defId;
    return GetDlgItem(dlg, id);
}

// A disabled button blocks the command, but a missing one does not: Escape still sends IDCANCEL in
// a dialog without a Cancel button.
void pressButton(HWND dlg, WORD id, HWND button) {
    if (button && !IsWindowEnabled(button)) return;
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

// Goes by the answer to WM_GETDLGCODE rather than the class name, so a control of another class
// can act as a push button too.
bool isPushButton(HWND h) {
    LRESULT code = SendMessageA(h, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

bool isDialog(HWND hwnd) { return g_dialogs.get(hwnd) != nullptr; }

}  // namespace qwctl

using namespace qwctl;

// The program's procedure sees each message first, apart from WM_NCCREATE, and the default
// handling runs only if it returns zero. Windows without dialog state go straight to
// DefWindowProcA.
LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp) {
    Dialog* d = g_dialogs.get(hDlg);
    if (!d) {
        if (msg == WM_NCCREATE) d = g_dialogs.create(hDlg);
        else return DefWindowProcA(hDlg, msg, wp, lp);
    }
    if (d->proc && msg != WM_NCCREATE) {
        // Cleared before each call so that a value left by an earlier message is not returned for
        // this one.
        SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, 0);
        INT_PTR r = d->proc(hDlg, msg, wp, lp);
        // The procedure may have destroyed the dialog, which frees the state, so it is looked up
        // again before use.
        d = g_dialogs.get(hDlg);
        if (!d) return r;
        switch (msg) {
        // For these messages the procedure returns the actual value, a brush or the focus answer,
        // instead of a handled flag with the value stored in DWLP_MSGRESULT.
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: case WM_INITDIALOG:
            if (r) return r;
            break;
        default:
            if (r) return GetWindowLongPtrA(hDlg, DWLP_MSGRESULT);
        }
    }
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hDlg, &rc);
        // Sent to the dialog itself so that its procedure can choose the background brush; a null
        // answer gives the button face colour.
        HBRUSH b = (HBRUSH)SendMessageA(hDlg, WM_CTLCOLORDLG, wp, (LPARAM)hDlg);
        FillRect((HDC)wp, &rc, b ? b : sysBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_SETFONT:
        d->font = (HFONT)wp;
        return 0;
    case WM_GETFONT:
        return (LRESULT)d->font;
    // Closing acts as a click on Cancel and leaves the ending to the program. A disabled Cancel
    // button blocks it; without such a button the command is still posted.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel)) PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    case DM_GETDEFID: {
        HWND b = GetDlgItem(hDlg, d->defId);
        if (b) return MAKELRESULT(d->defId, DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID: {
        HWND old = GetDlgItem(hDlg, d->defId);
        // Only real push buttons change their style. A check box or another button type with this
        // id would otherwise turn into a push button.
        if (old && (styleOf(old) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        d->defId = WORD(wp);
        HWND nb = GetDlgItem(hDlg, d->defId);
        if (nb && (styleOf(nb) & BS_TYPEMASK) == BS_PUSHBUTTON) SendMessageA(nb, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // With a nonzero low word in lp, wp is the window to focus; otherwise wp is the direction,
        // nonzero meaning backwards. childOf is needed when the focus lies deeper, as in a combo
        // box's edit field.
        HWND target = LOWORD(lp) ? (HWND)wp : nextTab(hDlg, childOf(hDlg, GetFocus()), wp != 0);
        if (target) {
            SetFocus(target);
            // Controls that support a selection get all their text selected, so typing replaces
            // it.
            if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(target, EM_SETSEL, 0, -1);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hDlg, f)) d->lastFocus = f;
        }
        return DefWindowProcA(hDlg, msg, wp, lp);
    case WM_SETFOCUS: {
        // Passes the focus on from the dialog window to the remembered control, or to the first
        // tab stop if that control is gone.
        HWND target = d->lastFocus && IsWindow(d->lastFocus) && IsChild(hDlg, d->lastFocus) ? d->lastFocus
                                                                                            : nextTab(hDlg, nullptr, false);
        if (target) SetFocus(target);
        return 0;
    }
    // Frees the state, so d must not be used after the erase.
    case WM_NCDESTROY:
        if (d->ownsFont) DeleteObject(d->font);
        g_dialogs.erase(hDlg);
        return DefWindowProcA(hDlg, msg, wp, lp);
    // Zero means no brush was chosen, and callers such as parentBrush then use their fallback.
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return 0;
    default:
        return DefWindowProcA(hDlg, msg, wp, lp);
    }
}

LRESULT CALLBACK qwDialogWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefDlgProcA(hwnd, msg, wp, lp); }

// Blocks until the dialog ends and returns the value given to EndDialog. It returns -1 if the
// template cannot be read or the dialog does not survive its creation.
INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param) {
    TemplateT t;
    if (!parseTemplate(tmpl, 0x10000, &t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    HWND dlg = createFromTemplate(hInstance, t, owner, proc, param, true, "shown");
    if (!dlg) return -1;
    return runModal(dlg, owner);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const void* data;
    size_t size;
    if (!findTemplate(hInstance, name, &data, &size)) return -1;
    TemplateT t;
    if (!parseTemplate(data, size, &t)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return -1;
    }
    std::string label = "shown " + nameText(name);
    HWND dlg = createFromTemplate(hInstance, t, owner, proc, param, true, label.c_str());
    if (!dlg) return -1;
    return runModal(dlg, owner);
}

// Modeless: the call returns at once, the owner stays enabled, and the dialog is shown only if the
// template has WS_VISIBLE. The caller's message loop has to pass messages to IsDialogMessageA for
// Tab, Enter and Escape to work.
HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param) {
    TemplateT t;
    if (!parseTemplate(tmpl, 0x10000, &t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createFromTemplate(hInstance, t, owner, proc, param, false, nullptr);
}

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const void* data;
    size_t size;
    if (!findTemplate(hInstance, name, &data, &size)) return nullptr;
    TemplateT t;
    if (!parseTemplate(data, size, &t)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return createFromTemplate(hInstance, t, owner, proc, param, false, nullptr);
}

// Records the result and hides a modal dialog but does not destroy it; runModal does that once the
// loop has seen the flag. Calling it inside the dialog procedure is therefore possible while the
// window is still in use.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
    Dialog* d = g_dialogs.get(hDlg);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    d->ended = true;
    d->result = nResult;
    if (d->modal) ShowWindow(hDlg, SW_HIDE);
    // The modal loop looks at the flag after each message: a call made outside its
    // dispatch (a native control's click) must still hand it one to end on.
    if (d->modal) PostMessageA(hDlg, WM_NULL, 0, 0);
    return TRUE;
}

// Returns FALSE for messages that belong to other windows, which the caller must dispatch. TRUE
// means the message has been handled or dispatched here and must not be dispatched again.
BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG msg) {
    if (!hDlg || !msg || !IsWindow(hDlg)) return FALSE;
    if (msg->hwnd != hDlg && !IsChild(hDlg, msg->hwnd)) return FALSE;
    Dialog* d = g_dialogs.get(hDlg);
    if (msg->message == WM_KEYDOWN && d) {
        HWND focus = GetFocus();
        // The focused control decides which keys it keeps: a request for all keys or for this
        // message covers Tab, Enter and Escape, while DLGC_WANTTAB covers Tab only.
        LRESULT code = focus ? SendMessageA(focus, WM_GETDLGCODE, msg->wParam, (LPARAM)msg) : 0;
        bool wants = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (wants || (code & DLGC_WANTTAB)) break;
            SendMessageA(hDlg, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
            return TRUE;
        case VK_RETURN: {
            if (wants) break;
            // Enter presses the focused push button before the default one. If there is neither,
            // IDOK is sent without a button handle.
            HWND target = focus && IsChild(hDlg, focus) && isPushButton(focus) ? focus : defaultButton(hDlg, d);
            WORD id = target ? WORD(ctlId(target)) : WORD(IDOK);
            pressButton(hDlg, id, target);
            return TRUE;
        }
        case VK_ESCAPE:
            if (wants) break;
            pressButton(hDlg, IDCANCEL, GetDlgItem(hDlg, IDCANCEL));
            return TRUE;
        default:
            break;
        }
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) { return nextTab(hDlg, hCtl, bPrevious != 0); }

LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SendMessageA(c, msg, wp, lp) : 0;
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int id, UINT check) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c) return FALSE;
    SendMessageA(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int id) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? UINT(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int id, LPSTR out, int cap) {
    // Cleared first, so the caller gets an empty string even if the control does not exist.
    if (out && cap > 0) out[0] = 0;
    HWND c = GetDlgItem(hDlg, id);
    if (!c || !out || cap <= 0) return 0;
    return UINT(GetWindowTextA(c, out, cap));
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int id, LPCSTR text) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SetWindowTextA(c, text) : FALSE;
}

// Accepts one whole number with optional blanks around it; any other trailing character makes it
// fail. Failure returns 0, so only translated tells it apart from a real 0.
UINT WINAPI GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char buf[64];
    if (!GetDlgItem(hDlg, id)) return 0;
    GetDlgItemTextA(hDlg, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    if (isSigned && (*p == '-' || *p == '+')) neg = *p++ == '-';
    if (*p < '0' || *p > '9') return 0;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + unsigned(*p++ - '0');
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit value cannot overflow however many digits follow.
        if (v > 0xFFFFFFFFull) return 0;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return 0;
    // The negative range reaches one further: -2147483648 is accepted and 2147483648 is not.
    if (isSigned && (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull)) return 0;
    if (translated) *translated = TRUE;
    return neg ? UINT(-(long long)v) : UINT(v);
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
    char buf[24];
    // The same bits print differently: 0xFFFFFFFF gives "-1" when signed and "4294967295" when
    // not.
    if (isSigned) snprintf(buf, sizeof buf, "%d", int(value));
    else snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemTextA(hDlg, id, buf);
}

// Converts dialog units to pixels with the base units of this dialog's font. At 6 by 13, a width
// of 50 becomes 75 and a height of 14 becomes 23. Fails for windows without dialog state.
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT r) {
    Dialog* d = g_dialogs.get(hDlg);
    if (!d || !r) return FALSE;
    r->left = mulDiv(r->left, d->cxChar, 4);
    r->right = mulDiv(r->right, d->cxChar, 4);
    r->top = mulDiv(r->top, d->cyChar, 8);
    r->bottom = mulDiv(r->bottom, d->cyChar, 8);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void) {
    int cx, cy;
    baseUnits((HFONT)GetStockObject(SYSTEM_FONT), &cx, &cy);
    return MAKELONG(cx, cy);
}

// ---- Message boxes ----

namespace {

struct BoxButton {
    int id;
    const char* text;
};

// The order sets both the placement from left to right and the index that the MB_DEFBUTTON flags
// refer to. Unlisted types get a single OK button.
std::vector<BoxButton> boxButtons(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "确定"}, {IDCANCEL, "取消"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "中止(&A)"}, {IDRETRY, "重试(&R)"}, {IDIGNORE, "忽略(&I)"}};
    case MB_YESNOCANCEL: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}, {IDCANCEL, "取消"}};
    case MB_YESNO: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "重试(&R)"}, {IDCANCEL, "取消"}};
    default: return {{IDOK, "确定"}};
    }
}

// Lives on the stack of MessageBoxA, which does not return before the box is gone.
struct BoxState {
    std::vector<BoxButton> buttons;
    bool hasCancel = false;
};

INT_PTR CALLBACK boxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        return TRUE;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        BoxState* s = (BoxState*)GetWindowLongPtrA(dlg, DWLP_USER);
        int id = LOWORD(wp);
        // Escape and the close box send IDCANCEL even if there is no such button. A box such as
        // Yes/No ignores it, so the user has to choose.
        if (id == IDCANCEL && s && !s->hasCancel) {
            if (s->buttons.size() == 1 && s->buttons[0].id == IDOK) id = IDOK;  // Escape on a lone OK answers OK
            else return TRUE;
        }
        EndDialog(dlg, id);
        return TRUE;
    }
    return FALSE;
}

// A DLGTEMPLATE built in memory: static text, icon area and the buttons.
struct TemplateBuilder {
    std::vector<uint8_t> d;
    void u16(unsigned v) {
        d.push_back(uint8_t(v));
        d.push_back(uint8_t(v >> 8));
    }
    void u32(DWORD v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Pads with zeros to the 4-byte boundary that Reader::align4 skips to before each item.
    void align() {
        while (d.size() % 4) d.push_back(0);
    }
    void wstr(const char* gbk) {
        // The length -1 includes the terminator in n, so it is written with the text. If the
        // conversion fails, a lone terminator keeps the template readable.
        int n = MultiByteToWideChar(CP_ACP, 0, gbk, -1, nullptr, 0);
        std::vector<WCHAR> w(size_t(std::max(n, 1)));
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, gbk, -1, (LPWSTR)w.data(), n);
        else w[0] = 0;
        for (WCHAR c : w) u16(c);
    }
};

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    qw_register_control_classes();
    const char* cap = caption ? caption : "错误";
    const char* body = text ? text : "";
    qw_log_event("messagebox caption=\"%s\" text=\"%s\"", cap, body);

    BoxState state;
    state.buttons = boxButtons(type);
    for (const BoxButton& b : state.buttons)
        if (b.id == IDCANCEL) state.hasCancel = true;
    // MB_DEFBUTTON2 is 0x100 and gives index 1. An index beyond the last button falls back to the
    // first.
    int defIndex = int((type & MB_DEFMASK) >> 8);
    if (defIndex >= int(state.buttons.size())) defIndex = 0;

    // Measure the text with the dialog font to size the box in dialog units.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, "MS Shell Dlg");
    int cxChar = 6, cyChar = 13;
    baseUnits(font ? font : (HFONT)GetStockObject(SYSTEM_FONT), &cxChar, &cyChar);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    // Text wraps at 400 pixels; DT_CALCRECT draws nothing and sets the rectangle to the size
    // needed.
    RECT tr{0, 0, 400, 0};
    DrawTextA(dc, body, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (font) DeleteObject(font);

    bool icon = (type & MB_ICONMASK) != 0;
    // Turns pixels back into dialog units, the reverse of what createFromTemplate does, with a
    // little spare for rounding. 120 pixels at a character width of 6 give 80 + 2 = 82 units,
    // which become 123 pixels.
    int textDluW = std::max(40, mulDiv(tr.right - tr.left, 4, cxChar) + 2);
    int textDluH = std::max(8, mulDiv(tr.bottom - tr.top, 8, cyChar) + 1);
    int left = icon ? 36 : 10;
    int nb = int(state.buttons.size());
    // Buttons are 50 units wide with gaps of 6, so two need 106. The box takes the wider of the
    // text and the button row.
    int buttonsW = nb * 50 + (nb - 1) * 6;
    int width = std::max(left + textDluW + 10, buttonsW + 20);
    int height = std::max(textDluH, icon ? 20 : 0) + 14 + 14 + 10;

    TemplateBuilder tb;
    tb.u32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
    tb.u32((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
    // Must match the number of item calls below, because the parser reads exactly this many items.
    tb.u16(unsigned(1 + nb));
    tb.u16(0);
    tb.u16(0);
    tb.u16(unsigned(width));
    tb.u16(unsigned(height));
    tb.u16(0);
    tb.u16(0);
    tb.wstr(cap);
    // 9 points become 12 pixels, the height used for measuring above.
    tb.u16(9);
    tb.wstr("MS Shell Dlg");
    // Writes the fields in the order in which parseTemplate reads the classic layout. The 0xFFFF
    // word marks the class as an ordinal, and the last word says that there is no creation data.
    auto item = [&](DWORD style, int x, int y, int cx, int cy, int id, unsigned atom, const char* t) {
        tb.align();
        tb.u32(style | WS_CHILD | WS_VISIBLE);
        tb.u32(0);
        tb.u16(unsigned(x));
        tb.u16(unsigned(y));
        tb.u16(unsigned(cx));
        tb.u16(unsigned(cy));
        tb.u16(unsigned(id));
        tb.u16(0xFFFF);
        tb.u16(atom);
        tb.wstr(t);
        tb.u16(0);
    };
    // SS_NOPREFIX matches DT_NOPREFIX in the measurement, so an ampersand in the text is shown as
    // it is.
    item(SS_LEFT | SS_NOPREFIX, left, 10, textDluW, textDluH, 0xFFFF, 0x82, body);
    int bx = (width - buttonsW) / 2, by = height - 14 - 7;
    for (int i = 0; i < nb; ++i) {
        DWORD style = (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        item(style, bx + i * 56, by, 50, 14, state.buttons[size_t(i)].id, 0x80, state.buttons[size_t(i)].text);
    }

    TemplateT t;
    if (!parseTemplate(tb.d.data(), tb.d.size(), &t)) return 0;
    HWND dlg = createFromTemplate(nullptr, t, owner, boxProc, (LPARAM)&state, true, nullptr);
    if (!dlg) return 0;
    if (Dialog* d = g_dialogs.get(dlg)) d->defId = WORD(state.buttons[size_t(defIndex)].id);
    // Creation focused the first button. Since Enter presses the focused button before the default
    // one, the focus has to move to the default.
    if (HWND db = GetDlgItem(dlg, state.buttons[size_t(defIndex)].id)) SetFocus(db);
    INT_PTR r = runModal(dlg, owner);
    // Callers of MessageBoxA expect 0 for failure, whereas runModal reports -1.
    return r < 0 ? 0 : int(r);
}
