// DCs on windows: drawing reaches the window's surface at its client origin, children
// are clipped to their client area, paint DCs to the update region, and DrawTextA is
// logged for the headless `texts` line.
#include "qw_driver.h"
#include "qw_headless.h"
#include "qw_memory_frame.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

LRESULT CALLBACK plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

class WindowDc : public ::testing::Test {
protected:
    HWND top = nullptr;
    void SetUp() override {
        ASSERT_TRUE(qw_headless::start({}));
        WNDCLASSA wc{};
        wc.lpfnWndProc = plainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GdiTestWindow";
        RegisterClassA(&wc);  // a second registration in the same process fails harmlessly
        top = CreateWindowExA(0, "GdiTestWindow", "gdi", WS_POPUP | WS_VISIBLE, 100, 50, 60, 40, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(top, nullptr);
        fill(top, RECT{0, 0, 60, 40}, RGB(255, 255, 255));
    }
    void TearDown() override {
        if (top) DestroyWindow(top);
    }
    static void fill(HWND w, RECT r, COLORREF c) {
        HDC dc = GetDC(w);
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(w, dc);
    }
};

TEST_F(WindowDc, DrawingShowsOnScreenAtTheClientOrigin) {
    HDC dc = GetDC(top);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), (DWORD)OBJ_DC);
    RECT r{10, 10, 20, 20};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 60, 0), CLR_INVALID);  // beyond the client area
    EXPECT_EQ(qw_headless::pixel(115, 65), RGB(255, 0, 0));
    EXPECT_EQ(qw_headless::pixel(109, 60), RGB(255, 255, 255));
    EXPECT_EQ(qw_headless::pixel(120, 70), RGB(255, 255, 255));  // right/bottom edges excluded

    // A window DC as blit source and target: copy the red square 20 pixels right.
    EXPECT_TRUE(BitBlt(dc, 30, 10, 10, 10, dc, 10, 10, SRCCOPY));
    EXPECT_EQ(qw_headless::pixel(135, 65), RGB(255, 0, 0));
    RECT client{};
    EXPECT_EQ(GetClipBox(dc, &client), SIMPLEREGION);
    EXPECT_EQ(client.right, 60);
    EXPECT_EQ(client.bottom, 40);
    DeleteObject(red);
    EXPECT_EQ(ReleaseDC(top, dc), 1);
    EXPECT_EQ(ReleaseDC(top, dc), 0);  // already released
}

TEST_F(WindowDc, ChildDrawsIntoItsParentClippedToItsClient) {
    HWND child = CreateWindowExA(0, "GdiTestWindow", "", WS_CHILD | WS_VISIBLE, 10, 5, 20, 10, top, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    fill(child, RECT{-50, -50, 100, 100}, RGB(0, 0, 255));
    EXPECT_EQ(qw_headless::pixel(110, 55), RGB(0, 0, 255));  // child's (0, 0)
    EXPECT_EQ(qw_headless::pixel(129, 64), RGB(0, 0, 255));  // child's last pixel
    EXPECT_EQ(qw_headless::pixel(130, 64), RGB(255, 255, 255));
    EXPECT_EQ(qw_headless::pixel(109, 55), RGB(255, 255, 255));
    EXPECT_EQ(qw_headless::pixel(110, 65), RGB(255, 255, 255));
    DestroyWindow(child);
}

TEST_F(WindowDc, PaintDcIsClippedToTheUpdateRegion) {
    ValidateRect(top, nullptr);
    RECT bad{0, 0, 5, 5};
    InvalidateRect(top, &bad, FALSE);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(top, &ps);
    ASSERT_NE(dc, nullptr);
    RECT all{0, 0, 60, 40};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);
    EndPaint(top, &ps);
    DeleteObject(green);
    EXPECT_EQ(qw_headless::pixel(102, 52), RGB(0, 255, 0));
    EXPECT_EQ(qw_headless::pixel(106, 52), RGB(255, 255, 255));
}

TEST_F(WindowDc, DrawTextIsLoggedInScreenCoordinates) {
    qw_headless::clearTexts();
    HDC dc = GetDC(top);
    SetTextColor(dc, RGB(1, 2, 3));
    RECT r{5, 6, 55, 30};
    DrawTextA(dc, "你好", -1, &r, DT_CENTER | DT_SINGLELINE);
    ReleaseDC(top, dc);

    HDC mem = CreateCompatibleDC(nullptr);
    RECT m{1, 2, 3, 4};
    DrawTextA(mem, "内存", 4, &m, DT_CALCRECT);  // measuring only: nothing shown, nothing logged
    m = {1, 2, 3, 4};
    DrawTextA(mem, "内存", 4, &m, 0);
    DeleteDC(mem);

    auto texts = qw_headless::texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "\xE4\xBD\xA0\xE5\xA5\xBD");  // UTF-8
    EXPECT_EQ(texts[0].rect.left, 105);
    EXPECT_EQ(texts[0].rect.top, 56);
    EXPECT_EQ(texts[0].rect.right, 155);
    EXPECT_EQ(texts[0].colour, RGB(1, 2, 3));
    EXPECT_EQ(texts[0].format, (UINT)(DT_CENTER | DT_SINGLELINE));
    EXPECT_EQ(texts[1].rect.left, 1);  // memory DCs keep DC coordinates
    EXPECT_EQ(texts[1].rect.bottom, 4);
}

// What the driver hears of new pixels, in window coordinates.
std::vector<RECT> g_changed;
void recordPixels(HWND, const RECT* r) { g_changed.push_back(r ? *r : RECT{-1, -1, -1, -1}); }

// A program that copies its whole frame to the window for every change tells the driver
// of the pixels that really changed only, and nothing when none did; other copies report
// all they cover.
TEST_F(WindowDc, CopiesToTheWindowReportOnlyChangedPixels) {
    struct DriverBack {
        const QwDriver* old = qw_driver();
        ~DriverBack() { qw_set_driver(old); }
    } back;
    QwDriver recording = *back.old;
    recording.pixelsChanged = recordPixels;
    qw_set_driver(&recording);
    MemoryFrame frame(60, 40);
    HDC mem = frame.dc;
    HDC dc = GetDC(top);
    struct Step {
        const char* what;
        RECT change;  // painted into the frame before the copy; empty = nothing
        COLORREF colour;
        DWORD rop;
        bool stretch;
        std::vector<RECT> reported;
    } steps[] = {
        {"first copy", {0, 0, 60, 40}, RGB(0, 0, 200), SRCCOPY, false, {{0, 0, 60, 40}}},
        {"same frame again", {}, 0, SRCCOPY, false, {}},
        {"a blinking colon", {30, 10, 33, 12}, RGB(250, 250, 0), SRCCOPY, false, {{30, 10, 33, 12}}},
        {"it goes again", {30, 10, 33, 12}, RGB(0, 0, 200), SRCCOPY, false, {{30, 10, 33, 12}}},
        {"a spot elsewhere", {2, 3, 4, 5}, RGB(9, 9, 9), SRCCOPY, false, {{2, 3, 4, 5}}},
        {"painted with what is there", {50, 30, 58, 38}, RGB(0, 0, 200), SRCCOPY, false, {}},
        {"an inverting copy", {}, 0, SRCINVERT, false, {{0, 0, 60, 40}}},
        {"a stretched copy", {}, 0, SRCCOPY, true, {{0, 0, 60, 40}}},
    };
    for (const Step& s : steps) {
        if (!IsRectEmpty(&s.change)) frame.fill(s.change, s.colour);
        g_changed.clear();
        if (s.stretch)
            StretchBlt(dc, 0, 0, 60, 40, mem, 0, 0, 30, 20, s.rop);
        else
            BitBlt(dc, 0, 0, 60, 40, mem, 0, 0, s.rop);
        ASSERT_EQ(g_changed.size(), s.reported.size()) << s.what;
        for (size_t i = 0; i < g_changed.size(); i++)
            EXPECT_TRUE(EqualRect(&g_changed[i], &s.reported[i]))
                << s.what << ": " << g_changed[i].left << "," << g_changed[i].top << "," << g_changed[i].right << ","
                << g_changed[i].bottom;
        if (s.rop == SRCCOPY && !s.stretch) {
            // What the window shows is the frame, everywhere.
            for (int y = 0; y < 40; y++)
                for (int x = 0; x < 60; x++)
                    ASSERT_EQ(GetPixel(dc, x, y), GetPixel(mem, x, y)) << s.what << " " << x << "," << y;
            EXPECT_EQ(qw_headless::pixel(131, 61), GetPixel(mem, 31, 11)) << s.what;
        }
    }
    ReleaseDC(top, dc);
}

TEST_F(WindowDc, DestroyedWindowsGiveNoDc) {
    HWND w = CreateWindowExA(0, "GdiTestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    DestroyWindow(w);
    RECT r{0, 0, 10, 10};
    // Drawing on a DC whose window is gone does nothing and does not crash.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    ReleaseDC(w, dc);
    EXPECT_EQ(GetDC(w), nullptr);
}

}  // namespace
