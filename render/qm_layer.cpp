#include "qm_layer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Destination rectangle [x0, x1) x [y0, y1) of a clipped copy; the source pixel of
// destination (c, r) is (c + dx, r + dy).
struct Clip {
    int64_t x0, x1, y0, y1, dx, dy;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// A w x h block at (x, y) on a W x H target, reading from (sx, sy) of an iw x ih source
// (iw < 0: no source). 64-bit, so no position or size can overflow.
Clip clipBlock(int64_t x, int64_t y, int64_t w, int64_t h, int64_t W, int64_t H, int64_t sx = 0, int64_t sy = 0,
               int64_t iw = -1, int64_t ih = -1) {
    Clip c{std::max<int64_t>(x, 0), std::min(x + w, W), std::max<int64_t>(y, 0), std::min(y + h, H), sx - x, sy - y};
    if (iw >= 0) {
        c.x0 = std::max(c.x0, x - sx);
        c.x1 = std::min(c.x1, x - sx + iw);
        c.y0 = std::max(c.y0, y - sy);
        c.y1 = std::min(c.y1, y - sy + ih);
    }
    return c;
}

// How far apart two rectangles may lie and still be one part: the pixels their box adds
// cost less than handling a part of its own.
constexpr int64_t kPartWaste = 256;
// The largest logged place that later marks may still grow (a marker, a digit, a pair of eyes).
constexpr int64_t kChangeGrowth = 64 * 64;

inline int64_t partArea(const QM_ChangeMask::Part& p) { return (int64_t)(p.x1 - p.x0) * (p.y1 - p.y0); }

inline QM_ChangeMask::Part partUnion(const QM_ChangeMask::Part& a, const QM_ChangeMask::Part& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Rectangles that meet or touch, or whose box wastes little, are one part.
inline bool partsJoin(const QM_ChangeMask::Part& a, const QM_ChangeMask::Part& b) {
    if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) return true;
    return partArea(partUnion(a, b)) - partArea(a) - partArea(b) <= kPartWaste;
}

// Marks columns [x0, x1) of row r.
void markSpan(QM_ChangeMask* mask, int64_t r, int64_t x0, int64_t x1) {
    if (!mask || !mask->bytes || r < 0 || r >= mask->height) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, mask->width);
    if (x0 >= x1) return;
    std::memset(mask->bytes + r * mask->width + x0, 1, (size_t)(x1 - x0));
    mask->widen((int32_t)x0, (int32_t)r, (int32_t)x1, (int32_t)r + 1);
}

// Copies n pixels of `size` bytes over `dst` and marks, in row r from column x, the pixels
// whose bytes were not already there: writing what a layer holds changes nothing on screen,
// so it gives composition nothing to do.
void writeRow(uint8_t* dst, const uint8_t* src, int64_t n, int size, QM_ChangeMask* mask, int64_t r, int64_t x) {
    const size_t bytes = (size_t)(n * size);
    if (bytes == 0 || std::memcmp(dst, src, bytes) == 0) return;
    size_t lo = 0, hi = bytes;
    while (dst[lo] == src[lo]) ++lo;
    while (dst[hi - 1] == src[hi - 1]) --hi;
    std::memcpy(dst + lo, src + lo, hi - lo);
    markSpan(mask, r, x + (int64_t)(lo / size), x + (int64_t)((hi - 1) / size) + 1);
}

void markPixel(QM_ChangeMask* mask, int64_t px, int64_t py) {
    if (!mask || !mask->bytes || px >= mask->width || py >= mask->height) return;
    mask->bytes[py * mask->width + px] = 1;
    mask->widen((int32_t)px, (int32_t)py, (int32_t)px + 1, (int32_t)py + 1);
}

// An image whose pixels can be read: the buffer exists and matches a known kind.
bool readable(QM_QuilmarImage* img) {
    return img && img->pixels && img->width > 0 && img->height > 0 &&
           (img->kind == QM_IMAGE_BGR24 || img->kind == QM_IMAGE_I8);
}

const uint8_t kBlackPalette[QM_IMAGE_PALETTE_SIZE] = {};

const uint8_t* paletteOf(QM_QuilmarImage* img) {
    const uint8_t* p = img->Palette();
    return p ? p : kBlackPalette;  // an indexed image without a palette shows black
}

// Copies one clipped block of `img` into a 24-bit pixel buffer of width W, marking what changed.
void copyInto24(uint8_t* dst, int64_t W, const Clip& c, QM_QuilmarImage* img, QM_ChangeMask* mask) {
    int64_t n = c.x1 - c.x0;
    int64_t iw = img->width;
    if (img->kind == QM_IMAGE_BGR24) {
        for (int64_t r = c.y0; r < c.y1; ++r)
            writeRow(dst + (r * W + c.x0) * 3, img->pixels + ((r + c.dy) * iw + c.x0 + c.dx) * 3, n, 3, mask, r, c.x0);
        return;
    }
    const uint8_t* pal = paletteOf(img);
    std::vector<uint8_t> row((size_t)n * 3);
    for (int64_t r = c.y0; r < c.y1; ++r) {
        const uint8_t* s = img->pixels + (r + c.dy) * iw + c.x0 + c.dx;
        for (int64_t i = 0; i < n; ++i) std::memcpy(&row[(size_t)i * 3], pal + s[i] * 3, 3);
        writeRow(dst + (r * W + c.x0) * 3, row.data(), n, 3, mask, r, c.x0);
    }
}

// Target position of source index k: truncate(origin + k * (size / count)), the origin
// first rounded to a 32-bit float; INT64_MIN when it lies outside any layer.
int64_t scatterPosition(int32_t origin, int64_t k, double ratio) {
    double v = (double)(float)origin + (double)k * ratio;
    if (!(v > -2147483648.0 && v < 2147483648.0)) return INT64_MIN;
    return (int64_t)v;
}

}  // namespace

void QM_ChangeMask::logChange(const Part& r) {
    if (changesLogged > 0) {
        // Only a small place grows: a big one (a whole page drawn) would swallow every later
        // mark and say nothing of where it fell.
        Change& last = changes[(changesLogged - 1) % kChanges];
        if (partArea(last.box) <= kChangeGrowth && partsJoin(last.box, r)) {
            last.box = partUnion(last.box, r);
            return;
        }
    }
    changes[changesLogged % kChanges] = Change{marks, r};
    ++changesLogged;
}

bool QM_ChangeMask::unmarkedSince(uint32_t since, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    if (marks == since) return true;
    const uint32_t kept = std::min<uint32_t>(changesLogged, kChanges);
    for (uint32_t k = 1; k <= kept; ++k) {
        const Change& c = changes[(changesLogged - k) % kChanges];
        if (c.box.x0 < x1 && x0 < c.box.x1 && c.box.y0 < y1 && y0 < c.box.y1) return false;
        // This place began with the first mark after `since`, or before it: every later mark
        // has been looked at.
        if ((int32_t)(c.from - since) <= 1) return true;
    }
    return false;
}

void QM_ChangeMask::addPart(const Part& r) {
    // The part that takes it, or a new one, or (all taken) the one its box grows least.
    int k = -1;
    for (int i = partCount - 1; i >= 0 && k < 0; --i)
        if (partsJoin(parts[i], r)) k = i;
    if (k < 0 && partCount < kParts) {
        parts[partCount++] = r;
        return;
    }
    if (k < 0) {
        int64_t best = INT64_MAX;
        for (int i = 0; i < partCount; ++i) {
            const int64_t growth = partArea(partUnion(parts[i], r)) - partArea(parts[i]);
            if (growth < best) best = growth, k = i;
        }
    }
    parts[k] = partUnion(parts[k], r);
    // The grown part may now join others.
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 0; i < partCount; ++i)
            if (i != k && partsJoin(parts[i], parts[k])) {
                parts[k] = partUnion(parts[k], parts[i]);
                parts[i] = parts[--partCount];
                if (k == partCount) k = i;
                joined = true;
                break;
            }
    }
}

// ---- QM_Layer

QM_Layer::~QM_Layer() { delete image_; }

int32_t QM_Layer::width() const { return image_ && image_->pixels ? image_->width : 0; }

int32_t QM_Layer::height() const { return image_ && image_->pixels ? image_->height : 0; }

void QM_Layer::painted(int64_t fromRow, int64_t toRow) {
    fromRow = std::max<int64_t>(fromRow, 0);
    toRow = std::min<int64_t>(toRow, height());
    if (fromRow >= toRow) return;
    if (paintedFrom_ >= paintedTo_) {
        paintedFrom_ = (int32_t)fromRow;
        paintedTo_ = (int32_t)toRow;
        return;
    }
    paintedFrom_ = (int32_t)std::min<int64_t>(paintedFrom_, fromRow);
    paintedTo_ = (int32_t)std::max<int64_t>(paintedTo_, toRow);
}

// ---- QM_LayerBGR24

QM_LayerBGR24::QM_LayerBGR24() { image_ = new QM_Image_BGR24; }

int32_t QM_LayerBGR24::kind() { return image_->kind; }

QM_QuilmarImage* QM_LayerBGR24::image() {
    painted(0, height());
    return image_;
}

bool QM_LayerBGR24::create(int32_t w, int32_t h) {
    paintedNothing();
    if (!image_->Create(w, h, nullptr)) return false;
    uint8_t* p = image_->pixels;
    size_t n = (size_t)w * (size_t)h;
    for (size_t i = 0; i < n; ++i, p += 3) p[1] = 255;  // zero-filled: blue and red already 0
    return true;
}

bool QM_LayerBGR24::drawImagePart(int32_t x, int32_t y, int32_t w, int32_t h, QM_QuilmarImage* img,
                                  int32_t sourceX, int32_t sourceY, QM_ChangeMask* mask) {
    if (!readable(img) || !image_->pixels) return false;
    Clip c = clipBlock(x, y, w, h, width(), height(), sourceX, sourceY, img->width, img->height);
    if (c.empty()) return true;
    copyInto24(image_->pixels, width(), c, img, mask);
    painted(c.y0, c.y1);
    return true;
}

bool QM_LayerBGR24::drawImageScaled(int32_t x, int32_t y, int32_t w, int32_t h, QM_QuilmarImage* img,
                                    QM_ChangeMask* mask) {
    if (!readable(img) || !image_->pixels) return false;
    const int64_t W = width(), H = height(), iw = img->width, ih = img->height;
    // The mapping of a column depends on the column alone: work it out once per column.
    const double rx = (double)w / (double)iw, ry = (double)h / (double)ih;
    std::vector<int64_t> cols((size_t)iw);
    for (int64_t j = 0; j < iw; ++j) cols[(size_t)j] = scatterPosition(x, j, rx);
    const uint8_t* pal = img->kind == QM_IMAGE_I8 ? paletteOf(img) : nullptr;
    uint8_t* dst = image_->pixels;
    int64_t lowest = H, highest = -1;  // rows written
    auto scatter = [&] {
        for (int64_t i = 0; i < ih; ++i) {
            int64_t py = scatterPosition(y, i, ry);
            const uint8_t* srow = img->pixels + i * iw * (pal ? 1 : 3);
            for (int64_t j = 0; j < iw; ++j) {
                int64_t px = cols[(size_t)j];
                if (px >= W) continue;
                if (py >= H && px >= 0) return;  // the first position past the last pixel ends it all
                if (px < 0 || py < 0) continue;  // left of or below the layer: never written
                int64_t p = py * W + px;
                const uint8_t* from = pal ? pal + srow[j] * 3 : srow + j * 3;
                if (std::memcmp(dst + p * 3, from, 3) != 0) {
                    std::memcpy(dst + p * 3, from, 3);
                    markPixel(mask, px, py);
                }
                lowest = std::min(lowest, py);
                highest = std::max(highest, py);
            }
        }
    };
    scatter();
    painted(lowest, highest + 1);
    return true;
}

bool QM_LayerBGR24::drawImage(int32_t x, int32_t y, QM_QuilmarImage* img, QM_ChangeMask* mask) {
    if (!readable(img)) return false;
    return drawImagePart(x, y, img->width, img->height, img, 0, 0, mask);
}

namespace {
const uint8_t kGreen4[12] = {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0};

// A stretch of key green to hold rows against, 64 pixels at a time.
constexpr int64_t kGreenRun = 64;
struct GreenRun {
    uint8_t bytes[kGreenRun * 3];
    constexpr GreenRun() : bytes{} {
        for (int64_t k = 0; k < kGreenRun; ++k) bytes[3 * k + 1] = 255;
    }
};
constexpr GreenRun kGreenRow;

bool allGreen(const uint8_t* p, int64_t n) {
    for (; n > 0; p += 3 * kGreenRun, n -= kGreenRun)
        if (std::memcmp(p, kGreenRow.bytes, (size_t)std::min(n, kGreenRun) * 3) != 0) return false;
    return true;
}
}  // namespace

void QM_LayerBGR24::clearRect(int32_t x, int32_t y, int32_t h, int32_t w, QM_ChangeMask* mask) {
    if (!image_->pixels) return;
    Clip c = clipBlock(x, y, w, h, width(), height());
    if (c.empty()) return;
    for (int64_t r = c.y0; r < c.y1; ++r) {
        uint8_t* row = image_->pixels + r * width() * 3;
        int64_t lo = c.x0, hi = c.x1;  // the pixels not yet key green
        // A marker cleared on every step finds its whole rectangle green already.
        if (allGreen(row + lo * 3, hi - lo)) continue;
        // Four pixels at a time first.
        while (hi - lo >= 4 && std::memcmp(row + lo * 3, kGreen4, sizeof kGreen4) == 0) lo += 4;
        while (lo < hi && QM_IsKeyGreen(row + lo * 3)) ++lo;
        while (hi - lo >= 4 && std::memcmp(row + (hi - 4) * 3, kGreen4, sizeof kGreen4) == 0) hi -= 4;
        while (hi > lo && QM_IsKeyGreen(row + (hi - 1) * 3)) --hi;
        for (uint8_t* d = row + lo * 3; d < row + hi * 3; d += 3) d[0] = 0, d[1] = 255, d[2] = 0;
        markSpan(mask, r, lo, hi);
    }
}

void QM_LayerBGR24::clearAll() {
    if (image_->pixels) std::memset(image_->pixels, 0, image_->PixelSize());
    painted(0, height());  // black, not key green
}

// ---- QM_LayerI8

QM_LayerI8::QM_LayerI8() { image_ = new QM_Image_I8; }

int32_t QM_LayerI8::kind() { return image_->kind; }

QM_QuilmarImage* QM_LayerI8::image() {
    painted(0, height());
    return image_;
}

bool QM_LayerI8::create(int32_t w, int32_t h) {
    paintedNothing();
    if (!image_->Create(w, h, nullptr) || !image_->SetPalette(nullptr)) return false;
    image_->Palette()[1] = 255;  // entry 0 = key green
    return true;
}

bool QM_LayerI8::drawImagePart(int32_t, int32_t, int32_t, int32_t, QM_QuilmarImage*, int32_t, int32_t,
                               QM_ChangeMask*) {
    return false;
}

bool QM_LayerI8::drawImageScaled(int32_t, int32_t, int32_t, int32_t, QM_QuilmarImage*, QM_ChangeMask*) {
    return true;
}

bool QM_LayerI8::drawImage(int32_t x, int32_t y, QM_QuilmarImage* img, QM_ChangeMask* mask) {
    if (!readable(img) || img->kind != QM_IMAGE_I8 || !image_->pixels || !image_->Palette()) return false;
    Clip c = clipBlock(x, y, img->width, img->height, width(), height(), 0, 0, img->width, img->height);
    if (!c.empty()) {
        // A new palette recolours the pixels drawn, so they are all marked then.
        const bool samePalette = std::memcmp(image_->Palette(), paletteOf(img), QM_IMAGE_PALETTE_SIZE) == 0;
        for (int64_t r = c.y0; r < c.y1; ++r) {
            uint8_t* d = image_->pixels + r * width() + c.x0;
            const uint8_t* from = img->pixels + (r + c.dy) * img->width + c.x0 + c.dx;
            if (samePalette) {
                writeRow(d, from, c.x1 - c.x0, 1, mask, r, c.x0);
            } else {
                std::memcpy(d, from, (size_t)(c.x1 - c.x0));
                markSpan(mask, r, c.x0, c.x1);
            }
        }
        painted(c.y0, c.y1);
    }
    std::memcpy(image_->Palette(), paletteOf(img), QM_IMAGE_PALETTE_SIZE);
    return true;
}

void QM_LayerI8::clearRect(int32_t x, int32_t y, int32_t h, int32_t w, QM_ChangeMask* mask) {
    if (!image_->pixels) return;
    Clip c = clipBlock(x, y, w, h, width(), height());
    if (c.empty()) return;
    for (int64_t r = c.y0; r < c.y1; ++r) {
        uint8_t* row = image_->pixels + r * width();
        int64_t lo = c.x0, hi = c.x1;
        while (lo < hi && row[lo] == 0) ++lo;
        while (hi > lo && row[hi - 1] == 0) --hi;
        std::memset(row + lo, 0, (size_t)(hi - lo));
        markSpan(mask, r, lo, hi);
    }
}

void QM_LayerI8::clearAll() {
    if (image_->pixels) std::memset(image_->pixels, 0, image_->PixelSize());
}
