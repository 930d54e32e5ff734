// Small helpers shared by the GDI tests: a colour memory DC of a given size and pixel
// readback through GetDIBits.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

struct MemCanvas {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    int w = 0, h = 0;

    MemCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bmp = CreateCompatibleBitmap(screen, w, h);  // screen-compatible: colour
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ~MemCanvas() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    MemCanvas(const MemCanvas&) = delete;
    MemCanvas& operator=(const MemCanvas&) = delete;

    // Every pixel as COLORREF, rows from the top.
    std::vector<COLORREF> pixels() const {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        std::vector<DWORD> raw(static_cast<size_t>(w) * h);
        EXPECT_EQ(GetDIBits(dc, bmp, 0, h, raw.data(), &bi, DIB_RGB_COLORS), h);
        std::vector<COLORREF> out(raw.size());
        for (size_t i = 0; i < raw.size(); i++)
            out[i] = RGB((raw[i] >> 16) & 0xFF, (raw[i] >> 8) & 0xFF, raw[i] & 0xFF);
        return out;
    }
};

// Bounding box of every pixel that differs from the background colour; empty (all
// zero) when nothing was drawn.
inline RECT inkBox(const MemCanvas& c, COLORREF background = RGB(255, 255, 255)) {
    auto px = c.pixels();
    RECT r{c.w, c.h, 0, 0};
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++)
            if (px[static_cast<size_t>(y) * c.w + x] != background) {
                if (x < r.left) r.left = x;
                if (y < r.top) r.top = y;
                if (x + 1 > r.right) r.right = x + 1;
                if (y + 1 > r.bottom) r.bottom = y + 1;
            }
    if (r.right == 0) r = RECT{0, 0, 0, 0};
    return r;
}

inline int inkCount(const MemCanvas& c, COLORREF background = RGB(255, 255, 255)) {
    int n = 0;
    for (COLORREF p : c.pixels()) n += p != background;
    return n;
}
