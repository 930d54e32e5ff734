// The desktop driver on a real X server: windows on screen with their shape and pixels,
// real clicks through XTest, list selection and modal dialogs, a loop that waits for messages.
#include "qw_gtk.h"

#include "windows.h"
#include "commctrl.h"
#include "qw_memory_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "gtk_test_support.h"  // last: it brings Xlib

namespace {

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<Seen> g_seen;
const COLORREF kFill = RGB(200, 30, 40);

LRESULT CALLBACK recordProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_COMMAND || msg == WM_CHAR || msg == WM_KEYDOWN)
        g_seen.push_back(Seen{h, msg, wp, lp});
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(kFill);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

class GtkDriver : public ::testing::Test {
protected:
    void SetUp() override {
        if (!startDisplay()) GTEST_SKIP() << g_why;
        ASSERT_TRUE(registerTestClass("QwGtkTest", recordProc));
        g_seen.clear();
    }
    void TearDown() override {
        for (HWND h : windows_)
            if (IsWindow(h)) DestroyWindow(h);
        if (g_started) pumpFor(50);
    }
    HWND make(DWORD ex, DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
        HWND hwnd = CreateWindowExA(ex, "QwGtkTest", "test", style, x, y, w, h, parent, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        if (!(style & WS_CHILD)) windows_.push_back(hwnd);
        return hwnd;
    }
    // Until the window shows its fill colour at (x, y) on the screen.
    static bool shows(int x, int y) {
        return pumpUntil([&] { return screenPixel(x, y) == kFill; });
    }
    std::vector<HWND> windows_;
};

TEST_F(GtkDriver, ShapedTopmostPopupShowsItsPixelsOnlyInsideTheRegion) {
    const int X = 100, Y = 120, W = 200, H = 160;
    COLORREF corner = screenPixel(X + 4, Y + 4);
    HWND h = make(WS_EX_TOPMOST, WS_POPUP, X, Y, W, H);
    ASSERT_TRUE(h);
    // A diamond: the window's corners lie outside it.
    POINT pts[] = {{W / 2, 0}, {W, H / 2}, {W / 2, H}, {0, H / 2}};
    SetWindowRgn(h, CreatePolygonRgn(pts, 4, WINDING), TRUE);
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    ASSERT_TRUE(shows(X + W / 2, Y + H / 2)) << "the window's pixels never reached the screen";
    EXPECT_EQ(screenPixel(X + W / 2, Y + 6), kFill);        // inside, near the top vertex
    EXPECT_EQ(screenPixel(X + 4, Y + 4), corner);           // outside the shape: the desktop
    EXPECT_EQ(screenPixel(X + W - 4, Y + H - 4), corner);   // the other corner
    ASSERT_NE(corner, kFill);

    // Shapes follow the region: without it the whole rectangle is the window.
    SetWindowRgn(h, nullptr, TRUE);
    EXPECT_TRUE(shows(X + 4, Y + 4));
}

TEST_F(GtkDriver, RealClicksArriveWithClientCoordinates) {
    struct Case {
        DWORD style;
        int dx, dy;  // click position in the client area
    } cases[] = {
        {WS_POPUP, 30, 20},
        {WS_POPUP, 0, 0},
        {WS_CAPTION | WS_SYSMENU, 12, 7},  // decorated: the client is below our own caption
    };
    for (const auto& c : cases) {
        g_seen.clear();
        HWND h = make(0, c.style, 300, 200, 160, 120);
        ASSERT_TRUE(h);
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
        POINT o{0, 0};
        ClientToScreen(h, &o);
        ASSERT_TRUE(shows(o.x + 50, o.y + 50));
        click(o.x + c.dx, o.y + c.dy);
        ASSERT_TRUE(pumpUntil([&] { return g_seen.size() >= 2; })) << "style " << std::hex << c.style;
        EXPECT_EQ(g_seen[0].msg, (UINT)WM_LBUTTONDOWN);
        EXPECT_EQ(g_seen[1].msg, (UINT)WM_LBUTTONUP);
        for (const auto& s : g_seen) {
            EXPECT_EQ(s.hwnd, h);
            EXPECT_EQ((int)(short)LOWORD(s.lp), c.dx);
            EXPECT_EQ((int)(short)HIWORD(s.lp), c.dy);
        }
        DestroyWindow(h);
        pumpFor(100);
    }
}

// The game's own loop: one message per pass, then Sleep(10). Sleeping never comes short,
// a real click arrives within a few passes, and what a whole-window BitBlt changes (a
// small part, the rest equal) reaches the screen.
TEST_F(GtkDriver, ASleepingLoopGetsInputAndShowsWhatItCopies) {
    const int X = 260, Y = 300, W = 120, H = 80;
    HWND h = make(0, WS_POPUP, X, Y, W, H);
    ASSERT_TRUE(h);
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    ASSERT_TRUE(shows(X + 60, Y + 40));

    MemoryFrame frame(W, H);
    auto present = [&] {
        HDC dc = GetDC(h);
        BitBlt(dc, 0, 0, W, H, frame.dc, 0, 0, SRCCOPY);
        ReleaseDC(h, dc);
    };
    // Passes of the loop until done() or the pass limit; false when it was reached.
    auto loop = [&](const std::function<bool()>& done, int passes) {
        for (int i = 0; i < passes; i++) {
            MSG m;
            if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            if (done()) return true;
            DWORD before = GetTickCount();
            Sleep(10);
            EXPECT_GE(GetTickCount() - before, 10u) << "pass " << i;
        }
        return false;
    };

    const COLORREF ground = RGB(20, 120, 220), spot = RGB(250, 240, 10);
    struct Step {
        RECT area;  // what changes in the frame
        COLORREF colour;
        POINT probe;  // a screen pixel inside it, in client coordinates
    } steps[] = {
        {{0, 0, W, H}, ground, {10, 10}},
        {{70, 30, 74, 36}, spot, {72, 33}},  // a few pixels, as a blinking colon
        {{70, 30, 74, 36}, ground, {72, 33}},
        {{0, 0, 1, 1}, spot, {0, 0}},
    };
    for (const Step& s : steps) {
        frame.fill(s.area, s.colour);
        present();
        EXPECT_TRUE(loop([&] { return screenPixel(X + s.probe.x, Y + s.probe.y) == s.colour; }, 100))
            << "the copy of " << s.area.left << "," << s.area.top << " never reached the screen";
        if (s.colour == spot) {
            EXPECT_EQ(screenPixel(X + 10, Y + 10), ground);  // the rest stays
        }
    }

    g_seen.clear();
    click(X + 30, Y + 20);
    // The server has sent the events when click() returns: a few passes take them.
    EXPECT_TRUE(loop([&] { return g_seen.size() >= 2; }, 8)) << "the click did not arrive within 8 passes";
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msg, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(g_seen[1].msg, (UINT)WM_LBUTTONUP);

    // A message posted while the loop sleeps comes with the next pass.
    g_seen.clear();
    PostMessageA(h, WM_COMMAND, 77, 0);
    EXPECT_TRUE(loop([&] { return !g_seen.empty(); }, 2));
}

// The tool's loop: take a message if there is one, else wait for the next one. It must wake
// for due timers, real clicks and messages posted from another thread, and sleep between
// them instead of coming round again and again.
TEST_F(GtkDriver, AWaitingLoopWakesForTimersClicksAndPostsAndSleepsBetween) {
    const int X = 260, Y = 420, W = 120, H = 80;
    HWND h = make(0, WS_POPUP, X, Y, W, H);
    ASSERT_TRUE(h);
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    ASSERT_TRUE(shows(X + 60, Y + 40));
    int passes = 0, ticks = 0, fallback = 0;
    auto loop = [&](const std::function<bool()>& done) {
        while (!done()) {
            MSG m;
            if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (m.message == WM_TIMER && m.wParam == 1) ++ticks;
                if (m.message == WM_TIMER && m.wParam == 2) ++fallback;
                TranslateMessage(&m);
                DispatchMessageA(&m);
            } else {
                WaitMessage();
            }
            ++passes;
        }
    };
    // Five ticks of a 100 ms timer: a loop that polled every millisecond would pass hundreds
    // of times.
    SetTimer(h, 1, 100, nullptr);
    loop([&] { return ticks >= 5; });
    EXPECT_LT(passes, 100) << "the loop did not wait between the ticks";
    KillTimer(h, 1);

    // A click while nothing else is due (the 5 s timer only ends a wait nothing else ends).
    SetTimer(h, 2, 5000, nullptr);
    g_seen.clear();
    click(X + 30, Y + 20);
    loop([&] { return g_seen.size() >= 2 || fallback > 0; });
    ASSERT_GE(g_seen.size(), 2u) << "the click did not end the wait";
    EXPECT_EQ(g_seen[0].msg, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(g_seen[1].msg, (UINT)WM_LBUTTONUP);

    // A message another thread posts while the loop waits.
    g_seen.clear();
    std::thread poster([h] {
        usleep(100000);
        PostMessageA(h, WM_COMMAND, 78, 0);
    });
    loop([&] { return !g_seen.empty() || fallback > 0; });
    poster.join();
    EXPECT_EQ(fallback, 0) << "only the fallback timer ended the wait";
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].msg, (UINT)WM_COMMAND);
    KillTimer(h, 2);
}

TEST_F(GtkDriver, TypedKeysBecomeEachCharacterOnce) {
    HWND h = make(0, WS_POPUP, 500, 500, 120, 80);
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    ASSERT_TRUE(shows(540, 540));
    click(540, 540);  // the pointer over it gives it the keyboard too
    ASSERT_TRUE(pumpUntil([&] { return g_seen.size() >= 2; }));
    SetFocus(h);
    g_seen.clear();
    // Plain letters, a shifted digit (which the core does not derive) and a control key.
    key(XK_a);
    key(XK_a, true);
    key(XK_1, true);
    key(XK_Return);
    std::string chars;
    ASSERT_TRUE(pumpUntil([&] {
        chars.clear();
        for (const auto& s : g_seen)
            if (s.msg == WM_CHAR) chars += (char)s.wp;
        return chars.size() >= 4;
    }));
    pumpFor(150);  // a doubled character would arrive by now
    chars.clear();
    std::vector<WPARAM> downs;
    for (const auto& s : g_seen) {
        if (s.msg == WM_CHAR) chars += (char)s.wp;
        if (s.msg == WM_KEYDOWN) downs.push_back(s.wp);
    }
    EXPECT_EQ(chars, "aA!\r");
    EXPECT_NE(std::find(downs.begin(), downs.end(), (WPARAM)VK_RETURN), downs.end());
    EXPECT_NE(std::find(downs.begin(), downs.end(), (WPARAM)VK_SHIFT), downs.end());
}

TEST_F(GtkDriver, MenuBarCommandsArriveAsWmCommand) {
    HWND h = make(0, WS_CAPTION | WS_SYSMENU, 300, 300, 260, 180);
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 40001, "&Open");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, 40002, "E&xit");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
    ASSERT_TRUE(SetMenu(h, bar));
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    // The client stays where the core has it, below the real menu bar.
    ASSERT_TRUE(shows(o.x + 2, o.y + 2));
    pumpFor(200);
    EXPECT_TRUE(shows(o.x + 1, o.y + 1));
    click(o.x + 12, o.y + 12);
    ASSERT_TRUE(pumpUntil([&] { return g_seen.size() >= 2; }));
    EXPECT_EQ((int)(short)LOWORD(g_seen[0].lp), 12);
    EXPECT_EQ((int)(short)HIWORD(g_seen[0].lp), 12);

    g_seen.clear();
    // "File" on the bar, held as a person would.
    XTestFakeMotionEvent(g_x, -1, o.x + 12, o.y - 6, CurrentTime);
    XTestFakeButtonEvent(g_x, 1, True, CurrentTime);
    XSync(g_x, False);
    pumpFor(150);
    XTestFakeButtonEvent(g_x, 1, False, CurrentTime);
    XSync(g_x, False);
    pumpFor(300);
    // "Exit", the second row of the popup below "File" (GTK's default theme: rows of 28 px).
    click(o.x + 30, o.y + 41);
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& s : g_seen)
            if (s.msg == WM_COMMAND) return true;
        return false;
    }));
    for (const auto& s : g_seen) {
        if (s.msg != WM_COMMAND) continue;
        EXPECT_EQ(s.hwnd, h);
        EXPECT_EQ(s.wp, (WPARAM)40002);
        EXPECT_EQ(s.lp, 0);
    }
    SetMenu(h, nullptr);
    DestroyMenu(bar);
}

TEST_F(GtkDriver, ListBoxSelectionByClickNotifiesTheParent) {
    HWND parent = make(0, WS_CAPTION | WS_SYSMENU, 200, 150, 300, 240);
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 20, 20, 200, 150,
                                parent, (HMENU)(INT_PTR)77, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(list);
    for (const char* s : {"one", "two", "three", "four"}) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)s);
    ShowWindow(parent, SW_SHOW);
    UpdateWindow(parent);
    POINT o{0, 0};
    ClientToScreen(parent, &o);
    ASSERT_TRUE(shows(o.x + 5, o.y + 5));
    pumpFor(200);
    ASSERT_EQ(qw_gtk_native_selection(list), -1) << "the list is not mirrored by a native list";
    RECT item;
    ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, 2, (LPARAM)&item), LB_ERR);
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &p);
    g_seen.clear();
    click(p.x, p.y);
    auto selchange = [&] {
        for (const auto& s : g_seen)
            if (s.msg == WM_COMMAND && HIWORD(s.wp) == LBN_SELCHANGE) return true;
        return false;
    };
    ASSERT_TRUE(pumpUntil(selchange));
    for (const auto& s : g_seen) {
        if (s.msg != WM_COMMAND) continue;
        EXPECT_EQ(s.hwnd, parent);
        EXPECT_EQ(LOWORD(s.wp), 77);
        EXPECT_EQ((HWND)s.lp, list);
    }
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);

    // The program's own changes reach the native list, without a notification.
    g_seen.clear();
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return qw_gtk_native_selection(list) == 0; }));
    SendMessageA(list, LB_DELETESTRING, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return qw_gtk_native_selection(list) == -1; }));
    for (const auto& s : g_seen) EXPECT_NE(s.msg, (UINT)WM_COMMAND);
}

// The dialog clicks on its owner while it is open, then closes itself.
struct ModalRun {
    HWND owner;
    POINT ownerPoint;
    int ticks = 0;
    size_t clicksWhileOpen = 0;
    bool clicked = false;
};
ModalRun* g_modal = nullptr;

INT_PTR CALLBACK modalProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        SetTimer(dlg, 1, 50, nullptr);
        return TRUE;
    }
    if (msg == WM_TIMER) {
        ModalRun& r = *g_modal;
        r.ticks++;
        if (r.ticks == 6) {
            g_seen.clear();
            click(r.ownerPoint.x, r.ownerPoint.y);
            r.clicked = true;
        }
        if (r.ticks == 16 || r.ticks > 200) {
            for (const auto& s : g_seen)
                if (s.hwnd == r.owner && s.msg == WM_LBUTTONDOWN) r.clicksWhileOpen++;
            EndDialog(dlg, 5);
        }
        return TRUE;
    }
    return FALSE;
}

TEST_F(GtkDriver, ModalDialogDisablesItsOwnerUntilItCloses) {
    HWND owner = make(0, WS_POPUP, 80, 80, 400, 300);
    ShowWindow(owner, SW_SHOW);
    UpdateWindow(owner);
    ASSERT_TRUE(shows(90, 90));
    // A dialog template in memory: no menu, default class, empty title, no controls.
    struct {
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } tpl{};
    tpl.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    tpl.t.x = 200;
    tpl.t.y = 10;
    tpl.t.cx = 100;
    tpl.t.cy = 60;
    ModalRun run{owner, POINT{90, 290}};
    g_modal = &run;
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &tpl.t, owner, modalProc, 0);
    g_modal = nullptr;
    EXPECT_EQ(result, 5);
    EXPECT_TRUE(run.clicked);
    EXPECT_EQ(run.clicksWhileOpen, 0u) << "the disabled owner took a click";
    EXPECT_TRUE(IsWindowEnabled(owner));

    // Enabled again, the same click reaches it.
    g_seen.clear();
    click(90, 290);
    EXPECT_TRUE(pumpUntil([&] {
        for (const auto& s : g_seen)
            if (s.hwnd == owner && s.msg == WM_LBUTTONDOWN) return true;
        return false;
    }));
}

}  // namespace
