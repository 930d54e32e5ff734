// user32 subset: window classes, windows, messages, timers, painting, input state, system
// metrics and rectangle helpers. Controls, dialogs, menus and message boxes: qw_controls.h.
#pragma once

#include "qw_types.h"

// ---- Window messages ----
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
// LOWORD(wParam) carries one of the WA_ codes below. The high word reports the minimized state, so
// comparing the whole wParam with a WA_ code can fail.
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// Ends a message loop by making GetMessage return 0. It is not delivered to a window procedure, so
// cleanup belongs in WM_DESTROY or WM_NCDESTROY.
#define WM_QUIT 0x0012
// wParam is the HDC to erase with. A nonzero return says the background is done; zero leaves it to
// the painter, who sees fErase set in PAINTSTRUCT.
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define ENDSESSION_CLOSEAPP 0x00000001
#define ENDSESSION_CRITICAL 0x40000000
// This is the top bit of a 32-bit value and may be combined with the other ENDSESSION_ flags in
// lParam, so test it with & and not with ==.
#define ENDSESSION_LOGOFF 0x80000000
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2
// Comes before WM_CREATE despite its higher number. It carries the same CREATESTRUCT, which makes
// it the usual place to attach per-window data; returning FALSE cancels the creation.
#define WM_NCCREATE 0x0081
// Comes after WM_DESTROY, and after the children are gone. State that other handlers still use
// during teardown should live until here.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// The non-client mouse messages sit 0x160 below their client twins: 0x00A1 + 0x160 is
// WM_LBUTTONDOWN, 0x0201. Here wParam is a hit-test code and lParam holds screen coordinates, so
// the handlers cannot be shared unchanged.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
// Shares its value with WM_KEYDOWN because it is a range bound for the PeekMessage and GetMessage
// filters. The two names cannot both be case labels in one switch.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
// Produced by TranslateMessage from a key-down message. A loop that leaves out that call delivers
// keys but no characters.
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
// The system-key messages are the plain ones plus 4. Handlers that swallow them without calling
// DefWindowProc lose the standard Alt-key actions.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
// In the WM_CTLCOLOR group wParam is the control's HDC and lParam the control's window. The
// handler returns a brush that it still owns, so a brush created anew for each message would leak.
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
// Lower bound for filtering mouse input, equal to WM_MOUSEMOVE. With WM_MOUSELAST it spans 0x0200
// to 0x020A.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Unlike the other messages in this range, lParam holds screen coordinates, so convert with
// ScreenToClient before hit testing. The turn is the high word of wParam and is signed: cast
// HIWORD to short or backward turns look like large positive values.
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
// Tells a window that it has lost the mouse capture, also when it did not release it itself. Drag
// state should be dropped here, not just on button up.
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
// Start of the range for messages private to a window class; WM_APP starts the one for the
// application. Standard controls use numbers from WM_USER up, so the same number means different
// things to different classes.
#define WM_USER 0x0400
#define WM_APP 0x8000

// ---- Window styles ----
#define WS_OVERLAPPED 0x00000000L
// With the L suffix this is a positive 64-bit constant on a 64-bit Linux host. GetWindowLongA
// returns the same style bit as a negative LONG, so test with & and do not compare for equality.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, WS_BORDER | WS_DLGFRAME. Check for a title bar with (style & WS_CAPTION) ==
// WS_CAPTION, since a window with just a border also gives a nonzero result for the plain & test.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// WS_GROUP and WS_TABSTOP reuse the bits of WS_MINIMIZEBOX and WS_MAXIMIZEBOX. The bit's meaning
// depends on the window: child controls read it as grouping or tab order, framed top-level windows
// as title-bar buttons.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Works out to 0x00CF0000. WS_OVERLAPPED adds nothing because it is zero, so it cannot be tested
// as a bit; an overlapped window is one with neither WS_POPUP nor WS_CHILD.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

// Extended styles travel in a separate DWORD and overlap the plain ones numerically:
// WS_EX_CONTROLPARENT equals WS_TABSTOP. Passing one in the other's argument compiles and sets an
// unrelated style.
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L

// ---- Class styles ----
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this style the second press of a double click arrives as another WM_LBUTTONDOWN and no
// WM_LBUTTONDBLCLK is sent.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// The smallest int, used as a marker instead of a coordinate. Code that takes positions must test
// for it before doing arithmetic, as subtracting from it overflows.
#define CW_USEDEFAULT ((int)0x80000000)

// ---- ShowWindow ----
#define SW_HIDE 0
// Several SW_ names share a value, such as SW_SHOWNORMAL and SW_NORMAL, so a switch can list just
// one of each pair.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// ---- SetWindowPos ----
#define SWP_NOSIZE 0x0001
// The SWP_NO flags switch things off, so passing 0 moves, resizes, restacks and activates the
// window. To change one aspect, name those to leave alone: SWP_NOMOVE | SWP_NOZORDER |
// SWP_NOACTIVATE for a plain resize.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

#define HWND_DESKTOP ((HWND)0)
// Has the same null value as HWND_DESKTOP; the meaning comes from the argument it is passed in.
#define HWND_TOP ((HWND)0)
// This and the negative values below are markers in a handle's clothing, not addresses. Compare
// against them before following an HWND as a pointer.
#define HWND_BOTTOM ((HWND)1)
// The cast through LONG_PTR widens -1 to pointer size first, giving all bits set on both 32-bit
// and 64-bit hosts.
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)

// ---- GetWindow ----
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

// ---- Window and class longs ----
#define GWL_WNDPROC (-4)
// Predefined slots have negative indexes so that zero and up can serve as byte offsets into the
// cbWndExtra storage.
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
// The GWLP_ names have the same numbers as the GWL_ ones. What differs is the call: pointer-sized
// slots need GetWindowLongPtrA and SetWindowLongPtrA.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

#define GCL_STYLE (-26)
// Class indexes are a separate set from the window indexes above: -12 is the cursor here but the
// id there.
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_WNDPROC (-24)
#define GCLP_HICONSM (-34)
#define GCW_ATOM (-32)

// ---- Mouse and keyboard ----
#define MK_LBUTTON 0x0001
// Bits in the wParam of mouse messages, not key codes. They do not match the VK_ values:
// MK_MBUTTON is 0x0010, which as a key code is VK_SHIFT.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Letters and digits have no names here because their codes are the upper-case ASCII characters,
// so the A key is 'A'.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key, not a menu key; the context-menu key is VK_APPS.
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The numpad digits are consecutive, so the digit is code - VK_NUMPAD0: 0x67 - 0x60 is 7.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The sided codes are for querying key state. Key messages carry the neutral VK_SHIFT, VK_CONTROL
// or VK_MENU in wParam, so a handler waiting for VK_LSHIFT there would not fire.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

// ---- Message queue ----
#define PM_NOREMOVE 0x0000
// PM_NOREMOVE is zero and so is the default when this bit is absent. A loop that peeks without
// PM_REMOVE sees the same message again.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif

// Timer periods are in milliseconds, and Win32 raises anything shorter than this to 10.
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// ---- Hit-test codes ----
#define HTERROR (-2)
// Hit codes can be negative, so keep them signed; this one passes the hit on to a window beneath
// in the same thread.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// The codes from HTLEFT to HTBOTTOMRIGHT are consecutive, so a sizing edge can be recognised by a
// range check from 10 to 17.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define HTHELP 21

// ---- System commands, activation, sizes ----
#define SC_SIZE 0xF000
// The low four bits of wParam in WM_SYSCOMMAND are used internally, so mask before comparing:
// 0xF012 & 0xFFF0 is 0xF010, SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

#define SIZE_RESTORED 0
// WM_SIZE with this code usually reports a client size of 0 by 0. Code that divides by the size or
// allocates buffers from it needs to handle that.
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define SB_HORZ 0
// Two sets share the SB_ prefix: the first three names choose a scroll bar, the rest are request
// codes in LOWORD(wParam) of the scroll messages. Thus SB_VERT and SB_LINEDOWN are both 1.
#define SB_VERT 1
#define SB_CTL 2
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// Sent repeatedly while the thumb is dragged; SB_THUMBPOSITION comes when it is let go. The
// position in the high word is 16 bits, so larger ranges need another source.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

// ---- Cursors ----
#define IDC_ARROW MAKEINTRESOURCEA(32512)
// Predefined cursors are ids in pointer form, loaded with a null instance. They must not be read
// as strings.
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)

// ---- System metrics ----
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
// The client area of a maximized window on the primary screen, hence smaller than SM_CXSCREEN and
// SM_CYSCREEN describe.
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_DBCSENABLED 42
#define SM_CMOUSEBUTTONS 43
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
// The virtual screen's origin can be negative when a monitor lies left of or above the primary
// one, so do not treat zero as the leftmost position.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

// ---- System colours (GetSysColor; a brush may be given as index + 1) ----
#define COLOR_SCROLLBAR 0
// The + 1 in the brush form keeps index 0, COLOR_SCROLLBAR, apart from a null brush. COLOR_WINDOW
// as a class background is (HBRUSH)(5 + 1).
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// Values for the thread's last-error code. The functions below signal failure by a zero or null
// result, and these numbers tell the reason.
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_INVALID_MENU_HANDLE 1401
#define ERROR_TLW_WITH_WSCHILD 1406
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_WINDOW_OF_OTHER_THREAD 1408
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CLASS_DOES_NOT_EXIST 1411
#define ERROR_CLASS_HAS_WINDOWS 1412
#define ERROR_INVALID_INDEX 1413
#define ERROR_NO_TIMER_RESOURCES 1450
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814

// ---- Types ----
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Returning FALSE stops the enumeration, so a callback that wants all the windows must return
// TRUE.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// Fill the unused fields with zero before registering; leftover stack values would be taken as
// handles, pointers or extra byte counts.
typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Bytes reserved in each window of the class, starting at zero and reached with nonnegative
    // indexes. A stored pointer takes sizeof(LONG_PTR), 8 bytes on a 64-bit host, not 4.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Either a brush or a system colour index + 1. Null means no automatic erasing, so the window
    // must paint its whole background itself.
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;
typedef WNDCLASSA WNDCLASS;

typedef struct tagWNDCLASSEXA {
    // Must be set to sizeof(WNDCLASSEXA) before the call; it identifies the layout being passed.
    // WNDCLASSA has no such field, so the two structs are not interchangeable.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;

// The fields run roughly in the reverse order of the CreateWindowExA arguments: cy before cx and y
// before x. Positional initialisers are easy to get wrong.
typedef struct tagCREATESTRUCTA {
    // The lpParam given to CreateWindowExA. It is the way to hand an object pointer to the window
    // procedure before the creating call has returned.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

typedef struct tagMSG {
    // Null for messages posted to a thread instead of a window. DispatchMessage has no procedure
    // to call for these, so the loop must handle them itself.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    // The cursor position in screen coordinates when the message was posted, which can differ from
    // the current GetCursorPos result.
    POINT pt;
} MSG, *PMSG, *LPMSG;

// Filled by BeginPaint and handed back unchanged to EndPaint, so keep it alive for the whole
// paint.
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    // The area needing repaint, in client coordinates. Drawing outside it is clipped away, so it
    // can be used to skip work.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    // Holds SWP_ bits. A handler of WM_WINDOWPOSCHANGING may edit this struct to alter the pending
    // change, but x and y are ignored while SWP_NOMOVE is set.
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    // The track sizes limit the whole window including its frame. To guarantee a client size,
    // enlarge it first with AdjustWindowRectEx.
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

// The program's entry point, called by the layer's main.
QW_EXTERN_C int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

// ---- Classes ----
QW_EXTERN_C ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
// Returns 0 on failure. The atom can stand in for the class name in later calls when passed in
// pointer form, as MAKEINTRESOURCEA does.
QW_EXTERN_C ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass);
QW_EXTERN_C BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
QW_EXTERN_C BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);
QW_EXTERN_C int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
QW_EXTERN_C ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex);
QW_EXTERN_C ULONG_PTR WINAPI SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// These plain aliases replace the bare identifier wherever it appears, so a C++ method called
// RegisterClass is renamed too in files that include this header.
#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA

// ---- Windows ----
QW_EXTERN_C HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                                        int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                        HINSTANCE hInstance, LPVOID lpParam);
// A function-like macro that supplies 0 for the extended style. It takes exactly 11 arguments, and
// its address cannot be taken; use CreateWindowExA for that.
#define CreateWindowA(cls, name, style, x, y, w, h, parent, menu, inst, param) \
    CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
#define CreateWindowEx CreateWindowExA
#define CreateWindow CreateWindowA
QW_EXTERN_C BOOL WINAPI DestroyWindow(HWND hWnd);
QW_EXTERN_C BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
// Sends WM_PAINT straight to the window procedure if an update area is pending, so painting runs
// before this call returns.
QW_EXTERN_C BOOL WINAPI UpdateWindow(HWND hWnd);
QW_EXTERN_C BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
QW_EXTERN_C BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
QW_EXTERN_C BOOL WINAPI BringWindowToTop(HWND hWnd);
QW_EXTERN_C BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
QW_EXTERN_C BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
QW_EXTERN_C BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
// Grows a desired client rectangle to the window rectangle, in place. The origin usually moves to
// negative values, so use right - left and bottom - top as the size.
QW_EXTERN_C BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
QW_EXTERN_C HWND WINAPI GetDesktopWindow(void);
QW_EXTERN_C BOOL WINAPI IsWindow(HWND hWnd);
QW_EXTERN_C BOOL WINAPI IsWindowVisible(HWND hWnd);
QW_EXTERN_C BOOL WINAPI IsWindowEnabled(HWND hWnd);
QW_EXTERN_C BOOL WINAPI IsIconic(HWND hWnd);
QW_EXTERN_C BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
QW_EXTERN_C BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
QW_EXTERN_C HWND WINAPI GetParent(HWND hWnd);
QW_EXTERN_C HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
QW_EXTERN_C HWND WINAPI GetTopWindow(HWND hWnd);
QW_EXTERN_C BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
QW_EXTERN_C HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
QW_EXTERN_C HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
QW_EXTERN_C int WINAPI GetDlgCtrlID(HWND hWnd);
// nMaxCount counts the terminating zero, while the returned length does not. A buffer sized from
// GetWindowTextLengthA therefore needs one more byte.
QW_EXTERN_C int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
QW_EXTERN_C int WINAPI GetWindowTextLengthA(HWND hWnd);
QW_EXTERN_C BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
#define GetWindowText GetWindowTextA
#define SetWindowText SetWindowTextA
// Returns 32 bits, enough for styles and ids. A pointer or handle on a 64-bit host needs
// GetWindowLongPtrA.
QW_EXTERN_C LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex);
QW_EXTERN_C LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
QW_EXTERN_C LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
// Returns the old value, and an old value of 0 looks like failure. Clear the last error beforehand
// to tell them apart.
QW_EXTERN_C LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
QW_EXTERN_C HMENU WINAPI GetMenu(HWND hWnd);
QW_EXTERN_C BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu);
QW_EXTERN_C BOOL WINAPI DrawMenuBar(HWND hWnd);

// ---- Coordinates ----
QW_EXTERN_C BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
QW_EXTERN_C BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
// Converts in place. A RECT has the layout of two POINTs, so it can be passed by cast with cPoints
// set to 2; a null window stands for the screen.
QW_EXTERN_C int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
QW_EXTERN_C HWND WINAPI WindowFromPoint(POINT Point);
QW_EXTERN_C HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point);

// ---- Regions of windows (the HRGN is owned by the window once set) ----
QW_EXTERN_C int WINAPI SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
// Copies into a region the caller has already created and still owns, in contrast to the handover
// in SetWindowRgn.
QW_EXTERN_C int WINAPI GetWindowRgn(HWND hWnd, HRGN hRgn);

// ---- Messages ----
QW_EXTERN_C LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Queues and returns at once, unlike SendMessageA, which waits for the result. Pointers to the
// caller's locals must not be posted, since they may be gone on delivery.
QW_EXTERN_C BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
QW_EXTERN_C BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
QW_EXTERN_C void WINAPI PostQuitMessage(int nExitCode);
QW_EXTERN_C BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Returns -1 on error as well as 0 for WM_QUIT, so a loop should test for a result greater than 0.
QW_EXTERN_C BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
QW_EXTERN_C BOOL WINAPI WaitMessage(void);
QW_EXTERN_C BOOL WINAPI TranslateMessage(const MSG* lpMsg);
QW_EXTERN_C LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
QW_EXTERN_C LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Use this to chain to a procedure replaced through GWLP_WNDPROC, passing the same four message
// arguments.
QW_EXTERN_C LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
QW_EXTERN_C LONG WINAPI GetMessageTime(void);
QW_EXTERN_C DWORD WINAPI GetMessagePos(void);
QW_EXTERN_C BOOL WINAPI InSendMessage(void);
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define PeekMessage PeekMessageA
#define GetMessage GetMessageA
#define DispatchMessage DispatchMessageA
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA

// ---- Timers ----
QW_EXTERN_C UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
QW_EXTERN_C BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---- Painting ----
QW_EXTERN_C BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
QW_EXTERN_C BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
QW_EXTERN_C BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
QW_EXTERN_C BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn);
QW_EXTERN_C BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Validates the update area. A WM_PAINT handler that skips BeginPaint and does not validate
// otherwise gets the message again and again.
QW_EXTERN_C HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
// Pairs with BeginPaint and releases its HDC, which must not be used afterwards.
QW_EXTERN_C BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

// ---- Input state: focus, activation, capture, cursor, keys ----
QW_EXTERN_C HWND WINAPI SetFocus(HWND hWnd);
QW_EXTERN_C HWND WINAPI GetFocus(void);
QW_EXTERN_C HWND WINAPI SetActiveWindow(HWND hWnd);
QW_EXTERN_C HWND WINAPI GetActiveWindow(void);
QW_EXTERN_C BOOL WINAPI SetForegroundWindow(HWND hWnd);
QW_EXTERN_C HWND WINAPI GetForegroundWindow(void);
QW_EXTERN_C HWND WINAPI SetCapture(HWND hWnd);
QW_EXTERN_C BOOL WINAPI ReleaseCapture(void);
QW_EXTERN_C HWND WINAPI GetCapture(void);
QW_EXTERN_C HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
#define LoadCursor LoadCursorA
QW_EXTERN_C HCURSOR WINAPI SetCursor(HCURSOR hCursor);
QW_EXTERN_C HCURSOR WINAPI GetCursor(void);
QW_EXTERN_C BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
QW_EXTERN_C BOOL WINAPI SetCursorPos(int X, int Y);
// Adjusts a counter, not a flag: the cursor shows while the count is at least 0, so hides and
// shows must balance.
QW_EXTERN_C int WINAPI ShowCursor(BOOL bShow);
// A negative result means the key is down; the low bit is the toggle state of keys like
// VK_CAPITAL. It follows the messages read so far, while GetAsyncKeyState reports the present
// state.
QW_EXTERN_C SHORT WINAPI GetKeyState(int nVirtKey);
QW_EXTERN_C SHORT WINAPI GetAsyncKeyState(int vKey);
QW_EXTERN_C UINT WINAPI GetDoubleClickTime(void);

// ---- System ----
QW_EXTERN_C int WINAPI GetSystemMetrics(int nIndex);
QW_EXTERN_C DWORD WINAPI GetSysColor(int nIndex);

// ---- Rectangles ----
QW_EXTERN_C BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
QW_EXTERN_C BOOL WINAPI SetRectEmpty(LPRECT lprc);
QW_EXTERN_C BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
QW_EXTERN_C BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy);
QW_EXTERN_C BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy);
// Returns FALSE and an empty result when the rectangles do not overlap; ones that merely share an
// edge count as not overlapping.
QW_EXTERN_C BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
QW_EXTERN_C BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
QW_EXTERN_C BOOL WINAPI IsRectEmpty(const RECT* lprc);
QW_EXTERN_C BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2);
// Left and top are inside, right and bottom are not. For {0, 0, 10, 10} the point (9, 9) hits and
// (10, 5) misses, so adjoining rectangles never both claim a point.
QW_EXTERN_C BOOL WINAPI PtInRect(const RECT* lprc, POINT pt);
