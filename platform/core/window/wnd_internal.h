// Internal model of the window core: classes, windows, the thread's queue state.
// One GUI thread: the programs are single-threaded, only posting is locked.
#pragma once

#include "windows.h"
#include "shellapi.h"
#include "qw_driver.h"
#include "qw_seams.h"

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qwwnd {

struct WndClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<uint8_t> extra;
    int windows = 0;  // live windows of the class
};

struct Window {
    HWND handle = nullptr;
    WndClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HICON iconBig = nullptr, iconSmall = nullptr;  // WM_SETICON
    HINSTANCE instance = nullptr;
    Window* parent = nullptr;  // child windows only
    HWND owner = nullptr;      // top-level windows only
    std::vector<Window*> children;  // z-order, topmost first
    RECT rect{};        // parent-client coordinates (child) or screen (top-level)
    RECT normalRect{};  // where a minimized window returns to
    HMENU menu = nullptr;  // menu bar of a top-level, id of a child
    LONG_PTR userData = 0;
    std::vector<uint8_t> extra;
    HRGN region = nullptr;            // window coordinates
    cairo_region_t* update = nullptr;  // client coordinates
    bool erasePending = false;
    bool ncPaintPending = false;
    bool inPaint = false;
    bool destroying = false;
    bool created = false;  // WM_NCCREATE went through
    cairo_surface_t* surface = nullptr;  // top-level only

    bool isChild() const { return (style & WS_CHILD) != 0 && parent != nullptr; }
    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
    bool minimized() const { return (style & WS_MINIMIZE) != 0; }
    bool topmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
};

// Non-client layout of a window, in window coordinates.
struct NcLayout {
    RECT client{};
    RECT caption{};  // empty when no caption
    RECT closeBox{};
    RECT menuBar{};
    RECT vscroll{};
    RECT hscroll{};
    int border = 0;  // frame thickness
    int edge = 0;    // client edge
};

// Handles and lookup.
Window* get(HWND hwnd);  // null for invalid handles (sets no error)
Window* getOrFail(HWND hwnd);  // sets ERROR_INVALID_WINDOW_HANDLE when invalid
Window* desktop();  // its rectangle brought up to date from the driver
bool isDesktop(const Window* w);
std::vector<Window*>& topLevels();  // z-order, topmost first
Window* toplevelOf(Window* w);
bool isAncestor(Window* ancestor, Window* w);
WndClass* findClass(LPCSTR name);

// Geometry.
NcLayout ncLayout(const Window* w);
void computeClient(Window* w, RECT* clientInWindow);
RECT windowOnScreen(const Window* w);
RECT clientOnScreen(const Window* w);
POINT windowOriginInSurface(const Window* w);  // window rect origin inside its top-level's surface
bool reallyVisible(const Window* w);  // itself and every ancestor visible, not minimized

// Placement (SetWindowPos without argument checks) and its WM_SIZE/WM_MOVE.
// setPos marks in the WINDOWPOS of WM_WINDOWPOSCHANGED that the client area kept its size
// (its place) though the frame changed: DefWindowProcA sends WM_SIZE (WM_MOVE) when the
// window or only its client area (a menu bar given or taken) changed.
constexpr UINT kSwpNoClientSize = 0x0800, kSwpNoClientMove = 0x1000;
BOOL setPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags, const RECT* clientBefore = nullptr);
void sendMoveSize(Window* w, UINT swpFlags);
void minimize(HWND h, bool activateNext);
void restore(HWND h, bool activateIt);

// Hit testing by window shape (rectangle and region).
bool inShape(const Window* w, POINT screen);
Window* deepestAt(Window* w, POINT screen);
Window* toplevelAt(POINT screen);

// Painting.
void invalidate(Window* w, const RECT* clientRectOrNull, bool erase, bool children);
void invalidateWindowArea(Window* w, const RECT& rectInParentClient);  // parent client area
void invalidateAll(Window* w);  // client and non-client, children too
void ensureSurface(Window* w);
void paintNonClient(Window* w);

// Activation and focus.
void activate(Window* w, WORD how);
void activateOther(Window* leaving);
void focusLost(Window* subtree);  // focus or capture inside subtree goes away

// Queue.
void dropWindowMessages(HWND hwnd);
void killWindowTimers(HWND hwnd);
LRESULT send(Window* w, UINT msg, WPARAM wp, LPARAM lp);

// Top-level change notifications (driver and event log).
void notifyPlacement(Window* w, bool moved, bool sized);
void notifyShown(Window* w, bool visible);
void notifyRegion(Window* w);
void notifyChild(Window* w, QwChildChange change);

// Caption-drag and close-box tracking started by DefWindowProcA.
void startMoveDrag(Window* w, POINT cursorScreen);
extern HWND g_closePressed;
extern const QwMenuHooks* g_menuHooks;
extern const QwListHooks* g_listHooks;

// Log helpers.
std::string rectText(const RECT& r);
std::string titleOf(const Window* w);

}  // namespace qwwnd
