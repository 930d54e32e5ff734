// The wide merge against a plain per-pixel merge on generated frames: every combination of
// opaque, transparent and mixed layers within 16-pixel blocks and over whole runs of them,
// edges and marked runs at odd positions, palettes with no, one or many key-green entries,
// frame sizes that leave a remainder after the last full block, and frames drawn through
// the layers' own operations, whose unpainted rows composition does not read.
#include "qm_merge.h"
#include "render_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// Colour of layer k at pixel i, through the palette for indexed layers.
Bgr colourOf(QM_Layer* l, size_t i) {
    QM_QuilmarImage* img = l->imageForReading();
    const uint8_t* p = img->kind == QM_IMAGE_I8 ? img->Palette() + img->pixels[i] * 3 : img->pixels + i * 3;
    return Bgr{p[0], p[1], p[2]};
}

uint8_t floatBlend(uint8_t amount, uint8_t colour, uint8_t base) {
    float a = (float)amount / 255.0f;
    float b = 1.0f - a;
    return (uint8_t)(int)((long double)a * colour + (long double)b * base);
}

// The merge written out pixel by pixel.
void referenceCompose(Compositor& c, std::vector<uint8_t>& composite, std::vector<uint8_t>& mask) {
    const size_t n = (size_t)c.width() * c.height();
    for (size_t i = 0; i < n; ++i) {
        if (!mask[i]) continue;
        mask[i] = 0;
        Bgr top = colourOf(c.layer(7), i);
        if (top != kGreen) {
            std::memcpy(&composite[i * 3], top.data(), 3);
            continue;
        }
        Bgr base = kGreen;
        for (int k = 4; k >= 0 && base == kGreen; --k) base = colourOf(c.layer(k), i);
        if (base == kGreen) continue;
        Bgr amount = colourOf(c.layer(5), i);
        if (amount != kGreen) {
            Bgr colour = colourOf(c.layer(6), i);
            for (int ch = 0; ch < 3; ++ch) base[ch] = floatBlend(amount[ch], colour[ch], base[ch]);
        }
        std::memcpy(&composite[i * 3], base.data(), 3);
    }
}

// A w x h indexed image: index(x, y) at each pixel, entry(k) as palette entry k.
template <class Index, class Entry>
std::unique_ptr<QM_Image_I8> indexedImage(int w, int h, Index index, Entry entry) {
    auto img = std::make_unique<QM_Image_I8>();
    img->Create(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img->pixels[y * w + x] = (uint8_t)index(x, y);
    uint8_t pal[768];
    for (int k = 0; k < 256; ++k) {
        const Bgr e = entry(k);
        std::memcpy(pal + 3 * k, e.data(), 3);
    }
    img->SetPalette(pal);
    return img;
}

// Fills the composite with before(byte index), composes the whole frame marked and checks
// every pixel against the merge written out.
template <class Before>
void composeAllMatchesThePlainMerge(Compositor& c, Before before) {
    const int W = c.width();
    const size_t n = (size_t)W * c.height();
    std::vector<uint8_t> mask(n, 1);
    for (size_t i = 0; i < n * 3; ++i) c.composite()[i] = before(i);
    std::vector<uint8_t> want(c.composite(), c.composite() + n * 3);
    referenceCompose(c, want, mask);
    std::memset(c.mask()->bytes, 1, n);
    c.mask()->widen(0, 0, W, c.height());
    c.compose();
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(std::memcmp(c.composite() + i * 3, &want[i * 3], 3), 0) << "pixel " << i % W << "," << i / W;
}

// Per 16-pixel block each layer is transparent, opaque, split at a random pixel or mixed
// pixel by pixel; opaque colours come from a small set so blends often meet equal colour and
// base (the exact-division cases of the blend).
struct FrameMaker {
    std::mt19937 rng;
    size_t grain = 16;   // pixels that share one way of covering
    int indexRun = 40;   // longest run of one index
    explicit FrameMaker(uint32_t seed) : rng(seed) {}
    int pick(int n) { return (int)(rng() % (uint32_t)n); }

    // sparse: most blocks transparent, so the upper layers are often all green together.
    std::vector<bool> coverage(size_t n, bool sparse = false) {
        std::vector<bool> on(n);
        for (size_t b = 0; b < n; b += grain) {
            int mode = sparse && pick(5) != 0 ? 0 : pick(5), cut = pick((int)grain + 1);
            for (size_t k = b; k < n && k < b + grain; ++k) {
                int p = (int)(k - b);
                on[k] = mode == 0 ? false : mode == 1 ? true : mode == 2 ? p < cut : mode == 3 ? p >= cut : pick(2) == 1;
            }
        }
        return on;
    }

    Bgr colour() {
        static const Bgr kFew[] = {{0, 0, 0}, {255, 255, 255}, {0, 254, 0}, {1, 255, 0}, {0, 255, 1}, {128, 64, 32}};
        if (pick(3) == 0) return kFew[pick(6)];
        Bgr c{(uint8_t)rng(), (uint8_t)rng(), (uint8_t)rng()};
        return c == kGreen ? Bgr{0, 0, 0} : c;
    }

    void fill24(QM_Layer* l, bool sparse) {
        QM_QuilmarImage* img = l->image();
        size_t n = (size_t)img->width * img->height;
        std::vector<bool> on = coverage(n, sparse);
        for (size_t i = 0; i < n; ++i) {
            Bgr c = on[i] ? colour() : kGreen;
            std::memcpy(img->pixels + i * 3, c.data(), 3);
        }
    }

    // greens: how many palette entries are key green (0 = none, so the layer is opaque).
    void fillIndexed(QM_Layer* l, int greens, bool amounts) {
        QM_QuilmarImage* img = l->image();
        uint8_t* pal = img->Palette();
        std::vector<int> greenAt, colourAt;
        for (int k = 0; k < 256; ++k) {
            bool g = k < greens;
            Bgr c = g ? kGreen : colour();
            if (amounts && !g && pick(4) == 0) c = Bgr{0, 255, (uint8_t)(pick(2) * 255)};  // amounts 0 and 255
            std::memcpy(pal + k * 3, c.data(), 3);
        }
        // Shuffle so key-green entries are not always the first ones.
        for (int k = 255; k > 0; --k) {
            int j = pick(k + 1);
            for (int ch = 0; ch < 3; ++ch) std::swap(pal[k * 3 + ch], pal[j * 3 + ch]);
        }
        for (int k = 0; k < 256; ++k) (QM_IsKeyGreen(pal + k * 3) ? greenAt : colourAt).push_back(k);
        size_t n = (size_t)img->width * img->height;
        std::vector<bool> on = coverage(n);
        // Blocks of one index (the uniform amount of a dialog box) as well as varied ones.
        int run = 0, index = 0;
        for (size_t i = 0; i < n; ++i) {
            if (run-- <= 0) {
                run = pick(indexRun);
                index = pick(256);
            }
            const std::vector<int>& from = on[i] || greenAt.empty() ? colourAt : greenAt;
            img->pixels[i] = (uint8_t)(from.empty() ? index : from[(size_t)index % from.size()]);
        }
    }

    void fillMask(std::vector<uint8_t>& mask) {
        int mode = pick(4);
        for (size_t i = 0; i < mask.size(); ++i) mask[i] = 0;
        if (mode == 3) {  // a few controls: short marked runs between long clear stretches
            for (size_t i = (size_t)pick(600); i < mask.size(); i += 1 + (size_t)pick(600))
                for (size_t end = std::min(mask.size(), i + 1 + (size_t)pick(40)); i < end; ++i) mask[i] = 1;
        } else if (mode == 0) {
            for (auto& m : mask) m = 1;
        } else if (mode == 1) {  // runs of any length starting anywhere
            for (size_t i = 0; i < mask.size();) {
                size_t len = 1 + (size_t)pick(40);
                bool on = pick(2) == 1;
                for (size_t k = i; k < mask.size() && k < i + len; ++k) mask[k] = on ? (uint8_t)(1 + pick(255)) : 0;
                i += len;
            }
        } else {
            for (auto& m : mask) m = pick(3) == 0;
        }
    }
};

QM_MergeSources sourcesOf(Compositor& c) {
    QM_MergeSources S;
    S.l2 = c.layer(2)->image()->pixels;
    S.l3 = c.layer(3)->image()->pixels;
    S.l4 = c.layer(4)->image()->pixels;
    S.l7 = c.layer(7)->image()->pixels;
    const std::pair<QM_MergeIndexed*, int> indexed[] = {{&S.i0, 0}, {&S.i1, 1}, {&S.i5, 5}, {&S.i6, 6}};
    for (auto [L, k] : indexed) {
        L->pixels = c.layer(k)->image()->pixels;
        L->setPalette(c.layer(k)->image()->Palette());
    }
    return S;
}

// Every path this processor runs (and compose itself, by the widest) on the same frames.
TEST(Merge, MatchesThePlainMergeOnGeneratedFrames) {
    struct Size {
        int w, h;
    } sizes[] = {{480, 272}, {37, 5}, {16, 1}, {11, 1}, {8, 1}, {3, 3}, {1, 1}, {64, 9}};
    const int greenCounts[] = {0, 1, 2, 8, 9, 200};
    // -1: through Compositor::compose.
    std::vector<int> paths{-1};
    for (int p = 0; p <= (int)QM_MergeBestPath(); ++p) paths.push_back(p);
    uint32_t seed = 1;
    for (Size sz : sizes)
        for (int round = 0; round < 12; ++round, ++seed)
            for (int path : paths) {
                SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " seed " << seed << " path " << path);
                Compositor c;
                ASSERT_TRUE(c.init(sz.w, sz.h, nullptr));
                FrameMaker f(seed);
                if (round % 4 >= 2) {  // whole runs of pixels alike, as in pictures
                    f.grain = 96;
                    f.indexRun = 400;
                }
                for (int k : {2, 3, 4, 7}) f.fill24(c.layer(k), round % 2 == 1);
                for (int k : {0, 1, 5, 6}) f.fillIndexed(c.layer(k), greenCounts[(round / 2 + k) % 6], k == 5);
                const size_t n = (size_t)sz.w * sz.h;
                std::vector<uint8_t> mask(n);
                f.fillMask(mask);
                for (size_t i = 0; i < n * 3; ++i) c.composite()[i] = (uint8_t)f.rng();
                std::vector<uint8_t> want(c.composite(), c.composite() + n * 3), wantMask = mask;
                referenceCompose(c, want, wantMask);
                std::memcpy(c.mask()->bytes, mask.data(), n);
                c.mask()->widen(0, 0, c.width(), c.height());
                if (path < 0)
                    c.compose();
                else
                    QM_MergeMarkedBy((QM_MergePath)path, sourcesOf(c), c.composite(), c.mask()->bytes, (int64_t)n);
                for (size_t i = 0; i < n; ++i) {
                    ASSERT_EQ(c.mask()->bytes[i], 0) << "pixel " << i;
                    ASSERT_EQ(std::memcmp(c.composite() + i * 3, &want[i * 3], 3), 0)
                        << "pixel " << i << " (" << i % sz.w << ", " << i / sz.w << ")";
                }
            }
}

// A run of a 24-bit layer that is opaque but for one pixel: that pixel shows what lies below,
// wherever in the run it sits.
TEST(Merge, OneTransparentPixelInARunShowsWhatIsBelow) {
    const int W = 64, H = 2;
    for (int layer : {2, 3, 4, 7})
        for (int hole = 0; hole < W; ++hole) {
            SCOPED_TRACE(testing::Message() << "layer " << layer << " hole " << hole);
            Compositor c;
            ASSERT_TRUE(c.init(W, H, nullptr));
            auto ground = makeI8(W, H);
            ASSERT_TRUE(c.layer(0)->drawImage(0, 0, ground.get(), c.mask()));
            auto picture = makeBgr(W, H, [](int x, int y) { return Bgr{(uint8_t)(200 - x), 7, (uint8_t)(y + 1)}; });
            std::memcpy(picture->pixels + 3 * hole, kGreen.data(), 3);
            ASSERT_TRUE(c.layer(layer)->drawImage(0, 0, picture.get(), c.mask()));
            std::memset(c.mask()->bytes, 1, (size_t)W * H);
            c.mask()->widen(0, 0, W, H);
            c.compose();
            for (int x = 0; x < W; ++x) {
                const Bgr want = x == hole ? layerColour(c.layer(0), x, 0) : Bgr{(uint8_t)(200 - x), 7, 1};
                ASSERT_EQ(compositeAt(c, x, 0), want) << "pixel " << x;
            }
        }
}

// One amount over whole runs, as under a dialog box: every amount in every channel, over
// every colour and base, through compose.
TEST(Merge, RunsOfOneAmountBlendEveryInputExactly) {
    const int W = 256, H = 256;
    Compositor c;
    ASSERT_TRUE(c.init(W, H, nullptr));
    auto grey = [](int k) { return Bgr{(uint8_t)k, (uint8_t)k, (uint8_t)k}; };
    auto base = indexedImage(W, H, [](int x, int) { return x; }, grey);
    auto colour = indexedImage(W, H, [](int, int y) { return y; }, grey);
    ASSERT_TRUE(c.layer(0)->drawImage(0, 0, base.get(), c.mask()));
    ASSERT_TRUE(c.layer(6)->drawImage(0, 0, colour.get(), c.mask()));
    for (int a = 0; a < 256; ++a) {
        const Bgr amount{(uint8_t)a, (uint8_t)(255 - a), (uint8_t)(a * 7 + 3)};
        auto amounts = indexedImage(W, H, [](int, int) { return 1; }, [&](int k) { return k == 1 ? amount : kGreen; });
        ASSERT_TRUE(c.layer(5)->drawImage(0, 0, amounts.get(), c.mask()));
        std::memset(c.mask()->bytes, 1, (size_t)W * H);
        c.mask()->widen(0, 0, W, H);
        c.compose();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = c.composite() + ((size_t)y * W + x) * 3;
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(p[ch], QM_BlendChannel(amount[ch], (uint8_t)y, (uint8_t)x))
                        << "amount " << (int)amount[ch] << " colour " << y << " base " << x;
            }
    }
}

// Frames built only through layer operations, so each layer knows which rows it painted and
// composition reads only those: the result is still the plain merge, and rows outside are
// as a fresh layer holds them.
TEST(Merge, ComposeReadsOnlyPaintedRowsAndStillMatchesThePlainMerge) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        FrameMaker f(seed);
        const int W = 96 + 4 * f.pick(20), H = 20 + f.pick(60);
        Compositor c;
        ASSERT_TRUE(c.init(W, H, nullptr));
        auto picture24 = [&](int w, int h) {
            auto img = std::make_unique<QM_Image_BGR24>();
            img->Create(w, h, nullptr);
            const bool holes = f.pick(2) == 1;
            for (int k = 0; k < w * h; ++k) {
                Bgr px = holes && f.pick(4) == 0 ? kGreen : f.colour();
                std::memcpy(img->pixels + 3 * k, px.data(), 3);
            }
            return img;
        };
        for (int layer : {2, 3, 4, 7}) {
            QM_Layer* l = c.layer(layer);
            for (int op = f.pick(4); op > 0; --op) {
                const int w = 1 + f.pick(W), h = 1 + f.pick(H), x = f.pick(W + 20) - 10, y = f.pick(H + 20) - 10;
                auto img = picture24(w, h);
                switch (f.pick(5)) {
                    case 0: l->drawImagePart(x, y, w / 2 + 1, h / 2 + 1, img.get(), f.pick(w), f.pick(h), c.mask()); break;
                    case 1: l->drawImageScaled(x, y, 1 + f.pick(2 * W), 1 + f.pick(2 * H), img.get(), c.mask()); break;
                    case 2: l->clearRect(x, y, h, w, c.mask()); break;
                    case 3: if (f.pick(6) == 0) l->clearAll(); break;
                    default: l->drawImage(x, y, img.get(), c.mask()); break;
                }
            }
        }
        for (int layer : {0, 1, 5, 6}) {
            QM_Layer* l = c.layer(layer);
            for (int op = f.pick(3); op > 0; --op) {
                const int w = 1 + f.pick(W), h = 1 + f.pick(H);
                auto img = std::make_unique<QM_Image_I8>();
                img->Create(w, h, nullptr);
                uint8_t pal[768];
                for (int k = 0; k < 256; ++k) {
                    Bgr e = k < 2 && f.pick(2) == 0 ? kGreen : f.colour();
                    std::memcpy(pal + 3 * k, e.data(), 3);
                }
                img->SetPalette(pal);
                const int run = f.pick(2) ? 1 : 64;
                for (int k = 0; k < w * h; ++k) img->pixels[k] = (uint8_t)(k / run % 256);
                l->drawImage(f.pick(W + 20) - 10, f.pick(H + 20) - 10, img.get(), c.mask());
            }
        }
        // Rows outside a layer's painted ones hold exactly what create left.
        for (int layer = 0; layer < 8; ++layer) {
            QM_Layer* l = c.layer(layer);
            QM_QuilmarImage* img = l->imageForReading();
            ASSERT_LE(0, l->paintedFrom());
            ASSERT_LE(l->paintedTo(), H);
            for (int y = 0; y < H; ++y) {
                if (y >= l->paintedFrom() && y < l->paintedTo()) continue;
                for (int x = 0; x < W; ++x) {
                    const size_t i = (size_t)y * W + x;
                    if (img->kind == QM_IMAGE_I8) ASSERT_EQ(img->pixels[i], 0) << layer << ": " << x << "," << y;
                    else ASSERT_TRUE(QM_IsKeyGreen(img->pixels + 3 * i)) << layer << ": " << x << "," << y;
                }
            }
        }
        // The marks the operations left, merged through only the rows of their rectangle.
        {
            const size_t n = (size_t)W * H;
            std::vector<uint8_t> mask(c.mask()->bytes, c.mask()->bytes + n);
            for (size_t i = 0; i < n * 3; ++i) c.composite()[i] = (uint8_t)f.rng();
            std::vector<uint8_t> want(c.composite(), c.composite() + n * 3);
            referenceCompose(c, want, mask);
            c.compose();
            for (size_t i = 0; i < n; ++i) {
                ASSERT_EQ(c.mask()->bytes[i], 0) << "pixel " << i;
                ASSERT_EQ(std::memcmp(c.composite() + i * 3, &want[i * 3], 3), 0) << "pixel " << i % W << "," << i / W;
            }
            EXPECT_TRUE(c.mask()->markedNothing());
        }
        composeAllMatchesThePlainMerge(c, [&](size_t) { return (uint8_t)f.rng(); });
    }
}

// A scene drawn through the layers, with the edges of its dialog box, skin border and
// pictures shifted through every pixel of a 32-pixel run: runs must go on across edges that
// fall inside them (a box edge where layer 5 turns green, layer 1 turning green, a picture
// turning from holes to opaque and back) or stop there, and give the plain merge either way.
TEST(Merge, SceneEdgesAnywhereInARunMatchThePlainMerge) {
    const int W = 224, H = 6;
    struct Case {
        const char* what;
        int border;              // opaque skin columns at each side
        int boxLeft, boxRight;   // the blended columns
        int secondAmount;        // first column of the box with the other amount, or -1
        int layer;               // the 24-bit layer of the picture, or -1
        int picLeft, picRight;   // its columns; its first and last 3 have holes
    } cases[] = {
        {"box alone", 12, 20, 200, -1, -1, 0, 0},
        {"box over a picture", 12, 20, 200, -1, 2, 40, 180},
        {"picture in layer 4 within the box", 12, 20, 200, -1, 4, 70, 150},
        {"a picture in layer 7 over the box", 12, 20, 200, -1, 7, 60, 120},
        {"two amounts in the box", 12, 20, 200, 100, -1, 0, 0},
        {"long opaque picture, no box", 12, 0, 0, -1, 3, 8, 216},
        {"wide skin border", 40, 20, 200, -1, 3, 30, 90},
    };
    const Bgr amounts[] = {{160, 160, 160}, {0, 255, 77}, {37, 200, 254}};
    for (const Case& k : cases)
        for (const Bgr& amount : amounts)
            for (int shift = 0; shift < 32; ++shift) {
                SCOPED_TRACE(testing::Message() << k.what << ", shift " << shift << ", amount " << (int)amount[0]);
                Compositor c;
                ASSERT_TRUE(c.init(W, H, nullptr));
                auto indexed = [&](auto index, auto entry) { return indexedImage(W, H, index, entry); };
                auto inBox = [&](int x) { return x >= k.boxLeft + shift && x < k.boxRight - shift; };
                auto ground = makeI8(W, H);
                auto skin = indexed(
                    [&](int x, int y) { return x < k.border + shift || x >= W - k.border ? 1 + (x + y) % 50 : 0; },
                    paletteEntry);
                auto second = [&](int x) { return k.secondAmount >= 0 && x >= k.secondAmount + shift; };
                auto blendAmount = indexed([&](int x, int) { return !inBox(x) ? 0 : second(x) ? 2 : 1; },
                                           [&](int e) { return e == 0 ? kGreen : e == 1 ? amount : Bgr{90, 30, 200}; });
                auto blendColour = indexed([](int x, int y) { return 1 + (3 * x + 7 * y) % 250; },
                                           [](int e) { return Bgr{(uint8_t)(255 - e), (uint8_t)(e / 3), 200}; });
                ASSERT_TRUE(c.layer(0)->drawImage(0, 0, ground.get(), c.mask()));
                ASSERT_TRUE(c.layer(1)->drawImage(0, 0, skin.get(), c.mask()));
                ASSERT_TRUE(c.layer(5)->drawImage(0, 0, blendAmount.get(), c.mask()));
                ASSERT_TRUE(c.layer(6)->drawImage(0, 0, blendColour.get(), c.mask()));
                if (k.layer >= 0) {  // rows 1 to H - 2 only, so the painted rows change too
                    const int left = k.picLeft + shift, right = std::min(W, k.picRight + shift);
                    auto picture = makeBgr(W, H - 2);
                    for (int y = 0; y < H - 2; ++y)
                        for (int x = 0; x < W; ++x) {
                            const bool edge = x < left + 3 || x >= right - 3;
                            if (x < left || x >= right || (edge && (x + y) % 2 == 0))
                                std::memcpy(picture->pixels + ((size_t)y * W + x) * 3, kGreen.data(), 3);
                        }
                    ASSERT_TRUE(c.layer(k.layer)->drawImage(0, 1, picture.get(), c.mask()));
                }
                composeAllMatchesThePlainMerge(c, [](size_t i) { return (uint8_t)(i * 7); });
            }
}

TEST(Merge, WideBlendMatchesTheChannelBlendForEveryInput) {
    // Every (amount, colour, base), base varying fastest, at an odd length so the tail runs too.
    const size_t n = 256 * 256 * 256 - 5;
    std::vector<uint8_t> a(n), c(n), b(n), out(n);
    for (size_t k = 0; k < n; ++k) {
        a[k] = (uint8_t)(k >> 16);
        c[k] = (uint8_t)(k >> 8);
        b[k] = (uint8_t)k;
    }
    for (int path = 0; path <= (int)QM_MergeBestPath(); ++path) {
        SCOPED_TRACE(testing::Message() << "path " << path);
        std::fill(out.begin(), out.end(), 0);
        QM_BlendBytesBy((QM_MergePath)path, a.data(), c.data(), b.data(), out.data(), n);
        for (size_t k = 0; k < n; ++k)
            ASSERT_EQ(out[k], QM_BlendChannel(a[k], c[k], b[k])) << (int)a[k] << " " << (int)c[k] << " " << (int)b[k];
    }
}

// The doubled picture written out pixel by pixel, the last column and the top row taking
// themselves as neighbours.
std::vector<uint8_t> referenceZoom2(const std::vector<uint8_t>& src, int w, int h) {
    std::vector<uint8_t> dst((size_t)w * h * 12);
    auto at = [&](int x, int y, int c) { return (unsigned)src[((size_t)std::min(y, h - 1) * w + std::min(x, w - 1)) * 3 + c]; };
    auto put = [&](int x, int y, int c, unsigned v) { dst[((size_t)y * 2 * w + x) * 3 + c] = (uint8_t)v; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                unsigned p = at(x, y, c), r = at(x + 1, y, c), u = at(x, y + 1, c), d = at(x + 1, y + 1, c);
                put(2 * x, 2 * y, c, p);
                put(2 * x + 1, 2 * y, c, (p + r) / 2);
                put(2 * x, 2 * y + 1, c, (p + u) / 2);
                put(2 * x + 1, 2 * y + 1, c, (p + r + u + d) / 4);
            }
    return dst;
}

TEST(Merge, WideZoom2MatchesThePlainOneAtEveryWidth) {
    std::mt19937 rng(7);
    std::vector<int> widths = {480, 481, 484};
    for (int w = 1; w <= 40; ++w) widths.push_back(w);
    for (int w : widths)
        for (int h : {1, 2, 3}) {
            std::vector<uint8_t> src((size_t)w * h * 3);
            // Extremes as well as random bytes, so every carry of the averages shows.
            for (auto& b : src) b = rng() % 4 == 0 ? (uint8_t)(rng() % 2 * 255) : (uint8_t)rng();
            const std::vector<uint8_t> want = referenceZoom2(src, w, h);
            std::vector<uint8_t> got((size_t)w * h * 12, 0xCD);
            QM_BuildZoom2(src.data(), w, h, got.data());
            ASSERT_EQ(got, want) << w << " x " << h;
            for (int path = 0; path <= 2; ++path) {
                SCOPED_TRACE(testing::Message() << "path " << path << ", " << w << " x " << h);
                std::fill(got.begin(), got.end(), 0xCD);
                QM_BuildZoom2RowsBy((QM_MergePath)path, src.data(), w, h, got.data(), (size_t)w * 6, 0, h);
                ASSERT_EQ(got, want);
            }
        }
}

// Rows of a part of the frame into padded bitmap rows: only those rows are written, each as
// the whole doubled picture has it, and the padding is left alone.
TEST(Merge, Zoom2OfSomeRowsWritesOnlyThemIntoPaddedRows) {
    std::mt19937 rng(11);
    const int w = 37, h = 9;
    const size_t stride = ((size_t)w * 6 + 3) & ~(size_t)3;
    std::vector<uint8_t> src((size_t)w * h * 3);
    for (auto& b : src) b = (uint8_t)rng();
    const std::vector<uint8_t> whole = referenceZoom2(src, w, h);
    struct Span {
        int from, to;
    };
    for (Span span : {Span{0, 1}, Span{3, 6}, Span{8, 9}, Span{-2, 2}, Span{7, 20}, Span{5, 5}}) {
        for (int path = 0; path <= 2; ++path) {
            SCOPED_TRACE(testing::Message() << "rows " << span.from << "-" << span.to << ", path " << path);
            std::vector<uint8_t> got(stride * 2 * h, 0xCD);
            QM_BuildZoom2RowsBy((QM_MergePath)path, src.data(), w, h, got.data(), stride, span.from, span.to);
            for (int y = 0; y < 2 * h; ++y) {
                const bool written = y / 2 >= span.from && y / 2 < span.to;
                for (size_t k = 0; k < stride; ++k) {
                    const uint8_t expect = written && k < (size_t)w * 6 ? whole[(size_t)y * w * 6 + k] : 0xCD;
                    ASSERT_EQ(got[(size_t)y * stride + k], expect) << "row " << y << " byte " << k;
                }
            }
        }
    }
}

// Columns of a part of the frame, as a small change at zoom 2 asks for them: only those
// columns of those rows are written, each byte as the whole doubled picture has it. Spans
// start and end on odd and even columns, at both edges (the last column is its own
// neighbour), reach past them, and are long enough for the wide loops.
TEST(Merge, Zoom2OfAnAreaWritesOnlyItsColumns) {
    std::mt19937 rng(13);
    struct Span {
        int from, to;
    };
    const Span rowSpans[] = {{0, 2}, {3, 5}, {4, 6}};
    const Span colSpans[] = {{0, 1},   {1, 2},     {0, 7},    {1, 8},     {5, 6},      {13, 40},
                             {14, 41}, {-6, 3},    {-1, 100}, {71, 74},   {72, 74},    {73, 74},
                             {73, 90}, {60, 75},   {2, 73},   {30, 30},   {74, 80},    {0, 74}};
    for (int w : {37, 160}) {
        const int h = 6;
        const size_t stride = ((size_t)w * 6 + 3) & ~(size_t)3;
        std::vector<uint8_t> src((size_t)w * h * 3);
        for (auto& b : src) b = rng() % 4 == 0 ? (uint8_t)(rng() % 2 * 255) : (uint8_t)rng();
        const std::vector<uint8_t> whole = referenceZoom2(src, w, h);
        for (Span rows : rowSpans)
            for (Span cols : colSpans) {
                // The spans name the right edge by its distance from it at the wider frame.
                const Span c = w == 37 ? cols : Span{cols.from + (cols.from > 60 ? 2 * w - 74 : 0),
                                                    cols.to + (cols.to > 60 ? 2 * w - 74 : 0)};
                for (int path = 0; path <= 2; ++path) {
                    SCOPED_TRACE(testing::Message() << "width " << w << ", rows " << rows.from << "-" << rows.to
                                                    << ", columns " << c.from << "-" << c.to << ", path " << path);
                    std::vector<uint8_t> got(stride * 2 * h, 0xCD);
                    QM_BuildZoom2RectBy((QM_MergePath)path, src.data(), w, h, got.data(), stride, rows.from, rows.to,
                                        c.from, c.to);
                    for (int y = 0; y < 2 * h; ++y)
                        for (size_t k = 0; k < stride; ++k) {
                            const int x = (int)(k / 3);
                            const bool written = y / 2 >= rows.from && y / 2 < rows.to && x >= c.from && x < c.to &&
                                                 k < (size_t)w * 6;
                            const uint8_t expect = written ? whole[(size_t)y * w * 6 + k] : 0xCD;
                            ASSERT_EQ(got[(size_t)y * stride + k], expect) << "row " << y << " byte " << k;
                        }
                }
            }
    }
}

}  // namespace
