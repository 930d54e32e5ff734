// Mouse and keyboard routing: capture, window shape, double clicks, focus.
#include "test_support.h"

namespace {
// Feeds raw mouse and key input into the headless session and checks which window receives it and
// in what form. Each test sets up windows, pumps and usually clears the list so that creation
// traffic does not count, injects input in screen coordinates, then pumps again before reading the
// records. The two helpers here serve those checks: one unpacks a position from an lParam, the
// other finds the newest matching record. The input has to be pumped before its messages can be
// looked up.
POINT clientPoint(LPARAM lp) { return POINT{(SHORT)LOWORD(lp), (SHORT)HIWORD(lp)}; }

// Searches to the end, so the newest match wins, and gives null when there is none. The pointer
// goes into the recorded vector: use it before the next message is recorded or the list is
// cleared, since either can leave it dangling.
const Msg* last(HWND h, UINT msg) {
    const Msg* found = nullptr;
    for (auto& m : recorded())
        if (m.hwnd == h && m.msg == msg) found = &m;
    return found;
}
}  // namespace

TEST_F(WindowTest, MouseMessagesCarryClientPositionAndButtons) {
    HWND h = CreateWindowExA(0, "QW_TEST", "t", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 200, 80, 60, nullptr, nullptr,
                             nullptr, nullptr);
    pump();
    recorded().clear();
    qw_input_mouse(QW_MOUSE_MOVE, 111, 222);
    qw_input_mouse(QW_MOUSE_LDOWN, 111, 222);
    qw_input_mouse(QW_MOUSE_MOVE, 115, 225);
    qw_input_mouse(QW_MOUSE_LUP, 115, 225);
    qw_input_mouse(QW_MOUSE_MOVE, 116, 226);
    pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (auto& m : recorded())
        if (m.hwnd == h && m.msg >= WM_MOUSEFIRST && m.msg <= WM_MOUSELAST) got.push_back({m.msg, m.wp});
    // The wParam tells which buttons are down after the event, so the press carries MK_LBUTTON and
    // the release already carries 0.
    std::vector<std::pair<UINT, WPARAM>> want{{WM_MOUSEMOVE, 0},
                                              {WM_LBUTTONDOWN, MK_LBUTTON},
                                              {WM_MOUSEMOVE, MK_LBUTTON},
                                              {WM_LBUTTONUP, 0},
                                              {WM_MOUSEMOVE, 0}};
    EXPECT_EQ(got, want);
    POINT p = clientPoint(last(h, WM_LBUTTONDOWN)->lp);
    EXPECT_EQ(p.x, 10);  // 111 - 100 - 1 border
    EXPECT_EQ(p.y, 21);
}

TEST_F(WindowTest, CaptureTakesMouseOutsideAndReportsRelease) {
    HWND a = popup(0, 0, 100, 100);
    HWND b = popup(300, 0, 100, 100);
    pump();
    recorded().clear();
    SetCapture(a);
    qw_input_mouse(QW_MOUSE_MOVE, 350, 50);  // over b, but a has the capture
    pump();
    ASSERT_TRUE(last(a, WM_MOUSEMOVE));
    // Window a starts at 0,0 without a border, so client and screen positions agree, and 350 lies
    // well outside its width of 100.
    EXPECT_EQ(clientPoint(last(a, WM_MOUSEMOVE)->lp).x, 350);
    EXPECT_EQ(countOf(b, WM_MOUSEMOVE), 0);
    ReleaseCapture();
    ASSERT_TRUE(last(a, WM_CAPTURECHANGED));
    // The lParam names the window that gains the capture; a plain release has none, so it is null.
    EXPECT_EQ(last(a, WM_CAPTURECHANGED)->lp, 0);
    qw_input_mouse(QW_MOUSE_MOVE, 351, 50);
    pump();
    EXPECT_EQ(countOf(b, WM_MOUSEMOVE), 1);
    // Capture moving to another window tells the old one who took it.
    SetCapture(a);
    SetCapture(b);
    EXPECT_EQ((HWND)last(a, WM_CAPTURECHANGED)->lp, b);
    ReleaseCapture();
}

TEST_F(WindowTest, CaptureOutsideGivesNegativeClientCoordinates) {
    HWND a = popup(200, 200, 100, 100);
    pump();
    SetCapture(a);
    qw_input_mouse(QW_MOUSE_MOVE, 150, 190);
    pump();
    POINT p = clientPoint(last(a, WM_MOUSEMOVE)->lp);
    // 150 - 200 = -50 and 190 - 200 = -10. clientPoint casts each word to SHORT for this case; as
    // an unsigned word, -50 would read as 65486.
    EXPECT_EQ(p.x, -50);
    EXPECT_EQ(p.y, -10);
    ReleaseCapture();
}

TEST_F(WindowTest, PolygonRegionShapesHitTesting) {
    HWND below = popup(0, 0, 400, 400);
    HWND shaped = popup(100, 100, 200, 200);
    // A triangle: top-left, top-right, bottom-left of the window.
    POINT tri[] = {{0, 0}, {200, 0}, {0, 200}};
    HRGN rgn = CreatePolygonRgn(tri, 3, WINDING);
    ASSERT_TRUE(rgn);
    // After a successful call the system owns the region, so the test must not delete it.
    ASSERT_TRUE(SetWindowRgn(shaped, rgn, TRUE));
    // Clicks on the lower window activate it; topmost keeps the shaped one above anyway.
    SetWindowPos(shaped, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    pump();
    // The slanted edge is where x + y = 200 in window coordinates. Screen point 280,110 becomes
    // 180,10 with sum 190, which is inside; 210,210 becomes 110,110 with sum 220, which is outside
    // and falls through to the window below.
    struct Case {
        int x, y;
        HWND want;
    } cases[] = {
        {110, 110, shaped},  // inside the triangle
        {280, 110, shaped},  // near the top-right corner, still inside
        {290, 290, below},   // inside the rectangle but outside the triangle
        {210, 210, below},   // just past the diagonal
        {150, 150, shaped},
        {50, 50, below},
    };
    for (const auto& c : cases) {
        recorded().clear();
        qw_input_mouse(QW_MOUSE_LDOWN, c.x, c.y);
        qw_input_mouse(QW_MOUSE_LUP, c.x, c.y);
        pump();
        EXPECT_EQ(countOf(c.want, WM_LBUTTONDOWN), 1) << c.x << "," << c.y;
        // The other window must get nothing, so a click delivered to both would fail here.
        EXPECT_EQ(countOf(c.want == shaped ? below : shaped, WM_LBUTTONDOWN), 0) << c.x << "," << c.y;
        EXPECT_EQ(WindowFromPoint(POINT{c.x, c.y}), c.want);
    }
    // Replacing the region takes ownership of the new one; null makes it rectangular again.
    SetWindowRgn(shaped, nullptr, TRUE);
    EXPECT_EQ(WindowFromPoint(POINT{290, 290}), shaped);
}

TEST_F(WindowTest, DoubleClicksOnlyForClassesThatAskForThem) {
    // The second press becomes a double click only if the class has CS_DBLCLKS and the press comes
    // soon enough. The second case lacks the style, and the third has it but waits 800 ms, so both
    // give two plain clicks.
    struct Case {
        const char* cls;
        DWORD gapMs;
        std::vector<UINT> want;
    } cases[] = {
        {"QW_TEST_DBL", 100, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {"QW_TEST", 100, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"QW_TEST_DBL", 800, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    int x = 10;
    for (const auto& c : cases) {
        HWND h = popup(0, 0, 500, 100, true, c.cls);
        pump();
        recorded().clear();
        x += 40;  // away from the previous case's clicks
        qw_input_mouse(QW_MOUSE_LDOWN, x, 20);
        qw_input_mouse(QW_MOUSE_LUP, x, 20);
        pump();
        qw_headless::advance(c.gapMs);
        qw_input_mouse(QW_MOUSE_LDOWN, x, 20);
        qw_input_mouse(QW_MOUSE_LUP, x, 20);
        pump();
        std::vector<UINT> got;
        // The down, up and double-click messages of the left button have consecutive values, so a
        // range test keeps just these three and drops moves and activation traffic.
        for (UINT m : messagesOf(h))
            if (m >= WM_LBUTTONDOWN && m <= WM_LBUTTONDBLCLK) got.push_back(m);
        EXPECT_EQ(got, c.want) << c.cls << " " << c.gapMs;
        DestroyWindow(h);
    }
}

TEST_F(WindowTest, ClickActivatesAndChildrenTakeFocus) {
    HWND a = popup(0, 0, 100, 100);
    HWND b = popup(200, 0, 100, 100);
    HWND kid = child(b, 5, 10, 10, 30, 30);
    pump();
    // The window shown last is the active one, so the click on a below really has to change
    // something.
    EXPECT_EQ(GetActiveWindow(), b);
    recorded().clear();
    qw_input_mouse(QW_MOUSE_LDOWN, 50, 50);
    pump();
    EXPECT_EQ(GetActiveWindow(), a);
    // Activation and focus are settled before the press is delivered, so a handler of
    // WM_LBUTTONDOWN already runs in the active window.
    EXPECT_TRUE(inOrder(messagesOf(a), {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_LBUTTONDOWN}));
    const Msg* deact = last(b, WM_ACTIVATE);
    ASSERT_TRUE(deact);
    // Only the low word holds the activation state; the high word tells whether the window is
    // minimized.
    EXPECT_EQ(LOWORD(deact->wp), WA_INACTIVE);

    recorded().clear();
    // Giving the focus to a child also activates its top-level window, so b becomes active
    // although only kid is named.
    SetFocus(kid);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), kid);
    EXPECT_EQ(countOf(kid, WM_SETFOCUS), 1);
    SetFocus(b);
    // The wParam of WM_KILLFOCUS is the window that receives the focus.
    EXPECT_EQ((HWND)last(kid, WM_KILLFOCUS)->wp, b);
}

TEST_F(WindowTest, KeysGoToFocusAndTranslateToCharacters) {
    HWND h = popup(0, 0, 100, 100);
    HWND edit = child(h, 3, 0, 0, 50, 20);
    pump();
    SetFocus(edit);
    recorded().clear();
    qw_input_key('A', true);
    qw_input_key('A', false);
    qw_input_key(VK_RETURN, true);
    qw_input_key(VK_RETURN, false);
    qw_input_key(VK_LEFT, true);
    qw_input_key(VK_LEFT, false);
    pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (auto& m : recorded())
        if (m.hwnd == edit && (m.msg == WM_KEYDOWN || m.msg == WM_CHAR)) got.push_back({m.msg, m.wp});
    // WM_CHAR comes from TranslateMessage inside pump. The key code 'A' without Shift gives 'a',
    // Return gives a carriage return, and the left arrow has no character, so only its WM_KEYDOWN
    // is expected.
    std::vector<std::pair<UINT, WPARAM>> want{
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}, {WM_KEYDOWN, VK_LEFT}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(countOf(h, WM_KEYDOWN), 0);
}

TEST_F(WindowTest, CaptionDragMovesWindow) {
    HWND h = CreateWindowExA(0, "QW_TEST", "drag", WS_BORDER | WS_SYSMENU | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    pump();
    qw_input_mouse(QW_MOUSE_MOVE, 150, 110);
    qw_input_mouse(QW_MOUSE_LDOWN, 150, 110);
    qw_input_mouse(QW_MOUSE_MOVE, 170, 140);
    qw_input_mouse(QW_MOUSE_LUP, 170, 140);
    pump();
    RECT r;
    GetWindowRect(h, &r);
    // The pointer travels 20 to the right and 30 down while the caption is held, so the corner
    // goes from 100,100 to 120,130. The unchanged width below shows that this was a move and not a
    // resize.
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 130);
    EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(WindowTest, MinimizeAndRestoreAsTheTrayPageDoes) {
    HWND h = popup(100, 100, 480, 272);
    pump();
    recorded().clear();
    ShowWindow(h, SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(h));
    const Msg* size = last(h, WM_SIZE);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->wp, (WPARAM)SIZE_MINIMIZED);
    // Hidden while still minimized, so the later show has two states to undo.
    ShowWindow(h, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(h));
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    recorded().clear();
    // One call must both show the window and leave the minimized state, and bring back the old
    // rectangle: left 100, right 100 + 480 = 580.
    ShowWindow(h, SW_SHOWDEFAULT);
    EXPECT_FALSE(IsIconic(h));
    EXPECT_TRUE(IsWindowVisible(h));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 580);
    const Msg* move = last(h, WM_MOVE);
    ASSERT_TRUE(move);
    // The popup has no border, so the client origin in WM_MOVE equals the window's left edge.
    EXPECT_EQ(LOWORD(move->lp), 100);
    EXPECT_EQ(last(h, WM_SIZE)->wp, (WPARAM)SIZE_RESTORED);
}
