// Composition of a fully marked 480 x 272 frame against a memcpy of the layer bytes it
// reads (also by each merge path, so they compare under the same load), the zoom-2
// picture against a memcpy of the doubled buffer, and the present of a small change into a
// window of the headless driver. The machine may be shared: compare the fastest of several
// interleaved repetitions.
#include "qm_compositor.h"
#include "qm_merge.h"
#include "qw_headless.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int W = 480, H = 272;

// Frames shaped like the game's. A scene: a background in layer 0, the skin frame in layer 1
// (opaque border, transparent middle), a role and a CG picture in layers 2 and 4, the dialog
// box's blend in layers 5 and 6 over a third of the frame, a few buttons in layer 7. A page:
// background, skin, a page picture in layer 3 and the buttons. And a background alone.
enum Frame { SceneFrame, BackgroundFrame, PageFrame };

void fillLayers(Compositor& c, Frame frame = SceneFrame) {
    auto indexed = [](int w, int h, auto index, auto palette) {
        auto img = std::make_unique<QM_Image_I8>();
        img->Create(w, h, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img->pixels[y * w + x] = (uint8_t)index(x, y);
        uint8_t pal[768];
        for (int i = 0; i < 256; ++i) palette(i, pal + i * 3);
        img->SetPalette(pal);
        return img;
    };
    auto colour = [](int w, int h, auto pixel) {
        auto img = std::make_unique<QM_Image_BGR24>();
        img->Create(w, h, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixel(x, y, img->pixels + (y * w + x) * 3);
        return img;
    };
    auto greenAt0 = [](int i, uint8_t* p) {
        p[0] = (uint8_t)(i == 0 ? 0 : i);
        p[1] = (uint8_t)(i == 0 ? 255 : 255 - i);
        p[2] = (uint8_t)(i == 0 ? 0 : i / 2);
    };
    QM_ChangeMask* m = c.mask();
    auto ground = indexed(W, H, [](int x, int y) { return 1 + (x / 8 + y / 8) % 200; }, greenAt0);
    c.layer(0)->drawImage(0, 0, ground.get(), m);
    if (frame == BackgroundFrame) return;
    auto skin = indexed(
        W, H, [](int x, int y) { return (x < 12 || x >= W - 12 || y < 12 || y >= H - 30) ? 1 + (x + y) % 50 : 0; },
        greenAt0);
    c.layer(1)->drawImage(0, 0, skin.get(), m);
    auto button = colour(48, 24, [](int x, int, uint8_t* p) { p[0] = 200, p[1] = (uint8_t)(x * 4), p[2] = 30; });
    for (int i = 0; i < 6; ++i) c.layer(7)->drawImage(20 + i * 70, H - 28, button.get(), m);
    if (frame == PageFrame) {
        auto picture = colour(300, 180, [](int x, int y, uint8_t* p) {
            bool line = x % 43 == 0 || y % 30 == 0;  // a grid of days
            p[0] = line ? 60 : 230, p[1] = line ? 60 : (uint8_t)(200 + y / 6), p[2] = line ? 60 : 240;
        });
        c.layer(3)->drawImage(90, 40, picture.get(), m);
        return;
    }
    auto role = colour(160, 220, [](int x, int y, uint8_t* p) {
        bool in = (x - 80) * (x - 80) + (y - 110) * (y - 110) / 2 < 70 * 70;
        p[0] = in ? (uint8_t)x : 0, p[1] = in ? (uint8_t)y : 255, p[2] = in ? 90 : 0;
    });
    c.layer(2)->drawImage(300, 30, role.get(), m);
    auto cg = colour(200, 120, [](int x, int y, uint8_t* p) { p[0] = (uint8_t)(x + y), p[1] = 40, p[2] = (uint8_t)x; });
    c.layer(4)->drawImage(60, 110, cg.get(), m);
    auto amount = indexed(W - 40, 80, [](int, int) { return 1; }, [](int i, uint8_t* p) {
        p[0] = i == 0 ? 0 : 160, p[1] = i == 0 ? 255 : 160, p[2] = i == 0 ? 0 : 160;
    });
    c.layer(5)->drawImage(20, 14, amount.get(), m);
    auto box = indexed(W - 40, 80, [](int x, int y) { return 1 + (x + 3 * y) % 100; }, greenAt0);
    c.layer(6)->drawImage(20, 14, box.get(), m);
}

// Argument: the frame (0 scene, 1 background alone, 2 page).
void BM_ComposeFullFrame(benchmark::State& state) {
    Compositor c;
    c.init(W, H, nullptr);
    fillLayers(c, (Frame)state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(c.mask()->bytes, 1, (size_t)W * H);
        c.mask()->widen(0, 0, W, H);
        state.ResumeTiming();
        c.compose();
        benchmark::DoNotOptimize(c.composite());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)W * H * (4 * 3 + 4));
}
BENCHMARK(BM_ComposeFullFrame)->Arg(SceneFrame)->Arg(BackgroundFrame)->Arg(PageFrame)->Unit(benchmark::kMicrosecond);

// The merge itself by each path (0 portable, 1 SSE2, 2 AVX2; a path the processor lacks runs
// the next narrower one), over the same frames, without the rows the layers painted.
void BM_MergePath(benchmark::State& state) {
    Compositor c;
    c.init(W, H, nullptr);
    fillLayers(c, (Frame)state.range(1));
    QM_MergeSources S;
    S.l2 = c.layer(2)->image()->pixels;
    S.l3 = c.layer(3)->image()->pixels;
    S.l4 = c.layer(4)->image()->pixels;
    S.l7 = c.layer(7)->image()->pixels;
    QM_MergeIndexed* indexed[] = {&S.i0, &S.i1, &S.i5, &S.i6};
    const int which[] = {0, 1, 5, 6};
    for (int k = 0; k < 4; ++k) {
        indexed[k]->pixels = c.layer(which[k])->image()->pixels;
        indexed[k]->setPalette(c.layer(which[k])->image()->Palette());
    }
    const QM_MergePath path = (QM_MergePath)state.range(0);
    state.SetLabel(QM_MergeBestPath() < path ? "not available here" : "");
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(c.mask()->bytes, 1, (size_t)W * H);
        state.ResumeTiming();
        QM_MergeMarkedBy(path, S, c.composite(), c.mask()->bytes, (int64_t)W * H);
        benchmark::DoNotOptimize(c.composite());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)W * H * (4 * 3 + 4));
}
BENCHMARK(BM_MergePath)->ArgsProduct({{0, 1, 2}, {SceneFrame, BackgroundFrame, PageFrame}})->Unit(benchmark::kMicrosecond);

// What most frames cost in the game: one control redrawn (a 48 x 24 button at an odd column),
// the rest of the mask clear.
void BM_ComposeButton(benchmark::State& state) {
    Compositor c;
    c.init(W, H, nullptr);
    fillLayers(c);
    c.compose();
    QM_Image_BGR24 button;
    std::vector<uint8_t> pixels(48 * 24 * 3, 90);
    button.Create(48, 24, pixels.data());
    for (auto _ : state) {
        c.layer(7)->drawImage(37, 101, &button, c.mask());
        c.compose();
        benchmark::DoNotOptimize(c.composite());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeButton)->Unit(benchmark::kMicrosecond);

// The layers' bytes of a full frame: four 24-bit layers and four indexed ones, all of which
// the plain per-pixel merge reads for every marked pixel.
void BM_MemcpyLayerBytes(benchmark::State& state) {
    const size_t n = (size_t)W * H * (4 * 3 + 4);
    std::vector<uint8_t> src(n, 1), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)n);
}
BENCHMARK(BM_MemcpyLayerBytes)->Unit(benchmark::kMicrosecond);

void BM_BuildZoom2(benchmark::State& state) {
    Compositor c;
    c.init(W, H, nullptr);
    fillLayers(c);
    c.compose();
    std::vector<uint8_t> doubled((size_t)W * H * 12);
    for (auto _ : state) {
        QM_BuildZoom2(c.composite(), W, H, doubled.data());
        benchmark::DoNotOptimize(doubled.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)doubled.size());
}
BENCHMARK(BM_BuildZoom2)->Unit(benchmark::kMicrosecond);

// The zoom-2 picture by each path (0 portable, 1 SSE2, 2 AVX2; a path the processor lacks
// runs the next narrower one).
void BM_BuildZoom2Path(benchmark::State& state) {
    Compositor c;
    c.init(W, H, nullptr);
    fillLayers(c);
    c.compose();
    std::vector<uint8_t> doubled((size_t)W * H * 12);
    const QM_MergePath path = (QM_MergePath)state.range(0);
    state.SetLabel(QM_MergeBestPath() < path ? "not available here" : "");
    for (auto _ : state) {
        QM_BuildZoom2RowsBy(path, c.composite(), W, H, doubled.data(), (size_t)W * 6, 0, H);
        benchmark::DoNotOptimize(doubled.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)doubled.size());
}
BENCHMARK(BM_BuildZoom2Path)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_MemcpyDoubledBuffer(benchmark::State& state) {
    const size_t n = (size_t)W * H * 12;
    std::vector<uint8_t> src(n, 1), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)n);
}
BENCHMARK(BM_MemcpyDoubledBuffer)->Unit(benchmark::kMicrosecond);

LRESULT CALLBACK benchProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// A window of the scene's size on the headless driver, made once.
HWND benchWindow(int zoom) {
    static HWND windows[3] = {};
    if (windows[zoom]) return windows[zoom];
    static bool started = qw_headless::start({});
    if (!started) return nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = benchProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "RenderBenchWindow";
    RegisterClassA(&wc);  // a second registration fails harmlessly
    windows[zoom] = CreateWindowExA(0, "RenderBenchWindow", "bench", WS_POPUP | WS_VISIBLE, 0, 0, W * zoom, H * zoom,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return windows[zoom];
}

// The present of a small change at rest: the dialogue box's page marker (an 8 x 10 block at
// an odd column, right of the dialogue line) or the clock's colon (2 x 8) toggling in layer 7,
// composed and presented at zoom 1 or 2 into a window that already shows the frame.
// One toggle, apart so that a profiler can count it alone (callgrind --toggle-collect).
__attribute__((noinline)) void presentToggle(Compositor& c, int zoom, int x, int y, QM_Image_BGR24* block) {
    c.layer(QM_LAYER_TOP)->drawImage(x, y, block, c.mask());
    c.compose();
    c.present(zoom);
}

// Arguments: zoom, then 0 marker, 1 colon.
void BM_PresentSmallArea(benchmark::State& state) {
    const int zoom = (int)state.range(0);
    HWND wnd = benchWindow(zoom);
    if (!wnd) {
        state.SkipWithError("no headless window");
        return;
    }
    Compositor c;
    c.init(W, H, wnd);
    fillLayers(c);
    c.compose();
    c.setFont(8, 16, "宋体");
    c.addText("她回头看了你一眼，笑着说：明天见。", 36, 200, 440, 220, 0xFF, 0xFF, 0xFF);
    c.addText("第二行的字也在这里。", 36, 222, 440, 242, 0xFF, 0xFF, 0xFF);
    c.present(zoom);
    const bool colon = state.range(1) == 1;
    const int bw = colon ? 2 : 8, bh = colon ? 8 : 10, x = colon ? 401 : 447, y = colon ? 252 : 30;
    QM_Image_BGR24 on, off;
    std::vector<uint8_t> lit((size_t)bw * bh * 3, 230), dark((size_t)bw * bh * 3, 40);
    on.Create(bw, bh, lit.data());
    off.Create(bw, bh, dark.data());
    bool shown = false;
    for (auto _ : state) {
        shown = !shown;
        presentToggle(c, zoom, x, y, shown ? &on : &off);
    }
    c.release();
}
BENCHMARK(BM_PresentSmallArea)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
