// Windows, messages, timers and painting as the programs rely on them.
#include "test_support.h"

#include "controls/qw_icon.h"

#include <cstring>

// Checks the window manager's behavior through the public Win32 calls: creation and destruction,
// frame geometry, stacking, text, queue priority, timers, painting, modal loops, icons and menus.
// Most tests act on a window and compare the recorded messages, and some also read state back
// through getters. Time is virtual and moves when a test advances it or when GetMessageA waits, so
// timer results are exact. The last test also puts a spy in front of the driver to see what the
// core reports to it.
TEST_F(WindowTest, CreateShowDestroyMessageOrder) {
    HWND top = popup(100, 100, 200, 100, false);
    ASSERT_TRUE(top);
    HWND kid = child(top, 7, 10, 10, 50, 20);
    ASSERT_TRUE(kid);
    // WM_PARENTNOTIFY comes from creating the child, which is why this check waits until kid
    // exists.
    EXPECT_TRUE(inOrder(messagesOf(top), {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY}));
    EXPECT_EQ(countOf(top, WM_SHOWWINDOW), 0);

    recorded().clear();
    ShowWindow(top, SW_SHOWDEFAULT);
    // The two position messages enclose activation and focus, so the window is already active when
    // WM_WINDOWPOSCHANGED arrives.
    EXPECT_TRUE(inOrder(messagesOf(top), {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATE, WM_SETFOCUS,
                                          WM_WINDOWPOSCHANGED}));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);

    recorded().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (auto& m : recorded())
        if (m.msg == WM_DESTROY || m.msg == WM_NCDESTROY) order.push_back({m.hwnd, m.msg});
    // The parent hears WM_DESTROY while its child still exists. The child is then taken down
    // completely, and WM_NCDESTROY of the parent is the last message of all.
    std::vector<std::pair<HWND, UINT>> want{{top, WM_DESTROY}, {kid, WM_DESTROY}, {kid, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, want);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(kid));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, CreateFailsWhenCreateAnswersMinusOne) {
    // Only WM_CREATE is marked as handled, so the -1 counts for that message alone and the others
    // go on to DefWindowProcA.
    overrideProc() = [](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
        *handled = m == WM_CREATE;
        return -1;
    };
    HWND h = popup(0, 0, 10, 10);
    EXPECT_EQ(h, nullptr);
    ASSERT_FALSE(recorded().empty());
    // The caller never gets a handle from the failed call, so it is taken from the first message
    // recorded during the attempt.
    HWND attempted = recorded().front().hwnd;
    // A refused WM_CREATE is still followed by both destroy messages, so cleanup code in a window
    // procedure runs here too.
    EXPECT_TRUE(inOrder(messagesOf(attempted), {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(attempted));
}

TEST_F(WindowTest, UnknownClassAndChildWithoutParentFail) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "NO_SUCH", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(CreateWindowExA(0, "QW_TEST", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TLW_WITH_WSCHILD);
}

TEST_F(WindowTest, NonClientAreaByStyle) {
    const int cap = GetSystemMetrics(SM_CYCAPTION), menu = GetSystemMetrics(SM_CYMENU);
    // A plain border takes 1 pixel on each side, so 300 x 200 leaves 298 x 198. A caption brings a
    // frame of 3 and its own height, which leaves 294 x (194 - cap). The scroll bar takes its
    // width from the right side only.
    struct Case {
        DWORD style;
        int left, top, right, bottom;  // client rectangle in window coordinates of a 300 x 200 window
    } cases[] = {
        {WS_POPUP, 0, 0, 300, 200},
        {WS_POPUP | WS_BORDER, 1, 1, 299, 199},
        {WS_BORDER | WS_SYSMENU, 3, 3 + cap, 297, 197},  // overlapped: a caption is added
        {WS_POPUP | WS_CAPTION, 3, 3 + cap, 297, 197},
        {WS_POPUP | WS_VSCROLL, 0, 0, 300 - GetSystemMetrics(SM_CXVSCROLL), 200},
    };
    for (const auto& c : cases) {
        HWND h = CreateWindowExA(0, "QW_TEST", "t", c.style, 50, 60, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(h);
        RECT cr, wr;
        GetClientRect(h, &cr);
        GetWindowRect(h, &wr);
        // The client origin mapped to the screen, minus the window's corner, gives the inset at
        // the left and top.
        POINT o{0, 0};
        ClientToScreen(h, &o);
        EXPECT_EQ(o.x - wr.left, c.left) << std::hex << c.style;
        EXPECT_EQ(o.y - wr.top, c.top) << std::hex << c.style;
        EXPECT_EQ(cr.right, c.right - c.left) << std::hex << c.style;
        EXPECT_EQ(cr.bottom, c.bottom - c.top) << std::hex << c.style;
        RECT adj{0, 0, cr.right, cr.bottom};
        // AdjustWindowRect does the reverse sum, from client size to window size, but it does not
        // count scroll bars, so that case is left out.
        if (!(c.style & WS_VSCROLL)) {
            AdjustWindowRect(&adj, c.style, FALSE);
            EXPECT_EQ(adj.right - adj.left, 300) << std::hex << c.style;
            EXPECT_EQ(adj.bottom - adj.top, 200) << std::hex << c.style;
        }
        DestroyWindow(h);
    }
    (void)menu;
}

TEST_F(WindowTest, MoveAndSizeReportClientOrigin) {
    HWND h = CreateWindowExA(0, "QW_TEST", "t", WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 20, 100, 50, nullptr, nullptr,
                             nullptr, nullptr);
    recorded().clear();
    MoveWindow(h, -30, 40, 120, 60, TRUE);
    LPARAM moveLp = 0, sizeLp = 0;
    for (auto& m : recorded()) {
        if (m.msg == WM_MOVE) moveLp = m.lp;
        if (m.msg == WM_SIZE) sizeLp = m.lp;
    }
    // Client origin on screen, as signed 16-bit words.
    EXPECT_EQ((SHORT)LOWORD(moveLp), -29);
    EXPECT_EQ((SHORT)HIWORD(moveLp), 41);
    EXPECT_EQ(LOWORD(sizeLp), 118);
    EXPECT_EQ(HIWORD(sizeLp), 58);

    recorded().clear();
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // With both SWP_NOMOVE and SWP_NOSIZE set only the stacking changes, so neither message may be
    // sent. The zeros passed as position and size are ignored.
    EXPECT_EQ(countOf(h, WM_MOVE), 0);
    EXPECT_EQ(countOf(h, WM_SIZE), 0);
    EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowTest, TopmostStaysAboveLaterWindows) {
    HWND a = popup(0, 0, 100, 100);
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND b = popup(0, 0, 100, 100);
    // Window b was created later and would normally lie on top, but a topmost window stays above
    // the ordinary ones.
    EXPECT_EQ(GetTopWindow(nullptr), a);
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), a);
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Losing the topmost state leaves a above the other ordinary windows, so b has to be raised
    // explicitly before it can be hit.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), b);
}

TEST_F(WindowTest, TextThroughMessages) {
    HWND h = popup(0, 0, 10, 10);
    EXPECT_TRUE(SetWindowTextA(h, "雾铃窗口"));
    char buf[64];
    // The ANSI calls count bytes, not characters, so strlen gives the expected length.
    EXPECT_EQ(GetWindowTextLengthA(h), (int)strlen("雾铃窗口"));
    EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), (int)strlen("雾铃窗口"));
    EXPECT_STREQ(buf, "雾铃窗口");
    // A short buffer holds whole characters only, and is terminated.
    memset(buf, 'x', sizeof buf);
    // A size of 4 leaves 3 bytes beside the terminator. The characters take two bytes each here,
    // so a third byte would be half a character, and 2 is returned.
    EXPECT_EQ(GetWindowTextA(h, buf, 4), 2);
    EXPECT_EQ(std::string(buf), std::string("雾铃窗口").substr(0, 2));
    EXPECT_EQ(GetWindowTextA(h, buf, 0), 0);
}

TEST_F(WindowTest, WindowLongsAndSubclassing) {
    HWND h = popup(0, 0, 10, 10);
    // The call returns the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtrA(h, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 1234);
    // Both are static because a lambda that captures can't be converted to a WNDPROC. seen is
    // therefore reset by hand.
    static WNDPROC prev;
    static int seen;
    seen = 0;
    prev = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC,
                                      (LONG_PTR)(WNDPROC)[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                          if (m == WM_USER + 5) seen++;
                                          // Passing the message on keeps the old procedure
                                          // working, so the message is counted by the subclass and
                                          // also recorded by recordingProc.
                                          return CallWindowProcA(prev, w, m, wp, lp);
                                      });
    EXPECT_EQ(prev, recordingProc);
    recorded().clear();
    SendMessageA(h, WM_USER + 5, 0, 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(countOf(h, WM_USER + 5), 1);
    // A returned 0 could also be a stored value, so only the last error, cleared first, tells a
    // failure apart.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrA(h, 0), 0);  // the class has no extra bytes
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
}

TEST_F(WindowTest, QueuePriorityPostedInputPaintTimer) {
    HWND h = popup(0, 0, 100, 100);
    pump();
    // The work is set up in nearly the reverse of the order expected below, so a queue that simply
    // gave messages back as they came would fail.
    SetTimer(h, 3, 10, nullptr);
    qw_headless::advance(20);
    InvalidateRect(h, nullptr, FALSE);
    qw_input_mouse(QW_MOUSE_MOVE, 5, 5);
    PostMessageA(h, WM_USER, 0, 0);
    PostQuitMessage(4);
    std::vector<UINT> got;
    MSG m;
    while (got.size() < 5 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        got.push_back(m.message);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 4u);
        }
        // Dispatching WM_PAINT lets DefWindowProcA validate the window. Left undispatched, the
        // paint would be offered again and the lower-ranked WM_TIMER would never come up.
        if (m.message != WM_QUIT) DispatchMessageA(&m);
    }
    std::vector<UINT> want{WM_USER, WM_QUIT, WM_MOUSEMOVE, WM_PAINT, WM_TIMER};
    EXPECT_EQ(got, want);
}

TEST_F(WindowTest, TimersComeDueOnVirtualTimeAndDoNotPileUp) {
    HWND h = popup(0, 0, 10, 10);
    pump();
    ASSERT_EQ(SetTimer(h, 9, 500, nullptr), 9u);
    MSG m;
    // One millisecond short of the period, so nothing may be due; the next single millisecond
    // completes the 500.
    qw_headless::advance(499);
    EXPECT_FALSE(PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    qw_headless::advance(1);
    ASSERT_TRUE(PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, 9u);
    EXPECT_EQ(m.hwnd, h);
    // Five periods later there is still only one WM_TIMER waiting.
    qw_headless::advance(2500);
    EXPECT_TRUE(PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(KillTimer(h, 9));
    qw_headless::advance(1000);
    EXPECT_FALSE(PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    // A second kill finds no timer and reports failure.
    EXPECT_FALSE(KillTimer(h, 9));
}

TEST_F(WindowTest, ThreadTimerCallsItsProcedure) {
    static int calls;
    calls = 0;
    // Without a window the id passed in is ignored, and the returned one is needed to kill the
    // timer. The procedure is called by DispatchMessageA, so pump must run after the clock has
    // moved.
    UINT_PTR id = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { calls++; });
    ASSERT_NE(id, 0u);
    qw_headless::advance(50);
    pump();
    EXPECT_EQ(calls, 1);
    KillTimer(nullptr, id);
}

TEST_F(WindowTest, GetMessageWaitsForTimerInVirtualTime) {
    HWND h = popup(0, 0, 10, 10);
    pump();
    DWORD start = GetTickCount();
    SetTimer(h, 1, 250, nullptr);
    MSG m;
    // Other messages may come first, so they are dispatched until the timer shows up. GetMessageA
    // has nothing else to wait for then, and the virtual clock goes forward to the due time, which
    // makes the difference exactly 250.
    do {
        ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
        DispatchMessageA(&m);
    } while (m.message != WM_TIMER);
    EXPECT_EQ(GetTickCount() - start, 250u);
}

TEST_F(WindowTest, PaintIsSynthesisedOnceAndValidates) {
    HWND h = popup(0, 0, 50, 50);
    HWND kid = child(h, 1, 10, 10, 10, 10);
    pump();
    recorded().clear();
    // Covers 0 to 20 in both directions, and the child occupies 10 to 20, so it lies wholly inside
    // the invalid part.
    RECT r{0, 0, 20, 20};
    InvalidateRect(h, &r, TRUE);
    pump();
    EXPECT_EQ(countOf(h, WM_PAINT), 1);
    EXPECT_EQ(countOf(h, WM_ERASEBKGND), 1);
    // The child lies under the invalid part, so it paints after its parent.
    EXPECT_EQ(countOf(kid, WM_PAINT), 1);
    std::vector<HWND> painters;
    for (auto& m : recorded())
        if (m.msg == WM_PAINT) painters.push_back(m.hwnd);
    EXPECT_EQ(painters, (std::vector<HWND>{h, kid}));

    recorded().clear();
    InvalidateRect(h, nullptr, FALSE);
    ValidateRect(h, nullptr);
    // Invalidating the parent also reaches the child, as the first half shows, so each is
    // validated before the pump.
    ValidateRect(kid, nullptr);
    pump();
    EXPECT_EQ(countOf(h, WM_PAINT), 0);

    // A hidden window does not paint.
    ShowWindow(h, SW_HIDE);
    InvalidateRect(h, nullptr, TRUE);
    pump();
    EXPECT_EQ(countOf(h, WM_PAINT), 0);
    // Invalidating a hidden window must not leave a paint pending either, or a loop that waits for
    // painting to finish would never see the end.
    EXPECT_FALSE(qw_paint_pending());
}

TEST_F(WindowTest, DisabledWindowGetsNoInputAndEnableNotifies) {
    HWND h = popup(0, 0, 50, 50);
    pump();
    recorded().clear();
    // The return value tells whether the window was disabled before the call, not whether the call
    // worked: false the first time, true the second.
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_EQ(countOf(h, WM_ENABLE), 1);
    EXPECT_TRUE(EnableWindow(h, FALSE));  // already disabled: no second WM_ENABLE
    EXPECT_EQ(countOf(h, WM_ENABLE), 1);
    qw_input_mouse(QW_MOUSE_LDOWN, 5, 5);
    qw_input_mouse(QW_MOUSE_LUP, 5, 5);
    qw_input_char('a');
    pump();
    EXPECT_EQ(countOf(h, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(countOf(h, WM_CHAR), 0);
    EnableWindow(h, TRUE);
    // The same click now arrives, which shows that the silence above came from the disabled state
    // and not from a missed position.
    qw_input_mouse(QW_MOUSE_LDOWN, 5, 5);
    pump();
    EXPECT_EQ(countOf(h, WM_LBUTTONDOWN), 1);
}

TEST_F(WindowTest, CloseBoxDestroysThroughWmClose) {
    HWND h = CreateWindowExA(0, "QW_TEST", "framed", WS_BORDER | WS_SYSMENU | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    pump();
    RECT wr;
    GetWindowRect(h, &wr);
    int cap = GetSystemMetrics(SM_CYCAPTION);
    // Aims at the middle of the close box: past the frame of 3 and a gap of 2, then half of a box
    // of size cap - 5. With a caption of 19 the half is 7, so the point would be 400 - 5 - 7 = 388
    // and 100 + 5 + 7 = 112.
    POINT close{wr.right - 3 - 2 - (cap - 5) / 2, wr.top + 3 + 2 + (cap - 5) / 2};
    qw_input_mouse(QW_MOUSE_MOVE, close.x, close.y);
    qw_input_mouse(QW_MOUSE_LDOWN, close.x, close.y);
    qw_input_mouse(QW_MOUSE_LUP, close.x, close.y);
    pump();
    // recordingProc leaves WM_CLOSE to DefWindowProcA, which destroys the window.
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, NestedModalLoopEndsOnFlagAndKeepsQuit) {
    HWND h = popup(0, 0, 10, 10);
    pump();
    static bool done;
    done = false;
    PostMessageA(h, WM_USER + 1, 0, 0);
    // Only watches: it sets the flag and leaves the message unhandled. The message posted above is
    // still in the queue, so the flag changes inside the modal loop.
    overrideProc() = [](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
        if (m == WM_USER + 1) done = true;
        *handled = false;
        return 0;
    };
    // True means that the condition ended the loop.
    EXPECT_TRUE(qw_modal_loop([](void*) { return done; }, nullptr, nullptr));
    done = false;
    PostQuitMessage(6);
    // The condition stays false, so only the quit can end this loop, and that is reported as
    // false.
    EXPECT_FALSE(qw_modal_loop([](void*) { return done; }, nullptr, nullptr));
    MSG m;
    // The nested loop must leave WM_QUIT with its exit code for the outer loop, or the program
    // would go on running after it was told to quit.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 6u);
}

// The icon the desktop shows for a top-level window: its own (either size standing in for
// the other), else its class's; the test program has no icon resources to fall back on.
TEST_F(WindowTest, TheIconShownIsTheWindowsOwnElseItsClasss) {
    // Three different stock icons, so showing the wrong one can't go unnoticed.
    HICON classIcon = LoadIconA(nullptr, IDI_APPLICATION), big = LoadIconA(nullptr, IDI_WARNING),
          small = LoadIconA(nullptr, IDI_ERROR);
    WNDCLASSA wc{};
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "QW_TEST_ICON";
    wc.hIcon = classIcon;
    ASSERT_TRUE(RegisterClassA(&wc));
    // The two middle rows with one icon set use a class that has its own icon. They show that the
    // window's other size is preferred to the class icon.
    struct Case {
        const char* cls;
        HICON setBig, setSmall;
        HICON shownBig, shownSmall;
    } const cases[] = {
        {"QW_TEST", nullptr, nullptr, nullptr, nullptr},
        {"QW_TEST_ICON", nullptr, nullptr, classIcon, classIcon},
        {"QW_TEST_ICON", big, nullptr, big, big},
        {"QW_TEST_ICON", nullptr, small, small, small},
        {"QW_TEST", big, small, big, small},
    };
    for (const Case& c : cases) {
        HWND h = popup(0, 0, 50, 50, false, c.cls);
        if (c.setBig) SendMessageA(h, WM_SETICON, ICON_BIG, (LPARAM)c.setBig);
        if (c.setSmall) SendMessageA(h, WM_SETICON, ICON_SMALL, (LPARAM)c.setSmall);
        EXPECT_EQ(qw_window_icon(h, false), c.shownBig) << c.cls << " " << (c.setBig != nullptr) << (c.setSmall != nullptr);
        EXPECT_EQ(qw_window_icon(h, true), c.shownSmall) << c.cls << " " << (c.setBig != nullptr) << (c.setSmall != nullptr);
        DestroyWindow(h);
    }
    // TearDown doesn't know this class, so it is removed here, once the windows of all the cases
    // are gone.
    UnregisterClassA("QW_TEST_ICON", nullptr);
}

namespace {
// The driver's view of a window's placement: the last windowMoved it was given.
struct Placement {
    HWND hwnd = nullptr;
    // Both rectangles are in screen coordinates.
    RECT window{}, client{};
    int calls = 0;
};
Placement g_placed;
// Must be set before recordMoved is installed, which reads it without a check.
const QwDriver* g_realDriver = nullptr;
void recordMoved(HWND h, const RECT* wr, const RECT* cr) {
    g_placed.hwnd = h;
    g_placed.window = *wr;
    g_placed.client = *cr;
    g_placed.calls++;
    // Passed on so that the real driver still follows the window; a driver may leave this entry
    // null.
    if (g_realDriver->windowMoved) g_realDriver->windowMoved(h, wr, cr);
}
}  // namespace

TEST_F(WindowTest, SetMenuRecomputesTheClientAreaForProgramAndDriver) {
    const int cap = GetSystemMetrics(SM_CYCAPTION), bar = GetSystemMetrics(SM_CYMENU);
    HWND h = CreateWindowExA(0, "QW_TEST", "t", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_VISIBLE, 40, 30,
                             300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    HMENU menu = CreateMenu(), other = CreateMenu();
    AppendMenuA(menu, MF_STRING, 1, "File");
    AppendMenuA(other, MF_STRING, 2, "Edit");
    g_realDriver = qw_driver();
    // A copy of the real driver with one entry replaced, so everything else works as before.
    QwDriver spy = *g_realDriver;
    spy.windowMoved = recordMoved;
    qw_set_driver(&spy);
    // Puts the real driver back on every way out, including the early return of a failed ASSERT.
    // Being declared after spy, it is destroyed first, so spy is no longer installed when it goes
    // away.
    struct Restore {
        ~Restore() { qw_set_driver(g_realDriver); }
    } restore;
    const int frame = 3, clientW = 300 - 2 * frame, plainH = 200 - 2 * frame - cap;
    // The steps run in order on one window and build on each other. Swapping one menu for another
    // keeps the bar at the same height, so the client area changes only when a bar appears or
    // disappears.
    struct Step {
        const char* what;
        HMENU menu;
        bool changes;  // the client area moves and changes size
        int clientTop, clientH;  // in window coordinates, after the call
    } steps[] = {
        {"menu given", menu, true, frame + cap + bar, plainH - bar},
        {"the same menu again", menu, false, frame + cap + bar, plainH - bar},
        {"another menu", other, false, frame + cap + bar, plainH - bar},
        {"menu taken away", nullptr, true, frame + cap, plainH},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        recorded().clear();
        // Reset for each step, so that calls counts this SetMenu alone.
        g_placed = Placement{};
        ASSERT_TRUE(SetMenu(h, s.menu));
        RECT wr, cr;
        GetWindowRect(h, &wr);
        GetClientRect(h, &cr);
        POINT o{0, 0};
        ClientToScreen(h, &o);
        EXPECT_EQ(wr.right - wr.left, 300);  // the window itself keeps its place and size
        EXPECT_EQ(wr.bottom - wr.top, 200);
        EXPECT_EQ(o.y - wr.top, s.clientTop);
        EXPECT_EQ(cr.right, clientW);
        EXPECT_EQ(cr.bottom, s.clientH);
        if (!s.changes) {
            EXPECT_EQ(countOf(h, WM_SIZE), 0);
            EXPECT_EQ(countOf(h, WM_MOVE), 0);
            EXPECT_EQ(g_placed.calls, 0);
            continue;
        }
        EXPECT_TRUE(inOrder(messagesOf(h), {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}));
        ASSERT_EQ(countOf(h, WM_SIZE), 1);
        ASSERT_EQ(countOf(h, WM_MOVE), 1);
        for (auto& m : recorded()) {
            if (m.hwnd == h && m.msg == WM_SIZE) {
                EXPECT_EQ(LOWORD(m.lp), clientW);
                EXPECT_EQ(HIWORD(m.lp), s.clientH);
            }
            if (m.hwnd == h && m.msg == WM_MOVE) {
                // WM_MOVE carries screen coordinates: the window's top is at 30, and the client
                // inset is added to it.
                EXPECT_EQ((SHORT)HIWORD(m.lp), 30 + s.clientTop);
            }
        }
        // The driver learns the new client area from the core, as from any placement.
        EXPECT_EQ(g_placed.calls, 1);
        EXPECT_EQ(g_placed.hwnd, h);
        EXPECT_EQ(g_placed.client.top, 30 + s.clientTop);
        EXPECT_EQ(g_placed.client.bottom - g_placed.client.top, s.clientH);
        EXPECT_TRUE(EqualRect(&g_placed.window, &wr));
    }
    DestroyWindow(h);
    // The last step detached the menu, so destroying the window frees neither of them and both are
    // destroyed by hand.
    DestroyMenu(menu);
    DestroyMenu(other);
}
