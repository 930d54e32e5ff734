#include "qm_compositor.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// amount / 255 and 1 - amount / 255 as 32-bit floats, times 2^32. A float of at least 1/255
// has no bits below 2^-32, so these are exact integers and the weighted sum, formed in
// 64-bit integers and shifted, truncates exactly as the floating-point sum would.
struct BlendWeights {
    uint64_t amount[256];
    uint64_t rest[256];
    BlendWeights() {
        for (int c = 0; c < 256; ++c) {
            float a = (float)c / 255.0f;
            float b = 1.0f - a;
            amount[c] = (uint64_t)((double)a * 4294967296.0);
            rest[c] = (uint64_t)((double)b * 4294967296.0);
        }
    }
};

const BlendWeights& weights() {
    static const BlendWeights w;
    return w;
}

inline uint8_t blend(const BlendWeights& w, uint8_t amount, uint8_t colour, uint8_t base) {
    return (uint8_t)((w.amount[amount] * colour + w.rest[amount] * base) >> 32);
}

inline bool green24(const uint8_t* p) { return p[1] == 255 && (p[0] | p[2]) == 0; }

inline void copy3(uint8_t* d, const uint8_t* s) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

// Palette for stand-in indexed layers: entry 0 is key green.
const uint8_t kTransparentPalette[QM_IMAGE_PALETTE_SIZE] = {0, 255, 0};

inline bool hasZeroByte(uint64_t v) { return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0; }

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

uint8_t QM_BlendChannel(uint8_t amount, uint8_t colour, uint8_t base) { return blend(weights(), amount, colour, base); }

void QM_BuildZoom2(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst) {
    if (!src || !dst || w <= 0 || h <= 0) return;
    const size_t sw = (size_t)w * 3, dw = sw * 2;
    // Per row pair, the three averages are formed byte by byte over the whole row (the right
    // neighbour of a byte is 3 bytes on), then interleaved pixel by pixel into the two rows.
    std::vector<uint8_t> scratch(sw * 3 + 1);
    uint8_t* __restrict right = scratch.data();
    uint8_t* __restrict up = right + sw;
    uint8_t* __restrict four = up + sw;
    const size_t inner = sw - 3;  // bytes of pixels that have a right neighbour
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* __restrict p = src + (size_t)y * sw;
        const uint8_t* __restrict u = y + 1 < h ? p + sw : p;  // the top row is its own upper neighbour
        for (size_t k = 0; k < inner; ++k) right[k] = (uint8_t)((p[k] + p[k + 3]) >> 1);
        for (size_t k = 0; k < sw; ++k) up[k] = (uint8_t)((p[k] + u[k]) >> 1);
        for (size_t k = 0; k < inner; ++k) four[k] = (uint8_t)((p[k] + p[k + 3] + u[k] + u[k + 3]) >> 2);
        for (size_t k = inner; k < sw; ++k) {  // the last column is its own right neighbour
            right[k] = p[k];
            four[k] = up[k];
        }
        uint8_t* o0 = dst + (size_t)y * 2 * dw;
        uint8_t* o1 = o0 + dw;
        // 4-byte moves; each one's extra byte is overwritten by the next move, and the last
        // pixel of the row moves exactly 3 bytes so nothing past the row is touched.
        size_t k = 0;
        for (; k < inner; k += 3, o0 += 6, o1 += 6) {
            std::memcpy(o0, p + k, 4);
            std::memcpy(o0 + 3, right + k, 4);
            std::memcpy(o1, up + k, 4);
            std::memcpy(o1 + 3, four + k, 4);
        }
        std::memcpy(o0, p + k, 3);
        std::memcpy(o0 + 3, right + k, 3);
        std::memcpy(o1, up + k, 3);
        std::memcpy(o1 + 3, four + k, 3);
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
    mask_ = QM_ChangeMask{maskBytes_.get(), width, height};
    window_ = window;
    frameChanged = true;
    return true;
}

void Compositor::release() {
    dropFrame();
    composite_.reset();
    maskBytes_.reset();
    for (auto& l : layers_) l.reset();
    transparent24_.reset();
    transparent8_.reset();
    mask_ = QM_ChangeMask{};
    width_ = height_ = 0;
    pixelCount_ = 0;
}

// ---- composition

namespace {

// Colours as 24-bit values b | g << 8 | r << 16; palette entries that are key green carry
// bit 31 so one test tells transparent from opaque.
constexpr uint32_t kGreen24 = 0x00FF00u;
constexpr uint32_t kGreenFlag = 0x80000000u;

struct Sources {
    const uint8_t* l2;
    const uint8_t* l3;
    const uint8_t* l4;
    const uint8_t* l7;
    const uint8_t* i0;
    const uint8_t* i1;
    const uint8_t* i5;
    const uint8_t* i6;
    uint32_t p0[256], p1[256], p5[256], p6[256];
};

inline uint32_t load24(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16; }

// Reads one byte past the pixel: only for pixels that are not the last of the buffer.
inline uint32_t load24Wide(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v & 0xFFFFFFu;
}

inline void store24(uint8_t* p, uint32_t c) {
    p[0] = (uint8_t)c;
    p[1] = (uint8_t)(c >> 8);
    p[2] = (uint8_t)(c >> 16);
}

inline uint32_t blend24(const BlendWeights& w, uint32_t amount, uint32_t colour, uint32_t base) {
    uint32_t r = 0;
    for (int s = 0; s < 24; s += 8)
        r |= (uint32_t)blend(w, (uint8_t)(amount >> s), (uint8_t)(colour >> s), (uint8_t)(base >> s)) << s;
    return r;
}

template <bool Wide>
void mergeSpan(const Sources& S, uint8_t* __restrict out, int64_t from, int64_t to) {
    const BlendWeights& w = weights();
    const uint8_t* __restrict l2 = S.l2;
    const uint8_t* __restrict l3 = S.l3;
    const uint8_t* __restrict l4 = S.l4;
    const uint8_t* __restrict l7 = S.l7;
    auto ld = [](const uint8_t* p) { return Wide ? load24Wide(p) : load24(p); };
    for (int64_t i = from; i < to; ++i) {
        const int64_t o = i * 3;
        uint32_t c = ld(l7 + o);
        if (c == kGreen24) {
            c = ld(l4 + o);
            if (c == kGreen24) {
                c = ld(l3 + o);
                if (c == kGreen24) {
                    c = ld(l2 + o);
                    if (c == kGreen24) {
                        c = S.p1[S.i1[i]];
                        if (c & kGreenFlag) {
                            c = S.p0[S.i0[i]];
                            if (c & kGreenFlag) continue;  // nothing below: keep the old pixel
                        }
                    }
                }
            }
            uint32_t amount = S.p5[S.i5[i]];
            if (!(amount & kGreenFlag)) c = blend24(w, amount, S.p6[S.i6[i]] & 0xFFFFFFu, c);
        }
        store24(out + o, c);
    }
}

}  // namespace

void Compositor::compose() {
    if (!composite_ || !maskBytes_) return;
    const int64_t N = pixelCount_;

    // Per-layer work done once: pixel pointers and palettes as colour tables. A layer whose
    // image no longer has the frame's size reads as fully transparent.
    auto fits = [&](QM_Layer* l) { return l && l->width() == width_ && l->height() == height_; };
    auto pixels24 = [&](int i) -> const uint8_t* {
        if (fits(layers_[i].get())) return layers_[i]->image()->pixels;
        if (!transparent24_) {
            transparent24_.reset(new (std::nothrow) uint8_t[(size_t)N * 3]);
            if (!transparent24_) return nullptr;
            for (int64_t k = 0; k < N; ++k) copy3(transparent24_.get() + k * 3, kTransparentPalette);
        }
        return transparent24_.get();
    };
    auto indexed = [&](int i, const uint8_t*& pixels, uint32_t* table) -> bool {
        QM_Layer* l = layers_[i].get();
        const uint8_t* palette = kTransparentPalette;
        if (fits(l) && l->image()->Palette()) {
            pixels = l->image()->pixels;
            palette = l->image()->Palette();
        } else {
            if (!transparent8_) {
                transparent8_.reset(new (std::nothrow) uint8_t[(size_t)N]);
                if (!transparent8_) return false;
                std::memset(transparent8_.get(), 0, (size_t)N);
            }
            pixels = transparent8_.get();
        }
        for (int k = 0; k < 256; ++k) {
            uint32_t c = load24(palette + k * 3);
            table[k] = c == kGreen24 ? (c | kGreenFlag) : c;
        }
        return true;
    };
    auto S = std::unique_ptr<Sources>(new (std::nothrow) Sources);
    if (!S) return;
    S->l2 = pixels24(2);
    S->l3 = pixels24(3);
    S->l4 = pixels24(4);
    S->l7 = pixels24(QM_LAYER_TOP);
    if (!S->l2 || !S->l3 || !S->l4 || !S->l7 || !indexed(0, S->i0, S->p0) || !indexed(1, S->i1, S->p1) ||
        !indexed(QM_LAYER_BLEND_AMOUNT, S->i5, S->p5) || !indexed(QM_LAYER_BLEND_COLOUR, S->i6, S->p6))
        return;
    uint8_t* out = composite_.get();
    uint8_t* m = maskBytes_.get();

    // Walk the mask in runs of marked pixels, skipping unmarked ones eight at a time.
    int64_t i = 0;
    while (i < N) {
        uint64_t v;
        while (i + 8 <= N && (std::memcpy(&v, m + i, 8), v == 0)) i += 8;
        while (i < N && !m[i]) ++i;
        if (i >= N) break;
        int64_t start = i;
        while (i + 8 <= N && (std::memcpy(&v, m + i, 8), !hasZeroByte(v))) i += 8;
        while (i < N && m[i]) ++i;
        std::memset(m + start, 0, (size_t)(i - start));
        // The buffer's very last pixel is read byte by byte so no load runs past a layer.
        int64_t wideEnd = std::min(i, N - 1);
        if (start < wideEnd) mergeSpan<true>(*S, out, start, wideEnd);
        if (wideEnd < i) mergeSpan<false>(*S, out, std::max(start, wideEnd), i);
    }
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
    if (it != texts_.end()) texts_.erase(it);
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

bool Compositor::buildFrame(int32_t zoom) {
    dropFrame();
    if (!composite_ || !window_) return false;
    windowDc_ = GetDC(window_);
    if (!windowDc_) return false;
    memoryDc_ = CreateCompatibleDC(nullptr);
    if (!memoryDc_) {
        dropFrame();
        return false;
    }
    frameScale_ = zoom > 1 ? 2 : 1;
    const int64_t w = (int64_t)width_ * frameScale_, h = (int64_t)height_ * frameScale_;
    std::unique_ptr<uint8_t[]> doubled;
    const uint8_t* rows = composite_.get();
    if (frameScale_ == 2) {
        doubled.reset(new (std::nothrow) uint8_t[(size_t)(w * h * 3)]);
        if (!doubled) {
            dropFrame();
            return false;
        }
        QM_BuildZoom2(composite_.get(), width_, height_, doubled.get());
        rows = doubled.get();
    }
    // DIB rows are padded to 4 bytes; only a frame whose row is not a multiple of 4 needs a copy.
    const int64_t stride = (w * 3 + 3) & ~int64_t(3);
    std::unique_ptr<uint8_t[]> padded;
    if (stride != w * 3) {
        padded.reset(new (std::nothrow) uint8_t[(size_t)(stride * h)]);
        if (!padded) {
            dropFrame();
            return false;
        }
        for (int64_t r = 0; r < h; ++r) {
            std::memcpy(padded.get() + r * stride, rows + r * w * 3, (size_t)(w * 3));
            std::memset(padded.get() + r * stride + w * 3, 0, (size_t)(stride - w * 3));
        }
        rows = padded.get();
    }
    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof bmi);
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = (LONG)w;
    bmi.bmiHeader.biHeight = (LONG)h;  // positive: bottom-up, like the composite
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBitmap(windowDc_, &bmi.bmiHeader, CBM_INIT, rows, &bmi, DIB_RGB_COLORS);
    if (!bitmap_) {
        dropFrame();
        return false;
    }
    oldBitmap_ = SelectObject(memoryDc_, bitmap_);
    drawTexts(frameScale_);
    return true;
}

void Compositor::drawTexts(int s) {
    if (texts_.empty()) return;
    SetBkMode(memoryDc_, TRANSPARENT);
    std::vector<HFONT> fonts;
    HGDIOBJ oldFont = nullptr;
    const TextItem* previous = nullptr;
    for (const auto& t : texts_) {
        if (!t) continue;
        if (!previous || t->fontKey != previous->fontKey) {
            HFONT f = CreateFontA(scaled(t->fontHeight, s), scaled(t->fontWidth, s), 0, 0, FW_BOLD, FALSE, FALSE,
                                  FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, t->faceName);
            if (f) {
                HGDIOBJ o = SelectObject(memoryDc_, f);
                if (!oldFont) oldFont = o;
                fonts.push_back(f);
            }
        }
        SetTextColor(memoryDc_, (COLORREF)t->colour);
        RECT r{scaled(t->left, s), scaled(t->top, s), scaled(t->right, s), scaled(t->bottom, s)};
        DrawTextA(memoryDc_, t->text, t->length, &r, t->format);
        previous = t.get();
    }
    if (oldFont) SelectObject(memoryDc_, oldFont);
    for (HFONT f : fonts) DeleteObject(f);
}

void Compositor::dropFrame() {
    if (memoryDc_) {
        if (oldBitmap_) SelectObject(memoryDc_, oldBitmap_);
        DeleteDC(memoryDc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    if (windowDc_) ReleaseDC(window_, windowDc_);
    memoryDc_ = nullptr;
    bitmap_ = nullptr;
    oldBitmap_ = nullptr;
    windowDc_ = nullptr;
}

void Compositor::copyOut(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int s = frameScale_;
    BitBlt(windowDc_, scaled(x, s), scaled(y, s), scaled(w, s), scaled(h, s), memoryDc_, scaled(x, s), scaled(y, s),
           SRCCOPY);
}

void Compositor::present(int32_t zoom) {
    if (!buildFrame(zoom)) return;
    if (frameScale_ == 1) {
        RECT client{};
        GetClientRect(window_, &client);
        int cw = client.right - client.left, ch = client.bottom - client.top;
        if (cw == width_ && ch == height_)
            BitBlt(windowDc_, 0, 0, width_, height_, memoryDc_, 0, 0, SRCCOPY);
        else
            StretchBlt(windowDc_, 0, 0, cw, ch, memoryDc_, 0, 0, width_, height_, SRCCOPY);
    } else {
        copyOut(0, 0, width_, height_);
    }
    dropFrame();
    frameChanged = false;
}

bool Compositor::prepare(int32_t zoom) { return buildFrame(zoom); }

void Compositor::copyRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!memoryDc_ || width <= 0 || height <= 0) return;
    copyOut(x, y, width, height);
}

void Compositor::closePrepared() { dropFrame(); }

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
