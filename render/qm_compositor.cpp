#include "qm_compositor.h"

#include "qm_merge.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The 256-bit zoom is built wherever the compiler can target it and chosen at run time.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QM_ZOOM_AVX2 1
#include <immintrin.h>
#else
#define QM_ZOOM_AVX2 0
#endif

namespace {

inline void copy3(uint8_t* d, const uint8_t* s) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

// Palette for stand-in indexed layers: entry 0 is key green.
const uint8_t kTransparentPalette[QM_IMAGE_PALETTE_SIZE] = {0, 255, 0};

// Cuts a GBK text at `limit` bytes without splitting a double-byte character.
int textLength(const char* text, int limit) {
    int n = 0;
    while (n < limit && text[n]) {
        uint8_t c = (uint8_t)text[n];
        int size = (c >= 0x81 && c <= 0xFE && text[n + 1]) ? 2 : 1;
        if (n + size > limit) break;
        n += size;
    }
    return n;
}

int scaled(int32_t v, int s) { return (int)std::clamp<int64_t>((int64_t)v * s, INT_MIN, INT_MAX); }

}  // namespace

namespace {

// The doubled picture as byte arithmetic. With E the source row with every pixel written
// twice (and its last pixel once more), the pixel row 2y of the output is avg(E, E + 3 bytes)
// and row 2y + 1 is avg4(E, E + 3, E', E' + 3), E' made from the row above: an even output
// pixel averages a pixel with itself, an odd one with its right neighbour. So the rows need
// no shuffling, only the widening to E does, once per source row.
constexpr size_t kWidenSlack = 64;  // bytes past a widened row that wide loads may touch

inline uint8_t avgByte(unsigned a, unsigned b) { return (uint8_t)((a + b) >> 1); }
inline uint8_t avg4Byte(unsigned a, unsigned b, unsigned c, unsigned d) { return (uint8_t)((a + b + c + d) >> 2); }

// Bytes [from, n) of the two output rows of widened rows e (this row) and f (the row above).
void zoomBytesPortable(const uint8_t* e, const uint8_t* f, size_t from, size_t n, uint8_t* o0, uint8_t* o1) {
    for (size_t k = from; k < n; ++k) {
        o0[k] = avgByte(e[k], e[k + 3]);
        o1[k] = avg4Byte(e[k], e[k + 3], f[k], f[k + 3]);
    }
}

// Every pixel of a w-pixel row twice, then the last pixel once more: 6w + 3 bytes.
void widenPortable(const uint8_t* s, int32_t w, uint8_t* e) {
    for (int32_t x = 0; x < w; ++x) {
        std::memcpy(e + 6 * x, s + 3 * x, 3);
        std::memcpy(e + 6 * x + 3, s + 3 * x, 3);
    }
    std::memcpy(e + 6 * (size_t)w, s + 3 * ((size_t)w - 1), 3);
}

#if defined(__SSE2__)

// Byte averages that truncate, as the integer formulas do (_mm_avg_epu8 rounds up).
inline __m128i avg2(__m128i a, __m128i b) {
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// floor((a + b + c + d) / 4) from h1 = floor((a + b) / 2), h2 = floor((c + d) / 2) and the
// bits the halvings dropped: floor((h1 + h2 + (l1 & l2)) / 2).
inline __m128i avg4(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i l1 = _mm_and_si128(_mm_xor_si128(a, b), one), l2 = _mm_and_si128(_mm_xor_si128(c, d), one);
    __m128i h1 = _mm_sub_epi8(_mm_avg_epu8(a, b), l1), h2 = _mm_sub_epi8(_mm_avg_epu8(c, d), l2);
    __m128i carry = _mm_and_si128(l1, l2);
    __m128i odd = _mm_andnot_si128(carry, _mm_and_si128(_mm_xor_si128(h1, h2), one));
    return _mm_sub_epi8(_mm_avg_epu8(h1, h2), odd);
}

__attribute__((force_align_arg_pointer, noinline)) size_t zoomBytesSse2(const uint8_t* e, const uint8_t* f, size_t n,
                                                                        uint8_t* o0, uint8_t* o1) {
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i P = _mm_loadu_si128((const __m128i*)(e + k)), R = _mm_loadu_si128((const __m128i*)(e + k + 3));
        const __m128i U = _mm_loadu_si128((const __m128i*)(f + k)), D = _mm_loadu_si128((const __m128i*)(f + k + 3));
        _mm_storeu_si128((__m128i*)(o0 + k), avg2(P, R));
        _mm_storeu_si128((__m128i*)(o1 + k), avg4(P, R, U, D));
    }
    return k;
}

// Each pixel read as 4 bytes and stored twice, 3 bytes apart: the overlapping stores leave
// the right bytes. The last pixel is copied alone (its 4-byte read would leave the row).
void widenSse2(const uint8_t* s, int32_t w, uint8_t* e) {
    int32_t x = 0;
    for (; x + 1 < w; ++x) {
        uint32_t v;
        std::memcpy(&v, s + 3 * x, 4);
        std::memcpy(e + 6 * x, &v, 4);
        std::memcpy(e + 6 * x + 3, &v, 4);
    }
    for (int k = 0; k < 3; ++k) e[6 * x + k] = e[6 * x + 3 + k] = e[6 * x + 6 + k] = s[3 * x + k];
}

#endif

#if QM_ZOOM_AVX2
#define QM_ZOOM_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

QM_ZOOM_AVX2_INLINE __m256i avxAvg2(__m256i a, __m256i b) {
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

QM_ZOOM_AVX2_INLINE __m256i avxAvg4(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i one = _mm256_set1_epi8(1);
    __m256i l1 = _mm256_and_si256(_mm256_xor_si256(a, b), one), l2 = _mm256_and_si256(_mm256_xor_si256(c, d), one);
    __m256i h1 = _mm256_sub_epi8(_mm256_avg_epu8(a, b), l1), h2 = _mm256_sub_epi8(_mm256_avg_epu8(c, d), l2);
    __m256i carry = _mm256_and_si256(l1, l2);
    __m256i odd = _mm256_andnot_si256(carry, _mm256_and_si256(_mm256_xor_si256(h1, h2), one));
    return _mm256_sub_epi8(_mm256_avg_epu8(h1, h2), odd);
}

__attribute__((target("avx2"), force_align_arg_pointer, noinline)) size_t zoomBytesAvx2(const uint8_t* e,
                                                                                       const uint8_t* f, size_t n,
                                                                                       uint8_t* o0, uint8_t* o1) {
    size_t k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i P = _mm256_loadu_si256((const __m256i*)(e + k)), R = _mm256_loadu_si256((const __m256i*)(e + k + 3));
        const __m256i U = _mm256_loadu_si256((const __m256i*)(f + k)), D = _mm256_loadu_si256((const __m256i*)(f + k + 3));
        _mm256_storeu_si256((__m256i*)(o0 + k), avxAvg2(P, R));
        _mm256_storeu_si256((__m256i*)(o1 + k), avxAvg4(P, R, U, D));
    }
    return k;
}

// Byte shuffles that double the pixels of 8 source pixels (24 bytes) into 48: the three
// 16-byte outputs read 16 bytes from source offsets 0, 6 and 15.
struct WidenMasks {
    alignas(16) uint8_t m[3][16];
    static constexpr int kOffset[3] = {0, 6, 15};
    constexpr WidenMasks() : m{} {
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 16; ++k) {
                const int out = 16 * c + k, pixel = out / 3 / 2;
                m[c][k] = (uint8_t)(3 * pixel + out % 3 - kOffset[c]);
            }
    }
};
constexpr WidenMasks kWiden;

__attribute__((target("avx2"), force_align_arg_pointer, noinline)) void widenAvx2(const uint8_t* s, int32_t w,
                                                                                 uint8_t* e) {
    const __m128i m0 = _mm_load_si128((const __m128i*)kWiden.m[0]), m1 = _mm_load_si128((const __m128i*)kWiden.m[1]),
                  m2 = _mm_load_si128((const __m128i*)kWiden.m[2]);
    int32_t x = 0;
    // Loads reach 31 bytes past 3x: stop while they stay inside the row.
    for (; 3 * (int64_t)x + 31 <= 3 * (int64_t)w; x += 8) {
        const uint8_t* p = s + 3 * x;
        uint8_t* o = e + 6 * x;
        _mm_storeu_si128((__m128i*)o, _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)p), m0));
        _mm_storeu_si128((__m128i*)(o + 16), _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 6)), m1));
        _mm_storeu_si128((__m128i*)(o + 32), _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 15)), m2));
    }
    for (; x < w; ++x) {
        std::memcpy(e + 6 * x, s + 3 * x, 3);
        std::memcpy(e + 6 * x + 3, s + 3 * x, 3);
    }
    std::memcpy(e + 6 * (size_t)w, s + 3 * ((size_t)w - 1), 3);
}

#endif

}  // namespace

void QM_BuildZoom2(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst) {
    QM_BuildZoom2Rows(src, w, h, dst, (size_t)w * 6, 0, h);
}

void QM_BuildZoom2Rows(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, size_t dstStride, int32_t from,
                       int32_t to) {
    QM_BuildZoom2RowsBy(QM_MergeBestPath(), src, w, h, dst, dstStride, from, to);
}

void QM_BuildZoom2RowsBy(QM_MergePath path, const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                         size_t dstStride, int32_t from, int32_t to) {
    QM_BuildZoom2RectBy(path, src, w, h, dst, dstStride, from, to, 0, w > 0 ? 2 * w : 0);
}

void QM_BuildZoom2RectBy(QM_MergePath path, const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                         size_t dstStride, int32_t from, int32_t to, int32_t colFrom, int32_t colTo) {
    if (!src || !dst || w <= 0 || h <= 0 || w > INT32_MAX / 2) return;
    from = std::max(from, 0);
    to = std::min(to, h);
    colFrom = std::max(colFrom, 0);
    colTo = std::min(colTo, 2 * w);
    if (from >= to || colFrom >= colTo) return;
    if (path > QM_MergeBestPath()) path = QM_MergeBestPath();
    // Output byte k of a row averages widened bytes k and k + 3: the columns asked for read
    // widened bytes [3 colFrom, 3 colTo + 3), which source pixels [sx0, sx1) give, the last
    // of them repeated only where it is the row's last (there it is its own neighbour).
    const int32_t sx0 = colFrom / 2, sx1 = std::min(w, colTo / 2 + 1), sn = sx1 - sx0;
    const size_t sw = (size_t)w * 3, skip = (size_t)colFrom * 3 - (size_t)sx0 * 6;
    const size_t bytes = (size_t)(colTo - colFrom) * 3, n = (size_t)sn * 6, widened = n + 3 + kWidenSlack;
    // A narrow area's rows fit on the stack; a wide one's go to the heap.
    uint8_t local[2048];
    std::unique_ptr<uint8_t[]> heap;
    uint8_t* rows = local;
    if (2 * widened > sizeof local) {
        heap.reset(new (std::nothrow) uint8_t[2 * widened]);
        if (!heap) return;
        rows = heap.get();
    }
    uint8_t* e = rows;             // row y widened
    uint8_t* f = rows + widened;  // the row above
    auto widen = [&](const uint8_t* s, uint8_t* out) {
        s += (size_t)sx0 * 3;
#if QM_ZOOM_AVX2
        if (path == QM_MergePath::Avx2) return widenAvx2(s, sn, out);
#endif
#if defined(__SSE2__)
        if (path == QM_MergePath::Sse2) return widenSse2(s, sn, out);
#endif
        widenPortable(s, sn, out);
    };
    widen(src + (size_t)from * sw, e);
    for (int32_t y = from; y < to; ++y) {
        // The top row is its own upper neighbour.
        if (y + 1 < h)
            widen(src + (size_t)(y + 1) * sw, f);
        else
            std::memcpy(f, e, n + 3);
        uint8_t* o0 = dst + (size_t)y * 2 * dstStride + (size_t)colFrom * 3;
        uint8_t* o1 = o0 + dstStride;
        const uint8_t *pe = e + skip, *pf = f + skip;
        size_t k = 0;
#if QM_ZOOM_AVX2
        if (path == QM_MergePath::Avx2) k = zoomBytesAvx2(pe, pf, bytes, o0, o1);
#endif
#if defined(__SSE2__)
        if (path == QM_MergePath::Sse2) k = zoomBytesSse2(pe, pf, bytes, o0, o1);
#endif
        zoomBytesPortable(pe, pf, k, bytes, o0, o1);
        std::swap(e, f);
    }
}

// ---- setup

Compositor::~Compositor() { release(); }

bool Compositor::init(int32_t width, int32_t height, HWND window) {
    release();
    if (width <= 0 || height <= 0) return false;
    int64_t n = (int64_t)width * height;
    if (n * 3 > (int64_t)UINT32_MAX) return false;
    composite_.reset(new (std::nothrow) uint8_t[(size_t)n * 3]);
    maskBytes_.reset(new (std::nothrow) uint8_t[(size_t)n]);
    if (!composite_ || !maskBytes_) {
        release();
        return false;
    }
    std::memset(composite_.get(), 0, (size_t)n * 3);
    std::memset(maskBytes_.get(), 0, (size_t)n);
    static const int kCreationOrder[QM_LAYER_COUNT] = {1, 0, 2, 3, 4, 5, 6, 7};
    for (int i : kCreationOrder) {
        bool indexed = i == 0 || i == 1 || i == QM_LAYER_BLEND_AMOUNT || i == QM_LAYER_BLEND_COLOUR;
        if (indexed)
            layers_[i] = std::make_unique<QM_LayerI8>();
        else
            layers_[i] = std::make_unique<QM_LayerBGR24>();
        if (!layers_[i]->create(width, height)) {
            release();
            return false;
        }
    }
    width_ = width;
    height_ = height;
    pixelCount_ = n;
    // The count goes on across new layers, so a kept stamp never matches them.
    const uint32_t marks = mask_.marks + 1;
    mask_ = QM_ChangeMask{maskBytes_.get(), width, height};
    mask_.marks = marks;
    window_ = window;
    frameChanged = true;
    return true;
}

void Compositor::release() {
    releaseDc();
    releaseFrame();
    pending_ = Areas{};
    composite_.reset();
    maskBytes_.reset();
    for (auto& l : layers_) l.reset();
    transparent24_.reset();
    transparent8_.reset();
    sources_.reset();
    const uint32_t marks = mask_.marks + 1;
    mask_ = QM_ChangeMask{};
    mask_.marks = marks;
    width_ = height_ = 0;
    pixelCount_ = 0;
}

// ---- composition

void Compositor::compose() {
    if (!composite_ || !maskBytes_) return;
    // The marked rectangle holds every set mask byte: with none there is nothing to merge,
    // and otherwise only its rows need reading.
    if (mask_.markedNothing()) return;
    const int64_t N = pixelCount_;

    // Per-layer work done once: pixel pointers and palettes as colour tables. A layer whose
    // image no longer has the frame's size reads as fully transparent.
    auto fits = [&](QM_Layer* l) { return l && l->width() == width_ && l->height() == height_; };
    auto pixels24 = [&](int i) -> const uint8_t* {
        if (fits(layers_[i].get())) return layers_[i]->imageForReading()->pixels;
        if (!transparent24_) {
            transparent24_.reset(new (std::nothrow) uint8_t[(size_t)N * 3]);
            if (!transparent24_) return nullptr;
            for (int64_t k = 0; k < N; ++k) copy3(transparent24_.get() + k * 3, kTransparentPalette);
        }
        return transparent24_.get();
    };
    if (!sources_) {
        sources_.reset(new (std::nothrow) QM_MergeSources);
        if (!sources_) return;
        for (auto& known : paletteKnown_) known = false;
    }
    QM_MergeSources* S = sources_.get();
    // slot: which of the four indexed layers, for the palette its tables were made from.
    auto indexed = [&](int i, int slot, QM_MergeIndexed& out) -> bool {
        QM_Layer* l = layers_[i].get();
        const uint8_t* palette = kTransparentPalette;
        if (fits(l) && l->imageForReading()->Palette()) {
            out.pixels = l->imageForReading()->pixels;
            palette = l->imageForReading()->Palette();
        } else {
            if (!transparent8_) {
                transparent8_.reset(new (std::nothrow) uint8_t[(size_t)N]);
                if (!transparent8_) return false;
                std::memset(transparent8_.get(), 0, (size_t)N);
            }
            out.pixels = transparent8_.get();
        }
        // Palettes rarely change between composes; their tables are made again only when they do.
        if (!paletteKnown_[slot] || std::memcmp(lastPalette_[slot], palette, QM_IMAGE_PALETTE_SIZE) != 0) {
            out.setPalette(palette);
            std::memcpy(lastPalette_[slot], palette, QM_IMAGE_PALETTE_SIZE);
            paletteKnown_[slot] = true;
        }
        return true;
    };
    S->l2 = pixels24(2);
    S->l3 = pixels24(3);
    S->l4 = pixels24(4);
    S->l7 = pixels24(QM_LAYER_TOP);
    // Rows a layer never painted are key green: composition need not read them.
    auto painted = [&](int i) {
        QM_Layer* l = layers_[i].get();
        if (!fits(l)) return QM_MergePainted{0, 0};  // the stand-in is green throughout
        return QM_MergePainted{(int64_t)l->paintedFrom() * width_, (int64_t)l->paintedTo() * width_};
    };
    S->p2 = painted(2);
    S->p3 = painted(3);
    S->p4 = painted(4);
    S->p7 = painted(QM_LAYER_TOP);
    if (!S->l2 || !S->l3 || !S->l4 || !S->l7 || !indexed(0, 0, S->i0) || !indexed(1, 1, S->i1) ||
        !indexed(QM_LAYER_BLEND_AMOUNT, 2, S->i5) || !indexed(QM_LAYER_BLEND_COLOUR, 3, S->i6))
        return;
    // The marked parts' rows, each run of rows once; the bounding box alone when the parts
    // do not account for it (bytes marked by other means than widen).
    struct Rows {
        int32_t y0, y1;
    };
    Rows runs[QM_ChangeMask::kParts];
    int runCount = 0;
    QM_ChangeMask::Part box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int k = 0; k < mask_.partCount; ++k) {
        const QM_ChangeMask::Part& p = mask_.parts[k];
        box = {std::min(box.x0, p.x0), std::min(box.y0, p.y0), std::max(box.x1, p.x1), std::max(box.y1, p.y1)};
    }
    const bool partsHold = mask_.partCount > 0 && box.x0 == mask_.markedX0 && box.y0 == mask_.markedY0 &&
                           box.x1 == mask_.markedX1 && box.y1 == mask_.markedY1;
    if (partsHold) {
        for (int k = 0; k < mask_.partCount; ++k) runs[runCount++] = {mask_.parts[k].y0, mask_.parts[k].y1};
        std::sort(runs, runs + runCount, [](const Rows& a, const Rows& b) { return a.y0 < b.y0; });
        int n = 0;
        for (int k = 0; k < runCount; ++k)
            if (n > 0 && runs[k].y0 <= runs[n - 1].y1)
                runs[n - 1].y1 = std::max(runs[n - 1].y1, runs[k].y1);
            else
                runs[n++] = runs[k];
        runCount = n;
    } else {
        runs[runCount++] = {mask_.markedY0, mask_.markedY1};
    }
    for (int k = 0; k < runCount; ++k) {
        const int64_t first = std::clamp<int64_t>((int64_t)runs[k].y0 * width_, 0, N);
        const int64_t last = std::clamp<int64_t>((int64_t)runs[k].y1 * width_, first, N);
        QM_MergeSources rows = *S;  // the same layers seen from pixel `first` on
        for (const uint8_t** l : {&rows.l2, &rows.l3, &rows.l4, &rows.l7}) *l += first * 3;
        for (QM_MergePainted* p : {&rows.p2, &rows.p3, &rows.p4, &rows.p7}) {
            p->from = std::max<int64_t>(p->from - first, 0);
            p->to = std::max<int64_t>(p->to - first, 0);
        }
        for (QM_MergeIndexed* i : {&rows.i0, &rows.i1, &rows.i5, &rows.i6}) i->pixels += first;
        QM_MergeMarked(rows, composite_.get() + first * 3, maskBytes_.get() + first, last - first);
    }
    // What the window needs again, top row first.
    if (partsHold)
        for (int k = 0; k < mask_.partCount; ++k) {
            const QM_ChangeMask::Part& p = mask_.parts[k];
            pending_.add(Area{p.x0, height_ - p.y1, p.x1, height_ - p.y0});
        }
    else
        pending_.add(Area{mask_.markedX0, height_ - mask_.markedY1, mask_.markedX1, height_ - mask_.markedY0});
    mask_.takeMarks();
}

// ---- texts

uint32_t Compositor::appendText(const char* text, int limit, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, uint32_t format, uint8_t c1, uint8_t c2, uint8_t c3) {
    if (!text) return QM_TEXT_NONE;
    auto item = std::unique_ptr<TextItem>(new (std::nothrow) TextItem);
    if (!item) return QM_TEXT_NONE;
    if (++nextTextId == QM_TEXT_NONE) nextTextId = 1;
    item->id = nextTextId;
    item->fontWidth = font.width;
    item->fontHeight = font.height;
    item->fontKey = font.key;
    std::memcpy(item->faceName, font.faceName, QM_FACE_CAPACITY - 1);
    item->faceName[QM_FACE_CAPACITY - 1] = 0;
    item->left = left;
    item->top = top;
    item->right = right;
    item->bottom = bottom;
    item->colour = (uint32_t)c1 * 65536u + (uint32_t)c2 * 256u + c3;
    item->length = textLength(text, limit);
    std::memcpy(item->text, text, (size_t)item->length);
    item->text[item->length] = 0;
    item->format = format;
    uint32_t id = item->id;
    texts_.push_back(std::move(item));
    textsVersion_++;
    inksValid_ = false;
    frameChanged = true;
    return id;
}

uint32_t Compositor::addText(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             uint8_t colour1, uint8_t colour2, uint8_t colour3) {
    return appendText(text, QM_TEXT_CAPACITY, left, top, right, bottom, 0, colour1, colour2, colour3);
}

uint32_t Compositor::addTextFormatted(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t format,
                                      uint8_t colour1, uint8_t colour2, uint8_t colour3, const char* text) {
    return appendText(text, QM_TEXT_CAPACITY - 1, left, top, right, bottom, format, colour1, colour2, colour3);
}

void Compositor::removeText(uint32_t id) {
    auto it = std::find_if(texts_.begin(), texts_.end(), [id](const auto& t) { return t->id == id; });
    if (it != texts_.end()) {
        texts_.erase(it);
        textsVersion_++;
        inksValid_ = false;
    }
    frameChanged = true;
}

void Compositor::setFont(int32_t width, int32_t height, const char* faceName) {
    font.width = width;
    font.height = height;
    font.key = (int32_t)((uint32_t)font.key + 1u);
    std::memset(font.faceName, 0, sizeof font.faceName);
    if (faceName) std::memcpy(font.faceName, faceName, (size_t)textLength(faceName, QM_FACE_CAPACITY - 1));
}

// ---- output

void Compositor::Area::add(const Area& a) {
    if (a.empty()) return;
    if (empty()) {
        *this = a;
        return;
    }
    x0 = std::min(x0, a.x0), y0 = std::min(y0, a.y0), x1 = std::max(x1, a.x1), y1 = std::max(y1, a.y1);
}

Compositor::Area Compositor::Area::within(const Area& b) const {
    Area a{std::max(x0, b.x0), std::max(y0, b.y0), std::min(x1, b.x1), std::min(y1, b.y1)};
    return a.empty() ? Area{} : a;
}

bool Compositor::Areas::intersects(const Area& a) const {
    for (int k = 0; k < count; ++k)
        if (part[k].intersects(a)) return true;
    return false;
}

void Compositor::Areas::add(const Area& a) {
    if (a.empty()) return;
    int k = -1;
    for (int i = 0; i < count && k < 0; ++i)
        if (part[i].intersects(a)) k = i;
    if (k < 0 && count < kMax) {
        part[count++] = a;
        return;
    }
    if (k < 0) {
        auto size = [](const Area& r) { return (int64_t)(r.x1 - r.x0) * (r.y1 - r.y0); };
        int64_t best = INT64_MAX;
        for (int i = 0; i < count; ++i) {
            Area u = part[i];
            u.add(a);
            if (size(u) - size(part[i]) < best) best = size(u) - size(part[i]), k = i;
        }
    }
    part[k].add(a);
    joinMeeting();
}

void Compositor::Areas::joinMeeting() {
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 0; i < count && !joined; ++i)
            for (int j = i + 1; j < count && !joined; ++j)
                if (part[i].intersects(part[j])) {
                    part[i].add(part[j]);
                    part[j] = part[--count];
                    joined = true;
                }
    }
}

namespace {

// Two items look the same when drawn with fonts taken from their run heads (the first item of
// each run of equal font keys).
bool sameLook(const TextItem& a, const TextItem& aFont, const TextItem& b, const TextItem& bFont) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.colour == b.colour &&
           a.format == b.format && a.length == b.length && std::memcmp(a.text, b.text, (size_t)a.length) == 0 &&
           aFont.fontWidth == bFont.fontWidth && aFont.fontHeight == bFont.fontHeight &&
           std::memcmp(aFont.faceName, bFont.faceName, sizeof aFont.faceName) == 0;
}

// The frame's rows as a bitmap: 24 bits, bottom-up (positive height), like the composite.
BITMAPINFO frameInfo(LONG w, LONG h) {
    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof bmi);
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

// For each item, the index of the item whose font it is drawn with.
template <class Get>
std::vector<size_t> fontHeads(size_t n, Get item) {
    std::vector<size_t> heads(n);
    for (size_t k = 0; k < n; ++k)
        heads[k] = k > 0 && item(k).fontKey == item(k - 1).fontKey ? heads[k - 1] : k;
    return heads;
}

// An item as drawn: its own text, place and colour with the font of its run's head.
TextItem withHeadFont(const TextItem& t, const TextItem& head) {
    TextItem look = t;
    look.fontWidth = head.fontWidth;
    look.fontHeight = head.fontHeight;
    std::memcpy(look.faceName, head.faceName, sizeof look.faceName);
    return look;
}

// Left-top text on one line: its ink stays near the box GetTextExtentPoint32 measures.
bool measurable(const TextItem& t) {
    if ((t.format & ~(uint32_t)(DT_SINGLELINE | DT_NOPREFIX)) != 0) return false;
    for (int k = 0; k < t.length; ++k)
        if (t.text[k] == '\r' || t.text[k] == '\n' || t.text[k] == '\t') return false;
    return true;
}

}  // namespace

Compositor::Area Compositor::inkExtent(const TextItem& t, const TextItem& head, int s) const {
    auto it = ink_.find(t.id);
    if (it == ink_.end() || it->second.scale != s) return textExtent(t, s);
    const TextItem look = withHeadFont(t, head);
    if (!sameLook(look, look, it->second.look, it->second.look)) return textExtent(t, s);
    return it->second.box;
}

// Where an item's ink can fall: its rectangle, or anywhere when it is not clipped.
Compositor::Area Compositor::textExtent(const TextItem& t, int s) const {
    const Area whole{0, 0, scaled(width_, s), scaled(height_, s)};
    if (t.format & DT_NOCLIP) return whole;
    return Area{scaled(t.left, s), scaled(t.top, s), scaled(t.right, s), scaled(t.bottom, s)}.within(whole);
}

// Adds every place where the texts drawn last and the texts now look different. Items are
// paired in list order (the list only ever loses items or gains them at its end); pairs that
// look alike draw the same pixels in the same order, so only the rest need drawing again.
std::vector<const TextItem*> Compositor::liveTexts() const {
    std::vector<const TextItem*> items;
    items.reserve(texts_.size());
    for (const auto& t : texts_)
        if (t) items.push_back(t.get());
    return items;
}

bool Compositor::addTextChanges(int s, Area& area) const {
    const std::vector<const TextItem*> now = liveTexts();
    const auto& was = drawnTexts_;
    const auto wasHead = fontHeads(was.size(), [&](size_t k) -> const TextItem& { return was[k]; });
    const auto nowHead = fontHeads(now.size(), [&](size_t k) -> const TextItem& { return *now[k]; });
    size_t i = 0, j = 0;
    bool differ = false;
    while (i < was.size() || j < now.size()) {
        if (i < was.size() && j < now.size() && was[i].id == now[j]->id) {
            if (!sameLook(was[i], was[wasHead[i]], *now[j], *now[nowHead[j]])) {
                area.add(textExtent(was[i], s));
                area.add(textExtent(*now[j], s));
            }
            differ = differ || was[i].fontKey != now[j]->fontKey ||
                     !sameLook(was[i], was[i], *now[j], *now[j]);
            ++i, ++j;
        } else if (i < was.size()) {
            area.add(textExtent(was[i++], s));
            differ = true;
        } else {
            area.add(textExtent(*now[j++], s));
            differ = true;
        }
    }
    return differ;
}

// DIB rows are padded to 4 bytes.
int64_t Compositor::rowStride(int scale) const { return ((int64_t)width_ * scale * 3 + 3) & ~int64_t(3); }

// An unpadded single-size frame is its own bitmap rows; any other has rows of its own.
bool Compositor::ownRows(int scale) const { return scale == 2 || rowStride(1) != (int64_t)width_ * 3; }

// Brings columns [x0, x1) of bitmap rows [low, high) (rows counted from the bottom, both in
// bitmap pixels) up to the composite and returns the rows the bitmap is made from.
const uint8_t* Compositor::bitmapRows(int scale, int64_t low, int64_t high, int64_t x0, int64_t x1) {
    if (!ownRows(scale)) return composite_.get();
    const int64_t stride = rowStride(scale);
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, (int64_t)width_ * scale);
    if (x0 >= x1) return frameRows_.get();
    if (scale == 2) {
        QM_BuildZoom2RectBy(QM_MergeBestPath(), composite_.get(), width_, height_, frameRows_.get(), (size_t)stride,
                            (int32_t)(low / 2), (int32_t)((high + 1) / 2), (int32_t)x0, (int32_t)x1);
    } else {
        const size_t row = (size_t)width_ * 3, from = (size_t)x0 * 3, n = (size_t)(x1 - x0) * 3;
        for (int64_t r = low; r < high; ++r)
            std::memcpy(frameRows_.get() + r * stride + from, composite_.get() + r * row + from, n);
    }
    return frameRows_.get();
}

bool Compositor::buildFrame(int scale) {
    releaseFrame();
    memoryDc_ = CreateCompatibleDC(nullptr);
    if (!memoryDc_) return false;
    const int64_t w = (int64_t)width_ * scale, h = (int64_t)height_ * scale;
    if (ownRows(scale)) {
        const size_t size = (size_t)(rowStride(scale) * h);
        if (frameRowsSize_ != size) {
            frameRows_.reset(new (std::nothrow) uint8_t[size]);
            frameRowsSize_ = frameRows_ ? size : 0;
            if (!frameRows_) {
                releaseFrame();
                return false;
            }
        }
        std::memset(frameRows_.get(), 0, size);
    }
    const uint8_t* rows = bitmapRows(scale, 0, h, 0, w);
    const BITMAPINFO bmi = frameInfo((LONG)w, (LONG)h);
    bitmap_ = CreateDIBitmap(windowDc_, &bmi.bmiHeader, CBM_INIT, rows, &bmi, DIB_RGB_COLORS);
    if (!bitmap_) {
        releaseFrame();
        return false;
    }
    oldBitmap_ = SelectObject(memoryDc_, bitmap_);
    frameScale_ = scale;
    drawTexts(scale, nullptr);
    return true;
}

bool Compositor::refreshFrame(int32_t zoom, Areas& changed) {
    const int s = zoom > 1 ? 2 : 1;
    const int32_t w = scaled(width_, s), h = scaled(height_, s);
    const Area whole{0, 0, w, h};
    bool textsDiffer = true;
    changed = Areas{};
    if (!memoryDc_ || !bitmap_ || frameScale_ != s) {
        if (!buildFrame(s)) return false;
        changed.add(whole);
    } else {
        // The composite's changes; at zoom 2 a pixel also feeds the averages of the doubled
        // blocks to its left and below it: their right column and top row.
        Areas d;
        for (int k = 0; k < pending_.count; ++k) {
            const Area& p = pending_.part[k];
            d.add(s == 2 ? Area{2 * p.x0 - 1, 2 * p.y0, 2 * p.x1, 2 * p.y1 + 1}.within(whole) : p);
        }
        Area texts;
        textsDiffer = drawnVersion_ != textsVersion_ && addTextChanges(s, texts);
        d.add(texts);
        // Every text whose ink meets an area is drawn again in full (once, whatever areas it
        // meets), so the area grows to hold it; areas that come to meet become one, so no
        // pixel is copied twice.
        if (!inksValid_ || inksScale_ != s) {
            const std::vector<const TextItem*> items = liveTexts();
            const auto heads = fontHeads(items.size(), [&](size_t k) -> const TextItem& { return *items[k]; });
            inks_.resize(items.size());
            for (size_t k = 0; k < items.size(); ++k) inks_[k] = inkExtent(*items[k], *items[heads[k]], s);
            inksValid_ = true;
            inksScale_ = s;
        }
        for (bool grown = !d.empty(); grown;) {
            grown = false;
            for (int k = 0; k < d.count; ++k)
                for (const Area& e : inks_)
                    if (d.part[k].intersects(e) && !d.part[k].contains(e)) d.part[k].add(e), grown = true;
            if (grown) d.joinMeeting();
        }
        changed = d;
        if (!d.empty()) {
            const BITMAPINFO bmi = frameInfo(w, h);
            for (int k = 0; k < d.count; ++k) {
                const Area& a = d.part[k];
                const uint8_t* rows = bitmapRows(s, h - a.y1, h - a.y0, a.x0, a.x1);  // rows count from the bottom
                SetDIBitsToDevice(memoryDc_, a.x0, a.y0, (DWORD)(a.x1 - a.x0), (DWORD)(a.y1 - a.y0), a.x0, h - a.y1,
                                  0, (UINT)h, rows, &bmi, DIB_RGB_COLORS);
            }
            drawTexts(s, &d);
        }
    }
    pending_ = Areas{};
    if (textsDiffer) {
        for (auto it = ink_.begin(); it != ink_.end();)
            it = std::any_of(texts_.begin(), texts_.end(), [&](const auto& t) { return t && t->id == it->first; })
                     ? std::next(it)
                     : ink_.erase(it);
        drawnTexts_.clear();
        drawnTexts_.reserve(texts_.size());
        for (const auto& t : texts_)
            if (t) drawnTexts_.push_back(*t);
    }
    drawnVersion_ = textsVersion_;
    return true;
}

// Draws the texts in list order, or only those over `only`; each is drawn with the font of
// the first item of its run of equal font keys.
void Compositor::drawTexts(int s, const Areas* only) {
    if (texts_.empty()) return;
    // A change clear of every kept ink draws nothing: no lists to make.
    if (only && inksValid_ && inksScale_ == s &&
        std::none_of(inks_.begin(), inks_.end(), [&](const Area& e) { return only->intersects(e); }))
        return;
    SetBkMode(memoryDc_, TRANSPARENT);
    std::vector<HFONT> fonts;
    HGDIOBJ oldFont = nullptr;
    const std::vector<const TextItem*> items = liveTexts();
    const auto heads = fontHeads(items.size(), [&](size_t k) -> const TextItem& { return *items[k]; });
    // The kept inks follow the items drawn here, each measured anew.
    const bool keptInks = inksValid_ && inksScale_ == s && inks_.size() == items.size();
    inksValid_ = keptInks;
    const TextItem* selected = nullptr;  // the font in the context
    for (size_t k = 0; k < items.size(); ++k) {
        const TextItem* t = items[k];
        const TextItem* head = items[heads[k]];  // the font it is drawn with
        if (only && !only->intersects(keptInks ? inks_[k] : inkExtent(*t, *head, s))) continue;
        if (head != selected) {
            HFONT f = CreateFontA(scaled(head->fontHeight, s), scaled(head->fontWidth, s), 0, 0, FW_BOLD, FALSE,
                                  FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, head->faceName);
            if (f) {
                HGDIOBJ o = SelectObject(memoryDc_, f);
                if (!oldFont) oldFont = o;
                fonts.push_back(f);
            }
            selected = head;
        }
        SetTextColor(memoryDc_, (COLORREF)t->colour);
        RECT r{scaled(t->left, s), scaled(t->top, s), scaled(t->right, s), scaled(t->bottom, s)};
        DrawTextA(memoryDc_, t->text, t->length, &r, t->format);
        Ink& ink = ink_[t->id];
        ink.look = withHeadFont(*t, *head);
        ink.scale = s;
        ink.box = textExtent(*t, s);
        SIZE size{};
        if (measurable(*t) && GetTextExtentPoint32A(memoryDc_, t->text, t->length, &size)) {
            // A margin of a whole cell on every side holds any overhang of the glyphs.
            const int m = std::max(scaled(head->fontHeight, s), scaled(head->fontWidth, s) * 2);
            ink.box = Area{r.left - m, r.top - m, r.left + size.cx + m, r.top + size.cy + m}.within(ink.box);
        }
        if (keptInks) inks_[k] = ink.box;
    }
    if (oldFont) SelectObject(memoryDc_, oldFont);
    for (HFONT f : fonts) DeleteObject(f);
}

void Compositor::releaseFrame() {
    if (memoryDc_) {
        if (oldBitmap_) SelectObject(memoryDc_, oldBitmap_);
        DeleteDC(memoryDc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    memoryDc_ = nullptr;
    bitmap_ = nullptr;
    oldBitmap_ = nullptr;
    drawnTexts_.clear();
    ink_.clear();
    drawnVersion_ = 0;
    inksValid_ = false;
    windowCurrent_ = false;
}

void Compositor::releaseDc() {
    if (windowDc_) ReleaseDC(window_, windowDc_);
    windowDc_ = nullptr;
}

void Compositor::copyOut(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int s = frameScale_;
    BitBlt(windowDc_, scaled(x, s), scaled(y, s), scaled(w, s), scaled(h, s), memoryDc_, scaled(x, s), scaled(y, s),
           SRCCOPY);
}

void Compositor::present(int32_t zoom) {
    if (!composite_ || !window_ || windowDc_) return;
    windowDc_ = GetDC(window_);
    if (!windowDc_) return;
    Areas changed;
    if (!refreshFrame(zoom, changed)) {
        releaseDc();
        return;
    }
    RECT client{};
    GetClientRect(window_, &client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    if (frameScale_ == 1 && (cw != width_ || ch != height_)) {
        StretchBlt(windowDc_, 0, 0, cw, ch, memoryDc_, 0, 0, width_, height_, SRCCOPY);
        windowCurrent_ = false;
    } else {
        if (!windowCurrent_) {
            changed = Areas{};
            changed.add(Area{0, 0, scaled(width_, frameScale_), scaled(height_, frameScale_)});
        }
        for (int k = 0; k < changed.count; ++k) {
            const Area& a = changed.part[k];
            BitBlt(windowDc_, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0, memoryDc_, a.x0, a.y0, SRCCOPY);
        }
        windowCurrent_ = true;
    }
    releaseDc();
    frameChanged = false;
}

bool Compositor::prepare(int32_t zoom) {
    if (!composite_ || !window_ || windowDc_) return false;
    windowDc_ = GetDC(window_);
    if (!windowDc_) return false;
    Areas changed;
    if (!refreshFrame(zoom, changed)) {
        releaseDc();
        return false;
    }
    windowCurrent_ = false;  // the transition copies it piece by piece
    return true;
}

void Compositor::copyRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!windowDc_ || !memoryDc_ || width <= 0 || height <= 0) return;
    copyOut(x, y, width, height);
}

void Compositor::closePrepared() { releaseDc(); }

Compositor& TheCompositor() {
    static Compositor compositor;
    return compositor;
}

namespace {
// Built before the entry point runs, like the other process-wide objects of the game.
[[maybe_unused]] Compositor& gEarly = TheCompositor();
}  // namespace

// ---- page transition

bool QM_StripeWipe(Compositor& c, const QM_WipeRequest& r) {
    if (!r.transitionOn) return true;
    if (!r.armed) return false;
    // Without a frame to show the flag stays set, so the next present still draws it.
    if (!c.prepare(r.zoom)) return true;
    const int64_t W = c.width(), H = c.height();
    const int64_t x = r.x, y = r.y, w = r.width, h = r.height;
    auto copy = [&](int64_t cx, int64_t cy, int64_t cw, int64_t ch) {
        auto fit = [](int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT_MIN, INT_MAX); };
        c.copyRect(fit(cx), fit(cy), fit(cw), fit(ch));
    };
    copy(0, 0, W, y);                // above
    copy(0, y, x, h);                // left
    copy(x + w, y, W - (x + w), h);  // right
    copy(0, y + h, W, H - (y + h));  // below
    for (int64_t k = 0; x + w - 6 * k > x; ++k) {
        copy(x + w - 6 * k, y, 3, h);
        copy(x + 3 + 6 * k, y, 3, h);
        if (k == 0) copy(x, y, 3, h);
        if (x + w - 6 * k > x + 6 && r.pump) r.pump(r.pumpContext);
    }
    c.closePrepared();
    c.frameChanged = false;
    return true;
}
