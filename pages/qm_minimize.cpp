/*
 * Puts the main window away behind a tray icon and brings it back. Entering adds the icon and
 * hides the window; each step then looks for a pending request, blinks the icon with a matching
 * tip while one waits, and dispatches one message. A double click on the icon arrives as a window
 * message, and the same pending kind then decides which page to switch to. Leaving takes the icon
 * away and shows the window again.
 */
#include "qm_minimize.h"

#include <cstring>

#include "qm_context.h"
#include "qm_logic.h"
#include "qm_page_seam.h"

namespace {
HICON loadTrayIcon(int id) { return LoadIconA(AppContext().instance, MAKEINTRESOURCEA(id)); }
}  // namespace

DWORD& QM_LastNoticeTick() {
    static DWORD tick = 0;
    return tick;
}

QM_KernelMinimize::QM_KernelMinimize() : QM_Kernel("Minimize") {}

// The window and uID together identify the tray entry, so adding, modifying and deleting all go
// through here to pass the same pair.
void QM_KernelMinimize::fillTray(NOTIFYICONDATAA& data, UINT flags, HICON icon, const char* tip) const {
    std::memset(&data, 0, sizeof data);
    data.cbSize = sizeof data;
    data.hWnd = AppContext().mainWindow;
    data.uID = QM_TRAY_ICON_ID;
    data.uFlags = flags;
    data.uCallbackMessage = QM_TRAY_CALLBACK;
    data.hIcon = icon;
    CopyBounded(data.szTip, sizeof data.szTip, tip);
}

bool QM_KernelMinimize::enter() {
    NOTIFYICONDATAA data;
    fillTray(data, NIF_ICON | NIF_TIP | NIF_MESSAGE, loadTrayIcon(QM_TRAY_ICON_FIRST), QM_TIP_ENTER);
    Shell_NotifyIconA(NIM_ADD, &data);
    HWND window = AppContext().mainWindow;
    // Minimizing alone would leave a taskbar button; hiding the window removes that too.
    ShowWindow(window, SW_SHOWMINIMIZED);
    ShowWindow(window, SW_HIDE);
    // A request parked during an earlier stay is dropped.
    pendingKind = QM_PENDING_NONE;
    return true;
}

bool QM_KernelMinimize::leave() {
    NOTIFYICONDATAA data;
    // Deleting needs the window and id alone, hence no flags, icon or tip.
    fillTray(data, 0, nullptr, "");
    Shell_NotifyIconA(NIM_DELETE, &data);
    HWND window = AppContext().mainWindow;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(window, SW_SHOWDEFAULT);
    return true;
}

bool QM_KernelMinimize::step() {
    // Checked before the pending kind is read, so a day change is announced in the same step.
    if (Clock().dayChanged) raiseMessage();
    if (pendingKind == QM_PENDING_SCENE) notice(QM_TIP_SCENE);
    else if (pendingKind == QM_PENDING_MESSAGE) notice(QM_TIP_MESSAGE);
    DispatchOneMessage();
    // Nothing is drawn while the window is hidden.
    return false;
}

bool QM_KernelMinimize::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // For the tray callback, lParam carries the mouse message.
    if (message == QM_TRAY_CALLBACK && lParam == WM_LBUTTONDBLCLK) restore();
    return QM_Kernel::handleMessage(window, message, wParam, lParam);
}

void QM_KernelMinimize::notice(const char* tip) {
    DWORD now = GetTickCount();
    DWORD& last = QM_LastNoticeTick();
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFF00 to 0x100 it is
    // 512, which is past the 400 ms period.
    if (now - last < QM_NOTICE_PERIOD_MS) return;
    last = now;
    // With the toggle at 0 the icon becomes 102, at the next notice 101.
    HICON icon = loadTrayIcon(QM_TRAY_ICON_FIRST + (1 - iconToggle));
    iconToggle = (uint8_t)(1 - iconToggle);
    NOTIFYICONDATAA data;
    fillTray(data, NIF_ICON | NIF_TIP | NIF_MESSAGE, icon, tip);
    Shell_NotifyIconA(NIM_MODIFY, &data);
}

void QM_KernelMinimize::restore() {
    QM_PageSeam* pages = PageSeam();
    if (!pages) return;
    if (pendingKind == QM_PENDING_SCENE) {
        char book[kSceneTextMax + 1];
        char section[kSceneTextMax + 1];
        CopyBounded(book, sizeof book, parkedBook);
        CopyBounded(section, sizeof section, parkedSection);
        pages->setSceneBook(book, section);
        pages->switchTo("Cinema");
    } else if (pendingKind == QM_PENDING_MESSAGE) {
        pages->switchTo(QM_MESSAGE_PAGE);
    } else {
        // Without a page to go back to, a failed switch would show the window on this page.
        // Back where the player came from, or the calendar when that is no page to return to.
        char back[QM_PAGE_NAME_SIZE];
        CopyBounded(back, sizeof back, pages->previousName());
        if (!back[0] || std::strcmp(back, name) == 0 || std::strcmp(back, "BIOS") == 0)
            CopyBounded(back, sizeof back, "Calender");
        pages->switchTo(back);
    }
}

void QM_KernelMinimize::raiseMessage() {
    if (pendingKind == QM_PENDING_NONE) pendingKind = QM_PENDING_MESSAGE;
}

void QM_KernelMinimize::parkSceneRequest(const char* bookPath, const char* sectionLabel) {
    // There is room for one request: a later one replaces it, and a waiting message gives way.
    pendingKind = QM_PENDING_SCENE;
    CopyBounded(parkedBook, sizeof parkedBook, bookPath);
    CopyBounded(parkedSection, sizeof parkedSection, sectionLabel);
}
