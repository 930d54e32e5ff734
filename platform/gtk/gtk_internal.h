// State shared by the parts of the GTK driver.
#pragma once

#include "qw_gtk.h"
#include "qw_seams.h"

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>

namespace qwgtk {

struct Native;  // a native widget mirroring a child control

// One top-level window of the core on screen.
struct Win {
    HWND hwnd = nullptr;
    GtkWidget* window = nullptr;   // GtkWindow
    GtkWidget* box = nullptr;      // vertical box: [menu bar] + layer
    GtkWidget* menubar = nullptr;  // decorated windows with a menu
    GtkWidget* layer = nullptr;    // GtkOverlay: drawing area below, native controls above
    GtkWidget* area = nullptr;     // shows the window surface
    GtkWidget* fixed = nullptr;    // holds the native controls at client positions
    GtkIMContext* im = nullptr;
    bool decorated = false;  // the window manager draws caption and frame
    bool transientKind = false;  // menus and drop-down lists: unmanaged, never focused
    RECT wr{};  // window rectangle as the core has it
    RECT cr{};  // client rectangle on screen as the core has it
    int realX = INT32_MIN, realY = INT32_MIN;  // where the area really is on screen
    bool movePending = false;
    int moveX = 0, moveY = 0;
    gint64 moveSince = 0;
    guint settleCheck = 0;  // timeout that looks at the position once the window manager settled
    HMENU menu = nullptr;
    bool shown = false;
    std::map<HWND, Native*> natives;  // owned, freed by dropNatives
    bool painted = false;  // GTK drew the window since it was last shown
    unsigned long shownAt = 0;  // the user's presses counted when it was last shown
    void* xgc = nullptr;            // Xlib GC for pixels pushed straight to the X window
    unsigned long xgcXid = 0;       // the X window it was made for
    ~Win();
};

Win* find(HWND hwnd);
// Screen origin of what the area shows (window origin, or client origin when decorated).
POINT contentOrigin(const Win* w);
// Size and place the GTK window again after its content changed (menu bar).
void relayout(Win* w);
// Calls into the core are made outside GTK's signal handlers: queued, run by the wait loop.
void toCore(std::function<void()> action);
// Input reached the core: a waiting message loop returns.
void inputArrived();
// The user pressed a button or a key: focus changes after it are the user's choice.
void userActed();
unsigned long userPresses();
// Focus GTK reports for `top` comes late when, since the presses counted when it came, the
// program showed and activated another window (a chooser closed, the program went on to a
// message box): taking it would put the old window over the new one, with no window
// manager to keep their order.
bool focusIsStale(HWND top, unsigned long presses);

// Input (gtk_input.cpp): connects the mouse, keyboard and input method signals.
void connectInput(Win* w);
// Menus (gtk_menu.cpp): builds or rebuilds the menu bar when the window's menu changed;
// itemsChanged rebuilds it even when the bar is the same menu (items edited).
void syncMenu(Win* w, bool itemsChanged = false);
// Native controls (gtk_controls.cpp).
void childChanged(HWND child, QwChildChange change);
// A press the window itself got, over a native that GTK did not give it to (text views
// and their scroll bars under the pass-through layer): handled like a press on it; false
// when over none.
bool pressOnNative(Win* w, GdkEventButton* e);
void dropNatives(Win* w);
// New pixels over mirrored controls: read their state again.
void nativesRepainted(Win* w, const RECT* rectInWindowOrNull);
bool nativeHasFocus(Win* w);
// Tray (gtk_tray.cpp) and file choosers (gtk_chooser.cpp).
void trayChanged(QwTrayAction action, HWND hwnd, UINT id, const char* gbkTip);
bool chooseFile(HWND owner, bool save, const char* filter, char* out, size_t outSize);

std::string utf8(const char* gbk);
// A new pixbuf of the icon's pixels (the caller unrefs it), null without them.
GdkPixbuf* pixbufFromIcon(HICON icon);
// A Win32 label ("&File", "&&" for a literal &) as a GTK mnemonic label (UTF-8 in and out).
std::string mnemonic(const std::string& text);

}  // namespace qwgtk
