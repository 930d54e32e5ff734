// BUTTON (push, default push, check boxes, group box) and STATIC.
#include "ctl_internal.h"

namespace qwctl {
namespace {

// State of one button window, held in g_buttons from WM_NCCREATE to WM_NCDESTROY. pushed is the
// sunken look, and tracking says that a mouse press is being followed; the space key sets pushed
// without tracking. A null font stands for the default one, and a font that was set is not deleted
// here.
struct Button {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool tracking = false;
    bool focused = false;
    HFONT font = nullptr;
};
StateMap<Button> g_buttons;

UINT kind(HWND hwnd) { return styleOf(hwnd) & BS_TYPEMASK; }
// Radio buttons count as well, so they share the check state and the drawing of the boxes.
bool isCheck(UINT k) {
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE || k == BS_RADIOBUTTON ||
           k == BS_AUTORADIOBUTTON;
}

std::string windowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    // One byte more than the length, for the NUL that GetWindowTextA writes. The resize then cuts
    // the string to what was copied, which leaves it empty on failure.
    std::string s(size_t(n) + 1, '\0');
    int got = GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(size_t(got > 0 ? got : 0));
    return s;
}

// Draws one of three looks: a group box, a box with a mark and a label, or a push button, which
// also serves check boxes with BS_PUSHLIKE. Each look fills the whole client area itself, because
// WM_ERASEBKGND paints nothing.
void paintButton(HWND hwnd, Button* b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HGDIOBJ oldFont = SelectObject(dc, b->font ? b->font : defaultFont());
    SetBkMode(dc, TRANSPARENT);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    DWORD style = styleOf(hwnd);
    UINT k = style & BS_TYPEMASK;
    std::string text = windowText(hwnd);
    COLORREF textColour = enabled ? sysColor(COLOR_BTNTEXT) : sysColor(COLOR_GRAYTEXT);

    if (k == BS_GROUPBOX) {
        SetTextColor(dc, textColour);
        HBRUSH bg = parentBrush(hwnd, dc, WM_CTLCOLORSTATIC, sysBrush(COLOR_BTNFACE));
        FillRect(dc, &rc, bg);
        int h = fontHeight(dc);
        RECT frame = rc;
        // The frame starts half a text line down, so that the caption sits across its top edge.
        frame.top += h / 2;
        RECT inner = frame;
        InflateRect(&inner, -1, -1);
        drawFrame(dc, inner, sysColor(COLOR_BTNHIGHLIGHT));
        RECT outer = frame;
        outer.right -= 1;
        outer.bottom -= 1;
        drawFrame(dc, outer, sysColor(COLOR_BTNSHADOW));
        if (!text.empty()) {
            // The caption gets a filled strip that interrupts the frame line, with 2 pixels to
            // spare on either side: a text 50 wide gives a strip from 8 to 62 and starts at 10. A
            // long caption is cut 2 pixels short of the right edge.
            RECT tr{rc.left + 8, rc.top, rc.left + 8 + textWidth(dc, text.data(), int(text.size())) + 4, rc.top + h};
            if (tr.right > rc.right - 2) tr.right = rc.right - 2;
            FillRect(dc, &tr, bg);
            tr.left += 2;
            DrawTextA(dc, text.data(), int(text.size()), &tr, DT_LEFT | DT_TOP | DT_SINGLELINE);
        }
    } else if (isCheck(k) && !(style & BS_PUSHLIKE)) {
        SetTextColor(dc, textColour);
        FillRect(dc, &rc, parentBrush(hwnd, dc, WM_CTLCOLORSTATIC, sysBrush(COLOR_BTNFACE)));
        const int box = 13;
        // Centres the box vertically: in a height of 21 it starts at 4.
        int top = rc.top + (rc.bottom - rc.top - box) / 2;
        RECT br{rc.left, top, rc.left + box, top + box};
        bool leftText = (style & BS_LEFTTEXT) != 0;
        if (leftText) OffsetRect(&br, rc.right - box, 0);
        fillSolid(dc, br, (b->pushed || !enabled) ? sysColor(COLOR_BTNFACE) : sysColor(COLOR_WINDOW));
        drawEdge3d(dc, br, true);
        if (b->check != BST_UNCHECKED) {
            // The condition joins both tests, so an indeterminate or a disabled box gets the grey
            // mark.
            COLORREF mark = b->check == BST_INDETERMINATE || !enabled ? sysColor(COLOR_GRAYTEXT) : sysColor(COLOR_WINDOWTEXT);
            int x = br.left + 3, y = br.top + 5;
            // The tick is a short stroke down and a longer one up, drawn three times, each a pixel
            // lower, to give it thickness.
            for (int i = 0; i < 3; ++i) {
                drawLine(dc, x, y + i, x + 2, y + 2 + i, mark);
                drawLine(dc, x + 2, y + 2 + i, x + 7, y - 3 + i, mark);
            }
        }
        RECT tr = rc;
        if (leftText) tr.right = br.left - 4;
        else tr.left = br.right + 4;
        DrawTextA(dc, text.data(), int(text.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (b->focused && !text.empty()) {
            RECT fr = tr;
            fr.right = fr.left + textWidth(dc, text.data(), int(text.size())) + 2;
            // Shrinks the frame to the text height plus a pixel above and below: a height of 21
            // with a font of 15 gives -2, hence a frame 17 high.
            InflateRect(&fr, 1, -((fr.bottom - fr.top) - fontHeight(dc)) / 2 + 1);
            drawFrame(dc, fr, sysColor(COLOR_BTNSHADOW));
        }
    } else {
        // A push-like check box stays sunken while it is checked; the indeterminate state does not
        // sink it.
        bool pressed = b->pushed || (isCheck(k) && b->check == BST_CHECKED);
        fillSolid(dc, rc, sysColor(COLOR_BTNFACE));
        RECT edge = rc;
        bool isDefault = k == BS_DEFPUSHBUTTON;
        if (isDefault) {
            drawFrame(dc, edge, sysColor(COLOR_WINDOWFRAME));
            // Makes room for the dark frame of the default button, so that the edge is drawn
            // inside it.
            InflateRect(&edge, -1, -1);
        }
        if (pressed) drawFrame(dc, edge, sysColor(COLOR_BTNSHADOW));
        else drawEdge3d(dc, edge, false);
        RECT tr = rc;
        // The label moves a pixel right and down with the sunken face.
        if (pressed) OffsetRect(&tr, 1, 1);
        SetTextColor(dc, textColour);
        DrawTextA(dc, text.data(), int(text.size()), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (b->focused) {
            RECT fr = rc;
            InflateRect(&fr, -4, -4);
            drawFrame(dc, fr, sysColor(COLOR_BTNSHADOW));
        }
    }
    // The previous font goes back before EndPaint gives up the device context, so the button's
    // font is not left selected in it.
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Brings the state into the range the style allows before storing it: indeterminate sent to a
// plain check box becomes checked, as does any value above it. An unchanged state causes neither a
// repaint nor a stateChanged call.
void setCheck(HWND hwnd, Button* b, UINT state) {
    UINT k = kind(hwnd);
    if (!isCheck(k)) return;
    if (state > BST_INDETERMINATE) state = BST_CHECKED;
    if (state == BST_INDETERMINATE && k != BS_3STATE && k != BS_AUTO3STATE) state = BST_CHECKED;
    if (b->check == state) return;
    b->check = state;
    InvalidateRect(hwnd, nullptr, TRUE);
    stateChanged(hwnd);
}

// What a completed click does: auto boxes toggle themselves, the parent hears of it.
void clicked(HWND hwnd, Button* b) {
    // A two-state auto box swaps its state, and a three-state one runs 0, 1, 2 and back to 0.
    // Boxes without an auto style keep their state and leave the change to the parent.
    UINT k = kind(hwnd);
    if (k == BS_AUTOCHECKBOX) setCheck(hwnd, b, b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    else if (k == BS_AUTO3STATE) setCheck(hwnd, b, (b->check + 1) % 3);
    else if (k == BS_AUTORADIOBUTTON) setCheck(hwnd, b, BST_CHECKED);
    // Comes last, so a parent that asks with BM_GETCHECK on this notice gets the new state.
    notifyParent(hwnd, BN_CLICKED);
}

bool inside(HWND hwnd, LPARAM lp) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The casts keep the sign. While the mouse is captured, a point left of the button has a
    // negative x: 0xFFFB must read as -5, not 65531.
    POINT pt{(SHORT)LOWORD(lp), (SHORT)HIWORD(lp)};
    return PtInRect(&rc, pt) != 0;
}

void setPushed(HWND hwnd, Button* b, bool pushed) {
    // Mouse moves come through here constantly, so an unchanged look must not cause a repaint.
    if (b->pushed == pushed) return;
    b->pushed = pushed;
    InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

LRESULT CALLBACK buttonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Button* b = g_buttons.get(hwnd);
    // Without state, everything but the two creation messages goes to the default procedure, so
    // the cases below may use b freely. WM_NCCREATE builds the state, and WM_CREATE falls to the
    // default case, which does not touch b.
    if (!b && msg != WM_NCCREATE && msg != WM_CREATE) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE:
        g_buttons.create(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCDESTROY:
        // b points at erased state from here on and must not be used again.
        g_buttons.erase(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCHITTEST:
        if (kind(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;  // clicks reach the controls it frames
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_PAINT:
        paintButton(hwnd, b);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, which avoids flicker; paintButton covers the whole
        // area.
        return 1;
    case WM_SETFONT:
        b->font = (HFONT)wp;
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
        stateChanged(hwnd);
        return 0;
    case WM_GETFONT:
        return (LRESULT)b->font;
    case WM_SETTEXT: {
        // The default procedure stores the text first, because painting reads it back from the
        // window.
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: {
        UINT k = kind(hwnd);
        if (k == BS_GROUPBOX) return DLGC_STATIC;
        if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (k == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case BM_GETCHECK:
        return isCheck(kind(hwnd)) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK:
        setCheck(hwnd, b, UINT(wp));
        return 0;
    case BM_GETSTATE:
        // Combines the check value with two flags: checked, pushed and focused together give 1 + 4
        // + 8 = 13.
        return (isCheck(kind(hwnd)) ? b->check : 0) | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        setPushed(hwnd, b, wp != 0);
        return 0;
    case BM_SETSTYLE: {
        // Replaces only the low 16 bits, which hold the button styles; window styles such as
        // WS_VISIBLE are in the high half and stay.
        DWORD style = (styleOf(hwnd) & ~0xFFFFu) | (DWORD(wp) & 0xFFFF);
        SetWindowLongA(hwnd, GWL_STYLE, LONG(style));
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
        stateChanged(hwnd);  // default and plain push buttons look different
        return 0;
    }
    case BM_CLICK:
        // Goes straight to the completed click, without showing the button as pushed in between.
        if (!IsWindowEnabled(hwnd) || kind(hwnd) == BS_GROUPBOX) return 0;
        clicked(hwnd, b);
        return 0;
    case WM_LBUTTONDOWN:
    // Treated like a first press, so the second of two quick clicks is not lost.
    case WM_LBUTTONDBLCLK:
        if (kind(hwnd) == BS_GROUPBOX) return 0;
        SetFocus(hwnd);
        // Capture keeps the moves and the release coming here when the pointer leaves the button.
        SetCapture(hwnd);
        b->tracking = true;
        setPushed(hwnd, b, true);
        return 0;
    case WM_MOUSEMOVE:
        if (b->tracking) setPushed(hwnd, b, inside(hwnd, lp));
        return 0;
    case WM_LBUTTONUP: {
        if (!b->tracking) return 0;
        // Worked out before setPushed clears the flag. A release outside the button ends the press
        // without a click.
        bool wasPushed = b->pushed && inside(hwnd, lp);
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED, so that case finds nothing
        // left to cancel.
        b->tracking = false;
        setPushed(hwnd, b, false);
        ReleaseCapture();
        if (wasPushed) clicked(hwnd, b);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture was taken away in the middle of a press: the button springs back and no click
        // follows.
        if (b->tracking) {
            b->tracking = false;
            setPushed(hwnd, b, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE && kind(hwnd) != BS_GROUPBOX) {
            setPushed(hwnd, b, true);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_KEYUP:
        // The click happens on release, and only if the button is still pushed, so a space key
        // pressed elsewhere and released here does nothing.
        if (wp == VK_SPACE && b->pushed) {
            setPushed(hwnd, b, false);
            clicked(hwnd, b);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_SETFOCUS:
        b->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        // Losing the focus cancels a press made with the space key; a mouse press is left to the
        // capture handling.
        if (b->pushed && !b->tracking) setPushed(hwnd, b, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace qwctl

// Performs the effect of a completed click without mouse messages or the pushed look. Returns
// false, with nothing done, for a window without button state, a disabled button or a group box.
bool qw_user_click(HWND hwnd) {
    using namespace qwctl;
    Button* b = g_buttons.get(hwnd);
    if (!b || !IsWindowEnabled(hwnd) || kind(hwnd) == BS_GROUPBOX) return false;
    clicked(hwnd, b);
    return true;
}

namespace qwctl {
namespace {

// State of one static control, with the same lifetime as that of a button; a null font again
// stands for the default.
struct Static {
    HFONT font = nullptr;
};
StateMap<Static> g_statics;

void paintStatic(HWND hwnd, Static* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = styleOf(hwnd);
    DWORD type = style & SS_TYPEMASK;
    HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : defaultFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(hwnd) ? sysColor(COLOR_WINDOWTEXT) : sysColor(COLOR_GRAYTEXT));
    HBRUSH bg = parentBrush(hwnd, dc, WM_CTLCOLORSTATIC, sysBrush(COLOR_BTNFACE));
    // The three filled types cover the whole area by themselves; the others lay down the parent's
    // brush first.
    switch (type) {
    case SS_BLACKRECT: fillSolid(dc, rc, sysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: fillSolid(dc, rc, sysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: fillSolid(dc, rc, sysColor(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: FillRect(dc, &rc, bg); drawFrame(dc, rc, sysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FillRect(dc, &rc, bg); drawFrame(dc, rc, sysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FillRect(dc, &rc, bg); drawFrame(dc, rc, sysColor(COLOR_WINDOW)); break;
    // An etched line is a shadow line with a highlight line directly beside it.
    case SS_ETCHEDHORZ: FillRect(dc, &rc, bg); drawLine(dc, rc.left, rc.top, rc.right, rc.top, sysColor(COLOR_BTNSHADOW));
        drawLine(dc, rc.left, rc.top + 1, rc.right, rc.top + 1, sysColor(COLOR_BTNHIGHLIGHT)); break;
    case SS_ETCHEDVERT: FillRect(dc, &rc, bg); drawLine(dc, rc.left, rc.top, rc.left, rc.bottom, sysColor(COLOR_BTNSHADOW));
        drawLine(dc, rc.left + 1, rc.top, rc.left + 1, rc.bottom, sysColor(COLOR_BTNHIGHLIGHT)); break;
    case SS_ETCHEDFRAME: FillRect(dc, &rc, bg); drawEdge3d(dc, rc, true); break;
    default: {
        FillRect(dc, &rc, bg);
        std::string text = windowText(hwnd);
        UINT fmt = DT_TOP;
        if (type == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
        else if (type == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
        else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) fmt |= DT_LEFT | DT_SINGLELINE;
        else fmt |= DT_LEFT | DT_WORDBREAK;
        if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
        // DrawText centres vertically only in single-line mode, so wrapping is given up here.
        if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        if (!text.empty()) DrawTextA(dc, text.data(), int(text.size()), &rc, fmt);
    }
    }
    // Drawn last, so that the edge lies on top of the content.
    if (style & SS_SUNKEN) drawEdge3d(dc, rc, true);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK staticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Static* s = g_statics.get(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE:
        g_statics.create(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCDESTROY:
        g_statics.erase(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCHITTEST:
        // Without SS_NOTIFY the control lets the mouse through to the window beneath it.
        if (!(styleOf(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_PAINT:
        paintStatic(hwnd, s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        s->font = (HFONT)wp;
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)s->font;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        // Reported on the press itself; unlike a button, it does not wait for the release.
        if (styleOf(hwnd) & SS_NOTIFY) notifyParent(hwnd, 0 /* STN_CLICKED */);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace qwctl
