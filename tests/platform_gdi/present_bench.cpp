// What the game does every 10 ms: a DDB from the 24-bit composite, texts over it, and a
// copy (or a 2x stretch) to the target. The budget is well under a millisecond per frame.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void presentFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int texts = static_cast<int>(state.range(2));
    const bool stretch = state.range(3) != 0;
    std::vector<BYTE> composite(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < composite.size(); i++) composite[i] = static_cast<BYTE>(i * 7);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    HDC screen = GetDC(nullptr);
    // The window stands in as a screen-sized memory bitmap.
    HDC window = CreateCompatibleDC(screen);
    HBITMAP windowBmp = CreateCompatibleBitmap(screen, stretch ? 2 * w : w, stretch ? 2 * h : h);
    SelectObject(window, windowBmp);
    for (auto _ : state) {
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP frame = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, composite.data(), &bi, DIB_RGB_COLORS);
        HGDIOBJ old = SelectObject(mem, frame);
        SetBkMode(mem, TRANSPARENT);
        HFONT font = CreateFontA(16, 8, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "黑体");
        HGDIOBJ oldFont = SelectObject(mem, font);
        for (int i = 0; i < texts; i++) {
            RECT r{10 + (i % 7) * 40, 10 + (i / 7) * 20, 50 + (i % 7) * 40, 40 + (i / 7) * 20};
            SetTextColor(mem, RGB(i * 20, 0, 0));
            DrawTextA(mem, "十五", -1, &r, 0);
        }
        if (stretch)
            StretchBlt(window, 0, 0, 2 * w, 2 * h, mem, 0, 0, w, h, SRCCOPY);
        else
            BitBlt(window, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, oldFont);
        DeleteObject(font);
        SelectObject(mem, old);
        DeleteObject(frame);
        DeleteDC(mem);
    }
    DeleteDC(window);
    DeleteObject(windowBmp);
    ReleaseDC(nullptr, screen);
}

BENCHMARK(presentFrame)
    ->ArgNames({"w", "h", "texts", "x2"})
    ->Args({480, 272, 0, 0})
    ->Args({480, 272, 70, 0})
    ->Args({960, 544, 3, 0})
    ->Args({480, 272, 3, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
