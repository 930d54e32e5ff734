// Timers: WM_TIMER through the queue, low priority, no piling up.
#include "conformance.h"

QW_CASE(timers, fires_after_period) {
    HWND h = qw_popup(0, 0, 10, 10);
    qw_pump();
    DWORD start = GetTickCount();
    CHECK_EQ(SetTimer(h, 4, 100, nullptr), 4);
    MSG m;
    bool fired = false;
    // The unsigned difference of tick counts stays right even when the counter wraps to 0 during
    // the wait.
    while (!fired && GetTickCount() - start < 5000 && GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_TIMER && m.hwnd == h) {
            fired = true;
            CHECK_EQ(m.wParam, 4);
        }
        DispatchMessageA(&m);
    }
    CHECK(fired);
    // The limit is 90 and not 100 because the tick count moves in steps of some 10 to 16 ms.
    CHECK(GetTickCount() - start >= 90);
    CHECK(KillTimer(h, 4));
    CHECK(!KillTimer(h, 4));
    DestroyWindow(h);
}

QW_CASE(timers, posted_messages_first) {
    HWND h = qw_popup(0, 0, 10, 10);
    qw_pump();
    SetTimer(h, 1, 10, nullptr);
    // Several 10 ms periods run out here, so the timer is due well before the message is posted,
    // and still the posted one is fetched first.
    Sleep(50);
    PostMessageA(h, WM_USER + 9, 0, 0);
    MSG m;
    CHECK(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    CHECK_EQ(m.message, WM_USER + 9);
    CHECK(PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    // Overdue periods do not queue up several WM_TIMER messages.
    CHECK(!PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(h, 1);
    DestroyWindow(h);
}

QW_CASE(timers, destroyed_window_takes_its_timers) {
    HWND h = qw_popup(0, 0, 10, 10);
    SetTimer(h, 2, 10, nullptr);
    DestroyWindow(h);
    Sleep(30);
    MSG m;
    // With a null window the filter covers the whole thread, so a WM_TIMER left behind would be
    // found.
    CHECK(!PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

QW_CASE(timers, reset_restarts_period) {
    HWND h = qw_popup(0, 0, 10, 10);
    qw_pump();
    SetTimer(h, 3, 200, nullptr);
    Sleep(150);
    SetTimer(h, 3, 200, nullptr);  // same id: replaced, counting starts again
    // By now 250 ms have passed since the first SetTimer but 100 since the second; a timer that
    // kept its first start would have fired at 200.
    Sleep(100);
    MSG m;
    CHECK(!PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(h, 3);
    DestroyWindow(h);
}
