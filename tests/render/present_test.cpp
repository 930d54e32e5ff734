// Output to a real window under the headless driver: zoom 1 (1:1 and stretched), zoom 2,
// texts and their fonts, prepare/copyRect and the stripe wipe, read back pixel by pixel.
#include "qw_headless.h"
#include "render_fixtures.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

COLORREF asColorref(Bgr c) { return RGB(c[2], c[1], c[0]); }

const COLORREF kOld = RGB(1, 2, 3);  // what the window shows before the frame arrives

// Every pixel of the window's w x h corner.
std::vector<COLORREF> windowPixels(HWND wnd, int w, int h) {
    std::vector<COLORREF> out;
    HDC dc = GetDC(wnd);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
    ReleaseDC(wnd, dc);
    return out;
}

class Present : public ::testing::Test {
protected:
    HWND wnd = nullptr;
    Compositor c;

    void open(int w, int h) {
        ASSERT_TRUE(qw_headless::start({}));
        WNDCLASSA wc{};
        wc.lpfnWndProc = plainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "RenderTestWindow";
        RegisterClassA(&wc);  // a second registration fails harmlessly
        wnd = CreateWindowExA(0, "RenderTestWindow", "render", WS_POPUP | WS_VISIBLE, 40, 30, w, h, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(wnd, nullptr);
        paintOld();
    }
    void TearDown() override {
        c.closePrepared();
        if (wnd) DestroyWindow(wnd);
    }
    void paintOld() {
        RECT r;
        GetClientRect(wnd, &r);
        HDC dc = GetDC(wnd);
        HBRUSH b = CreateSolidBrush(kOld);
        FillRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(wnd, dc);
    }
    COLORREF at(int x, int y) {
        HDC dc = GetDC(wnd);
        COLORREF v = GetPixel(dc, x, y);
        ReleaseDC(wnd, dc);
        return v;
    }
    // A frame with a distinct colour in every pixel, composed.
    void fillFrame(int w, int h) {
        ASSERT_TRUE(c.init(w, h, wnd));
        auto img = makeBgr(w, h);
        c.layer(3)->drawImage(0, 0, img.get(), c.mask());
        c.compose();
    }
    // How many rows of the window rectangle hold anything but black.
    int inkRows(int x0, int x1, int y0, int y1) {
        int top = -1, bottom = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) != RGB(0, 0, 0)) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        return top < 0 ? 0 : bottom - top + 1;
    }
    // The frame pixel shown at window row `top`, column x (layers are bottom-up).
    Bgr frameAt(int x, int top) { return compositeAt(c, x, c.height() - 1 - top); }
    // Presents what changed, then the whole kept bitmap, then a frame built anew: the window's
    // ww x wh corner must show the same each time.
    void expectAsAFreshPresent(int zoom, int ww, int wh) {
        c.present(zoom);
        const auto shown = windowPixels(wnd, ww, wh);
        c.invalidateWindow();  // the whole kept bitmap, not only what was copied
        c.present(zoom);
        const auto kept = windowPixels(wnd, ww, wh);
        c.releaseFrame();
        paintOld();
        c.present(zoom);
        const auto fresh = windowPixels(wnd, ww, wh);
        for (size_t i = 0; i < fresh.size(); ++i) {
            ASSERT_EQ(shown[i], fresh[i]) << "window pixel " << i % ww << "," << i / ww;
            ASSERT_EQ(kept[i], fresh[i]) << "bitmap pixel " << i % ww << "," << i / ww;
        }
    }
};

TEST_F(Present, ZoomOneShowsTheFrameUprightPixelForPixel) {
    // 12 wide: rows already 4-byte aligned; 5 wide: rows need padding for the bitmap.
    for (int w : {12, 5}) {
        SCOPED_TRACE(w);
        open(w, 6);
        fillFrame(w, 6);
        ASSERT_TRUE(c.frameChanged);
        c.present(1);
        EXPECT_FALSE(c.frameChanged);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(at(x, y), asColorref(frameAt(x, y))) << x << "," << y;
        // The screen shows the same at the window's place.
        EXPECT_EQ(qw_headless::pixel(40, 30), asColorref(patternPixel(0, 5)));
        DestroyWindow(wnd);
        wnd = nullptr;
    }
}

TEST_F(Present, NothingIsDrawnBeforeInit) {
    open(8, 4);
    c.present(1);
    EXPECT_TRUE(c.frameChanged);
    EXPECT_EQ(at(0, 0), kOld);
    EXPECT_FALSE(c.prepare(1));
}

TEST_F(Present, ZoomOneStretchesToAClientOfAnotherSize) {
    open(16, 8);
    fillFrame(8, 4);
    c.present(1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(at(x, y), asColorref(frameAt(x / 2, y / 2))) << x << "," << y;
}

TEST_F(Present, ZoomTwoCopiesTheDoubledPictureOneToOne) {
    const int w = 8, h = 4;
    open(2 * w + 6, 2 * h + 4);  // larger than the doubled picture: the rest stays as it was
    fillFrame(w, h);
    c.present(2);
    std::vector<uint8_t> doubled(4 * w * h * 3);
    QM_BuildZoom2(c.composite(), w, h, doubled.data());
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x) {
            const uint8_t* p = &doubled[((size_t)(2 * h - 1 - y) * 2 * w + x) * 3];
            ASSERT_EQ(at(x, y), RGB(p[2], p[1], p[0])) << x << "," << y;
        }
    // Spot checks by hand: the frame's top-left pixel is image pixel (0, 3); the window's
    // bottom-right corner repeats the frame's last column.
    EXPECT_EQ(at(0, 7), asColorref(patternPixel(0, 0)));
    EXPECT_EQ(at(15, 7), asColorref(patternPixel(7, 0)));
    EXPECT_EQ(at(14, 7), asColorref(patternPixel(7, 0)));
    EXPECT_EQ(at(2 * w, 0), kOld);
    EXPECT_EQ(at(0, 2 * h), kOld);
}

TEST_F(Present, TextsAreDrawnOverTheFrameAndDoubledAtZoomTwo) {
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        open(32 * zoom, 24 * zoom);
        ASSERT_TRUE(c.init(32, 24, wnd));
        c.setFont(8, 16, "宋体");
        uint32_t id = c.addTextFormatted(2, 3, 30, 21, DT_CENTER, 0x00, 0x00, 0xFF, "国");  // red
        qw_headless::clearTexts();
        c.present(zoom);
        auto texts = qw_headless::texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "\xE5\x9B\xBD");  // 国 in UTF-8
        EXPECT_EQ(texts[0].rect.left, 2 * zoom);
        EXPECT_EQ(texts[0].rect.top, 3 * zoom);
        EXPECT_EQ(texts[0].rect.right, 30 * zoom);
        EXPECT_EQ(texts[0].rect.bottom, 21 * zoom);
        EXPECT_EQ(texts[0].colour, RGB(255, 0, 0));
        EXPECT_EQ(texts[0].format, (UINT)DT_CENTER);
        // Ink in the text's rectangle, none outside it; the background stays transparent.
        int inside = 0;
        for (int y = 0; y < 24 * zoom; ++y)
            for (int x = 0; x < 32 * zoom; ++x) {
                bool in = x >= 2 * zoom && x < 30 * zoom && y >= 3 * zoom && y < 21 * zoom;
                COLORREF v = at(x, y);
                if (!in) {
                    ASSERT_EQ(v, RGB(0, 0, 0)) << x << "," << y;
                }
                inside += v != RGB(0, 0, 0);
            }
        EXPECT_GT(inside, 10 * zoom * zoom);
        DestroyWindow(wnd);
        wnd = nullptr;
        c.removeText(id);
    }
}

TEST_F(Present, ItemsWithTheSameFontKeyShareTheFirstOnesFont) {
    // The second item asks for a tall font; drawn right after an item with its key it still
    // gets the first item's small one, with a key of its own its tall one.
    struct {
        bool sameKey;
        bool tall;
    } cases[] = {{true, false}, {false, true}};
    for (auto tc : cases) {
        SCOPED_TRACE(tc.sameKey ? "same key" : "new key");
        open(80, 48);
        ASSERT_TRUE(c.init(80, 48, wnd));
        c.setFont(4, 8, "宋体");
        uint32_t first = c.addText("国", 0, 0, 20, 48, 0xFF, 0xFF, 0xFF);
        if (tc.sameKey) {
            c.font.width = 16;
            c.font.height = 32;
        } else {
            c.setFont(16, 32, "宋体");
        }
        uint32_t second = c.addText("国", 30, 0, 80, 48, 0xFF, 0xFF, 0xFF);
        c.present(1);
        int small = inkRows(0, 20, 0, 48);
        int tallness = inkRows(30, 80, 0, 48);
        ASSERT_GT(small, 0);
        ASSERT_LE(small, 9);
        if (tc.tall)
            EXPECT_GT(tallness, 16);
        else
            EXPECT_LE(tallness, 9);
        DestroyWindow(wnd);
        wnd = nullptr;
        c.removeText(first);
        c.removeText(second);
    }
}

TEST_F(Present, CopyRectCopiesOnlyItsRectangleDoubledAtZoomTwo) {
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        open(12 * zoom, 6 * zoom);
        fillFrame(12, 6);
        ASSERT_TRUE(c.prepare(zoom));
        EXPECT_EQ(at(0, 0), kOld);  // prepare alone shows nothing
        c.copyRect(3, 1, 4, 2);
        c.copyRect(0, 0, 0, 5);  // empty: nothing
        c.closePrepared();
        std::vector<uint8_t> doubled(4 * 12 * 6 * 3);
        QM_BuildZoom2(c.composite(), 12, 6, doubled.data());
        for (int y = 0; y < 6 * zoom; ++y)
            for (int x = 0; x < 12 * zoom; ++x) {
                bool in = x >= 3 * zoom && x < 7 * zoom && y >= zoom && y < 3 * zoom;
                COLORREF want = kOld;
                if (in && zoom == 1) want = asColorref(frameAt(x, y));
                if (in && zoom == 2) {
                    const uint8_t* p = &doubled[((size_t)(12 - 1 - y) * 24 + x) * 3];
                    want = RGB(p[2], p[1], p[0]);
                }
                ASSERT_EQ(at(x, y), want) << x << "," << y;
            }
        c.copyRect(0, 0, 12, 6);  // closed: nothing
        EXPECT_EQ(at(0, 0), kOld);
        DestroyWindow(wnd);
        wnd = nullptr;
    }
}

// ---- the kept frame

Bgr bright(int x, int y) { return Bgr{(uint8_t)(200 - x), (uint8_t)(90 + 2 * y), (uint8_t)(150 + x + y)}; }

// After each change, the window as a present from the kept frame leaves it must equal the
// window drawn from a frame built anew: pixels that changed, texts that came, went or lost
// their font's run head, unclipped texts, edges that feed the doubled picture.
TEST_F(Present, AKeptFrameShowsWhatAFreshOneShows) {
    struct Step {
        const char* what;
        std::function<void(Compositor&, std::vector<uint32_t>&)> run;
    };
    auto block = makeBgr(3, 2, bright);
    const std::vector<Step> steps = {
        {"texts over the frame",
         [](Compositor& c, std::vector<uint32_t>& ids) {
             c.setFont(4, 8, "宋体");
             ids.push_back(c.addText("国家", 1, 1, 12, 12, 0xFF, 0xFF, 0xFF));
             c.font.width = 8, c.font.height = 16;  // same key: drawn with the first one's font
             ids.push_back(c.addText("家", 14, 1, 34, 22, 0x00, 0x80, 0xFF));
             c.setFont(6, 12, "宋体");
             ids.push_back(c.addTextFormatted(14, 8, 34, 20, DT_CENTER, 0x40, 0xFF, 0x40, "和"));
             // Over the one before, away from the block below: drawn again with it or not at all.
             ids.push_back(c.addText("国", 20, 12, 40, 24, 0xFF, 0x40, 0x40));
         }},
        {"a block under one text", [&](Compositor& c, std::vector<uint32_t>&) {
             c.layer(QM_LAYER_TOP)->drawImage(16, 9, block.get(), c.mask());
             c.compose();
         }},
        {"a block away from the texts", [&](Compositor& c, std::vector<uint32_t>&) {
             c.layer(QM_LAYER_TOP)->drawImage(30, 0, block.get(), c.mask());
             c.compose();
         }},
        {"a text whose box spans the frame",
         [](Compositor& c, std::vector<uint32_t>& ids) {
             c.setFont(4, 8, "宋体");
             ids.push_back(c.addText("国", 1, 1, 40, 24, 0xFF, 0xFF, 0x00));
         }},
        {"a block in that box, away from its ink", [&](Compositor& c, std::vector<uint32_t>&) {
             c.layer(QM_LAYER_TOP)->drawImage(c.width() - 4, 0, block.get(), c.mask());
             c.compose();
         }},
        {"a block over its ink", [&](Compositor& c, std::vector<uint32_t>&) {
             c.layer(QM_LAYER_TOP)->drawImage(2, c.height() - 4, block.get(), c.mask());
             c.compose();
         }},
        {"the run head goes: the next text gets its own font",
         [](Compositor& c, std::vector<uint32_t>& ids) { c.removeText(ids[0]); }},
        {"an unclipped text",
         [](Compositor& c, std::vector<uint32_t>& ids) {
             ids.push_back(c.addTextFormatted(2, 16, 6, 18, DT_NOCLIP, 0xFF, 0x00, 0x00, "国国国"));
         }},
        {"the last column and the top row", [](Compositor& c, std::vector<uint32_t>&) {
             c.layer(3)->clearRect(c.width() - 1, c.height() - 1, 1, 1, c.mask());
             c.compose();
         }},
        {"nothing changed", [](Compositor&, std::vector<uint32_t>&) {}},
        {"all texts gone",
         [](Compositor& c, std::vector<uint32_t>& ids) {
             for (uint32_t id : ids) c.removeText(id);
         }},
    };
    for (int zoom : {1, 2})
        for (int w : {40, 37}) {  // 37: rows padded for the bitmap
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", width " << w);
            const int h = 24, ww = w * zoom, wh = h * zoom;
            open(ww, wh);
            fillFrame(w, h);
            std::vector<uint32_t> ids;
            c.present(zoom);
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                step.run(c, ids);
                expectAsAFreshPresent(zoom, ww, wh);
                if (HasFatalFailure()) return;
            }
            DestroyWindow(wnd);
            wnd = nullptr;
        }
}

// Small changes build and copy only their own part of the bitmap: at both edges, on odd and
// even columns (at zoom 2 a pixel also feeds the doubled block to its left), on the top row
// (its own upper neighbour), against a text's ink, and several at once: far apart they are
// drawn apart, and a text that reaches two of them is drawn once, over both restored. The
// window must show what a present of the whole frame shows.
TEST_F(Present, SmallChangesShowWhatAWholePresentShows) {
    struct Block {
        int x, top, w, h;  // top row counted from the top of the frame; w 0: to the right edge
    };
    struct Change {
        const char* what;
        std::vector<Block> blocks;  // drawn before one compose
        bool unclippedText = false;  // a text whose ink may fall anywhere, there meanwhile
    };
    const int W = 40, H = 24;
    const Change changes[] = {{"left column", {{0, 8, 1, 3}}},
                              {"two at the left", {{0, 12, 2, 2}}},
                              {"one odd pixel", {{1, 9, 1, 1}}},
                              {"odd start", {{3, 15, 3, 4}}},
                              {"even start", {{6, 17, 2, 1}}},
                              {"right column", {{W - 1, 20, 1, 2}}},
                              {"two at the right", {{W - 2, 1, 2, 4}}},
                              {"third from the right", {{W - 3, 10, 1, 5}}},
                              {"top row", {{17, 0, 5, 1}}},
                              {"top right corner", {{W - 1, 0, 1, 1}}},
                              {"bottom row", {{0, H - 1, 0, 1}}},
                              {"over the text", {{5, 3, 4, 3}}},
                              {"beside the text", {{31, 4, 3, 2}}},
                              {"opposite corners", {{0, 0, 2, 2}, {W - 2, H - 2, 2, 2}}},
                              {"three apart, one over the text", {{W - 1, 0, 1, 1}, {0, H - 1, 1, 1}, {6, 4, 2, 2}}},
                              {"opposite corners under an unclipped text", {{0, 0, 1, 1}, {W - 1, H - 1, 1, 1}}, true}};
    for (int zoom : {1, 2})
        for (int w : {W, W - 3}) {  // W - 3: rows padded for the bitmap
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", width " << w);
            const int ww = w * zoom, wh = H * zoom;
            open(ww, wh);
            fillFrame(w, H);
            c.setFont(4, 8, "宋体");
            const uint32_t text = c.addText("国家", 2, 2, 30, 14, 0xFF, 0xFF, 0xFF);
            c.present(zoom);
            int shade = 0;
            for (const Change& change : changes) {
                SCOPED_TRACE(change.what);
                uint32_t unclipped = 0;
                if (change.unclippedText) {
                    unclipped = c.addTextFormatted(3, 16, 6, 18, DT_NOCLIP, 0x20, 0x40, 0xFF, "国国国");
                    c.present(zoom);
                }
                std::vector<std::unique_ptr<QM_Image_BGR24>> images;
                for (const Block& b : change.blocks) {
                    const int x = std::min(b.x, w - 1), bw = b.w ? std::min(b.w, w - x) : w - x;
                    shade += 40;
                    const uint8_t tone = (uint8_t)shade;
                    std::vector<uint8_t> pixels((size_t)bw * b.h * 3);
                    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = (uint8_t)(tone + 13 * k);
                    images.push_back(std::make_unique<QM_Image_BGR24>());
                    images.back()->Create(bw, b.h, pixels.data());
                    c.layer(QM_LAYER_TOP)->drawImage(x, H - b.top - b.h, images.back().get(), c.mask());
                }
                c.compose();
                expectAsAFreshPresent(zoom, ww, wh);
                if (HasFatalFailure()) return;
                if (unclipped) {
                    c.removeText(unclipped);
                    c.present(zoom);
                }
            }
            c.removeText(text);
            DestroyWindow(wnd);
            wnd = nullptr;
        }
}

// Changes far apart, composed together, go to the window apart: what lies between them is
// not copied.
TEST_F(Present, ChangesFarApartAreCopiedApart) {
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        const int W = 40, H = 24;
        open(W * zoom, H * zoom);
        fillFrame(W, H);
        c.present(zoom);
        paintOld();
        auto dot = makeBgr(2, 2, bright);
        c.layer(QM_LAYER_TOP)->drawImage(0, 0, dot.get(), c.mask());
        c.layer(QM_LAYER_TOP)->drawImage(W - 2, H - 2, dot.get(), c.mask());
        c.compose();
        c.present(zoom);
        // Layer row 0 is the bottom, like an image's: the first block is at the window's
        // bottom-left, its row 0 lowest; the second at the top-right, its last row highest.
        EXPECT_EQ(at(0, H * zoom - 1), asColorref(bright(0, 0)));
        EXPECT_EQ(at(W * zoom - 1, 0), asColorref(bright(1, 1)));
        EXPECT_EQ(at(W * zoom / 2, H * zoom / 2), kOld);
        EXPECT_EQ(at(0, 0), kOld);
        EXPECT_EQ(at(W * zoom - 1, H * zoom - 1), kOld);
        DestroyWindow(wnd);
        wnd = nullptr;
    }
}

// A change inside a text's box but clear of its ink leaves the text as it is; one that meets
// the ink draws it again (a blinking marker beside a dialogue line costs only the marker).
TEST_F(Present, OnlyChangesNearATextsInkDrawItAgain) {
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        open(120 * zoom, 40 * zoom);
        fillFrame(120, 40);
        c.setFont(4, 8, "宋体");
        const uint32_t line = c.addText("ab", 2, 2, 120, 40, 0xFF, 0xFF, 0xFF);
        c.present(zoom);
        auto dot = makeBgr(2, 2, bright);
        struct Case {
            const char* what;
            int x, top;  // the block's place, top row counted from the top
            bool drawn;
        };
        const Case cases[] = {{"far right in the box", 100, 30, false}, {"below the line", 4, 34, false},
                              {"over the line", 6, 4, true}};
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            qw_headless::clearTexts();
            c.layer(QM_LAYER_TOP)->drawImage(k.x, c.height() - k.top - 2, dot.get(), c.mask());
            c.compose();
            c.present(zoom);
            EXPECT_EQ(qw_headless::texts().size(), k.drawn ? 1u : 0u);
        }
        c.removeText(line);
        DestroyWindow(wnd);
        wnd = nullptr;
    }
}

// A small change goes to the window alone; once the window lost its picture the whole frame
// goes again, and a stretched frame always goes whole.
TEST_F(Present, AKeptFrameCopiesOnlyWhatChangedUntilTheWindowIsInvalidated) {
    open(24, 12);
    fillFrame(24, 12);
    c.present(1);
    paintOld();
    auto dot = makeBgr(2, 2, bright);
    c.layer(QM_LAYER_TOP)->drawImage(5, 3, dot.get(), c.mask());
    c.compose();
    c.present(1);
    // Layer rows count from the bottom, like the image's: its row 0 lands on layer row 3.
    EXPECT_EQ(at(5, 12 - 1 - 3), asColorref(bright(0, 0)));
    EXPECT_EQ(at(6, 12 - 1 - 4), asColorref(bright(1, 1)));
    EXPECT_EQ(at(0, 0), kOld);
    EXPECT_EQ(at(23, 11), kOld);
    c.present(1);  // nothing new: nothing copied
    EXPECT_EQ(at(0, 0), kOld);
    c.invalidateWindow();
    c.present(1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(at(x, y), asColorref(frameAt(x, y))) << x << "," << y;

    DestroyWindow(wnd);
    open(48, 24);
    fillFrame(24, 12);
    c.present(1);
    paintOld();
    c.present(1);
    EXPECT_EQ(at(0, 0), asColorref(frameAt(0, 0)));
    EXPECT_EQ(at(47, 23), asColorref(frameAt(23, 11)));
}

// ---- stripe wipe

struct PumpLog {
    std::function<void()> onPump;
    int pumps = 0;
};

void pump(void* ctx) {
    auto* log = static_cast<PumpLog*>(ctx);
    ++log->pumps;
    if (log->onPump) log->onPump();
}

TEST_F(Present, StripeWipeRevealsTheClientAreaFromBothSides) {
    const int W = 60, H = 10;
    const int cx = 6, cy = 2, cw = 48, ch = 6;  // client rectangle, width a multiple of 6
    open(W, H);
    fillFrame(W, H);
    PumpLog log;
    bool checkedFirstPass = false;
    log.onPump = [&] {
        if (checkedFirstPass) return;
        checkedFirstPass = true;
        // After pass 0: everything outside the client area, and the client's six leftmost columns.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool client = x >= cx && x < cx + cw && y >= cy && y < cy + ch;
                bool shown = !client || x < cx + 6;
                ASSERT_EQ(at(x, y), shown ? asColorref(frameAt(x, y)) : kOld) << x << "," << y;
            }
    };
    QM_WipeRequest r;
    r.x = cx, r.y = cy, r.width = cw, r.height = ch;
    r.pump = pump;
    r.pumpContext = &log;
    EXPECT_TRUE(QM_StripeWipe(c, r));
    EXPECT_TRUE(checkedFirstPass);
    EXPECT_EQ(log.pumps, cw / 6 - 1);  // one pass per 6 columns, no pump after the last
    EXPECT_FALSE(c.frameChanged);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(at(x, y), asColorref(frameAt(x, y))) << x << "," << y;
}

TEST_F(Present, StripeWipeOfAFullFrameAtZoomTwoShowsTheWholeDoubledFrame) {
    const int W = 480 / 8, H = 272 / 8;
    open(2 * W, 2 * H);
    fillFrame(W, H);
    PumpLog log;
    QM_WipeRequest r;
    r.zoom = 2;
    r.width = W, r.height = H;
    r.pump = pump;
    r.pumpContext = &log;
    EXPECT_TRUE(QM_StripeWipe(c, r));
    EXPECT_EQ(log.pumps, W / 6 - 1);
    std::vector<uint8_t> doubled(4 * W * H * 3);
    QM_BuildZoom2(c.composite(), W, H, doubled.data());
    for (int y = 0; y < 2 * H; ++y)
        for (int x = 0; x < 2 * W; ++x) {
            const uint8_t* p = &doubled[((size_t)(2 * H - 1 - y) * 2 * W + x) * 3];
            ASSERT_EQ(at(x, y), RGB(p[2], p[1], p[0])) << x << "," << y;
        }
}

TEST_F(Present, StripeWipeSwitchedOffOrNotArmedDrawsNothing) {
    struct {
        bool on, armed, result;
    } cases[] = {{false, true, true}, {false, false, true}, {true, false, false}};
    for (auto tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.on << tc.armed);
        open(12, 6);
        fillFrame(12, 6);
        PumpLog log;
        QM_WipeRequest r;
        r.transitionOn = tc.on;
        r.armed = tc.armed;
        r.width = 12, r.height = 6;
        r.pump = pump;
        r.pumpContext = &log;
        EXPECT_EQ(QM_StripeWipe(c, r), tc.result);
        EXPECT_EQ(log.pumps, 0);
        EXPECT_TRUE(c.frameChanged);  // the next present still shows the frame
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x) ASSERT_EQ(at(x, y), kOld);
        DestroyWindow(wnd);
        wnd = nullptr;
    }
}

}  // namespace
