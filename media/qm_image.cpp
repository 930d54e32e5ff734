/*
 * Turns .qig files into image objects and back, and keeps loaded images in one table for the whole
 * process. A load reads the 37-byte header, checks its sizes against each other and the file
 * length before allocating, then fills the image's own buffer; an image enters the table only once
 * it is complete. From then on callers hold an integer handle, which ImageAt resolves and
 * ReleaseImage ends. The table owns its images through raw pointers, so a pointer from ImageAt is
 * good only until that image is released.
 */
#include "qm_image.h"

#include "qm_file.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

const char kMagic[9] = {'Q', 'M', '_', 'I', 'M', 'A', 'G', 'E', 0};

// Deflate cannot expand data by more than this factor; a header claiming more is a lie and
// must not make us allocate its pixel size.
constexpr uint64_t kMaxInflateRatio = 1032;

// Joins the bytes lowest first, so the header's odd offsets (9, 13, 17) need no aligned access: 01
// 02 00 00 gives 513.
uint32_t getU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void putU32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

// Bytes of w x h pixels, or -1 when the dimensions are negative or the size exceeds 32 bits.
int64_t pixelBytes(int32_t w, int32_t h, int bpp) {
    if (w < 0 || h < 0) return -1;
    // Both sides are below 2^31 and bpp is 1 or 3, so the product stays under 3 * 2^62 and cannot
    // wrap.
    uint64_t n = (uint64_t)w * (uint64_t)h * (uint64_t)bpp;
    return n > UINT32_MAX ? -1 : (int64_t)n;
}

}  // namespace

// ---- image classes

QM_QuilmarImage::~QM_QuilmarImage() { delete[] pixels; }

// Palette and SetPalette default to "no palette" here; QM_Image_I8 overrides both.
uint8_t* QM_QuilmarImage::Palette() { return nullptr; }

bool QM_QuilmarImage::SetPalette(const uint8_t*) { return false; }

// Frees the old buffer first, so pointers taken from Pixels() earlier are dead even when this
// returns false.
bool QM_QuilmarImage::Allocate(int32_t w, int32_t h) {
    delete[] pixels;
    pixels = nullptr;
    int64_t n = pixelBytes(w, h, BytesPerPixel());
    if (n < 0) return false;
    // An empty picture still gets one byte, so null pixels can keep meaning "no buffer", which
    // WriteImageFile refuses.
    pixels = new (std::nothrow) uint8_t[n ? n : 1];
    if (!pixels) return false;
    width = w;
    height = h;
    return true;
}

// `data` must not point into the image's current pixels: Allocate frees them before the copy.
static bool createPixels(QM_QuilmarImage& image, int32_t w, int32_t h, const uint8_t* data) {
    if (!image.Allocate(w, h)) return false;
    // The 32-bit product is exact here, because Allocate has refused anything larger.
    uint32_t n = image.PixelSize();
    if (data)
        std::memcpy(image.pixels, data, n);
    else
        std::memset(image.pixels, 0, n);
    return true;
}

uint8_t* QM_Image_BGR24::Pixels() { return pixels; }

bool QM_Image_BGR24::Create(int32_t w, int32_t h, const uint8_t* data) { return createPixels(*this, w, h, data); }

uint8_t* QM_Image_I8::Pixels() { return pixels; }

bool QM_Image_I8::Create(int32_t w, int32_t h, const uint8_t* data) { return createPixels(*this, w, h, data); }

uint8_t* QM_Image_I8::Palette() { return palette; }

bool QM_Image_I8::SetPalette(const uint8_t* data) {
    delete[] palette;
    palette = new (std::nothrow) uint8_t[QM_IMAGE_PALETTE_SIZE];
    if (!palette) return false;
    if (data)
        std::memcpy(palette, data, QM_IMAGE_PALETTE_SIZE);
    else
        std::memset(palette, 0, QM_IMAGE_PALETTE_SIZE);
    return true;
}

QM_Image_I8::~QM_Image_I8() { delete[] palette; }

// ---- image table

std::vector<QM_QuilmarImage*>& ImageTable() {
    static std::vector<QM_QuilmarImage*> table;
    return table;
}

QM_QuilmarImage* ImageAt(int handle) {
    std::vector<QM_QuilmarImage*>& table = ImageTable();
    if (handle < 0 || (size_t)handle >= table.size()) return nullptr;
    return table[handle];
}

// Takes ownership and reuses the lowest empty slot: with handles 0, 1, 2 and 1 released, the next
// image gets 1. A handle kept after its release can therefore come to name another image.
static int addToTable(QM_QuilmarImage* image) {
    std::vector<QM_QuilmarImage*>& table = ImageTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) {
            table[i] = image;
            return (int)i;
        }
    }
    table.push_back(image);
    return (int)table.size() - 1;
}

// The slot is nulled, not erased, because erasing would shift the handles after it. Releasing an
// empty slot does nothing.
void ReleaseImage(int handle) {
    std::vector<QM_QuilmarImage*>& table = ImageTable();
    if (handle < 0 || (size_t)handle >= table.size()) return;
    delete table[handle];
    table[handle] = nullptr;
}

void ReleaseAllImages() {
    std::vector<QM_QuilmarImage*>& table = ImageTable();
    for (QM_QuilmarImage* image : table) delete image;
    // All earlier handles end here; the next load starts again at 0.
    table.clear();
}

// ---- loading

// The image a .qig file holds, or null when the file is unreadable or inconsistent.
static std::unique_ptr<QM_QuilmarImage> readImage(const char* path) {
    if (!path) return nullptr;
    QM_File file = QM_File::openRead(path);
    int64_t fileSize = file.size();
    uint8_t header[QM_IMAGE_HEADER_SIZE];
    if (fileSize < (int64_t)QM_IMAGE_HEADER_SIZE || !file.read(header, sizeof header)) return nullptr;
    // The compare covers nine bytes, the closing zero included, which is why the tag starts at
    // offset 9. Seven 4-byte fields follow and end at 37.
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || getU32(header + 9) != QM_IMAGE_TAG) return nullptr;

    uint32_t kind = getU32(header + 13);
    uint32_t width = getU32(header + 17);
    uint32_t height = getU32(header + 21);
    uint32_t paletteSize = getU32(header + 25);
    uint32_t pixelSize = getU32(header + 29);
    uint32_t storedSize = getU32(header + 33);

    if (kind != (uint32_t)QM_IMAGE_BGR24 && kind != (uint32_t)QM_IMAGE_I8) return nullptr;
    // An empty picture (0 rows or 0 columns) is a valid file; only sizes the image fields cannot hold are not.
    if (width > INT32_MAX || height > INT32_MAX) return nullptr;
    int bpp = kind == (uint32_t)QM_IMAGE_I8 ? 1 : 3;
    // Multiplied in 64 bits, so large sides cannot wrap round to a matching size. A 100 x 50 BGR24
    // picture must state 15000.
    if ((uint64_t)width * height * bpp != pixelSize) return nullptr;
    // An I8 palette is all of it or nothing (all black); a BGR24 palette is skipped.
    if (kind == (uint32_t)QM_IMAGE_I8 && paletteSize != 0 && paletteSize != QM_IMAGE_PALETTE_SIZE) return nullptr;
    // A stored size of 0 marks plain pixels, which then take pixelSize bytes in the file.
    uint64_t payload = storedSize ? storedSize : pixelSize;
    // The sum is also 64-bit; bytes beyond it are tolerated.
    if ((uint64_t)QM_IMAGE_HEADER_SIZE + paletteSize + payload > (uint64_t)fileSize) return nullptr;
    // With 10 stored bytes the limit is 10 * 1032 + 1032 = 11352 pixel bytes.
    if (storedSize && pixelSize > (uint64_t)storedSize * kMaxInflateRatio + kMaxInflateRatio) return nullptr;

    uint8_t palette[QM_IMAGE_PALETTE_SIZE];
    if (kind == (uint32_t)QM_IMAGE_I8 && paletteSize) {
        // Reading or skipping the palette leaves the file at the first pixel byte; without one, it
        // is already there after the header.
        if (!file.read(palette, QM_IMAGE_PALETTE_SIZE)) return nullptr;
    } else if (paletteSize && !file.seek(QM_IMAGE_HEADER_SIZE + paletteSize)) {
        return nullptr;
    }

    std::unique_ptr<QM_QuilmarImage> image;
    if (kind == (uint32_t)QM_IMAGE_I8)
        image.reset(new (std::nothrow) QM_Image_I8);
    else
        image.reset(new (std::nothrow) QM_Image_BGR24);
    if (!image || !image->Allocate((int32_t)width, (int32_t)height)) return nullptr;

    // Pixels go straight into the image's own buffer, inflated or read.
    if (storedSize) {
        std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[storedSize]);
        if (!packed || !file.read(packed.get(), storedSize)) return nullptr;
        // uncompress takes the buffer's capacity in `produced` and returns the bytes written. A
        // shorter stream is refused, since the rest of the buffer would be uninitialised.
        uLongf produced = pixelSize;
        if (uncompress(image->Pixels(), &produced, packed.get(), storedSize) != Z_OK || produced != pixelSize)
            return nullptr;
    } else if (!file.read(image->Pixels(), pixelSize)) {
        return nullptr;
    }

    if (kind == (uint32_t)QM_IMAGE_I8 && !image->SetPalette(paletteSize ? palette : nullptr)) return nullptr;
    return image;
}

int LoadImageFile(const char* path) {
    std::unique_ptr<QM_QuilmarImage> image = readImage(path);
    if (!image) return -1;
    return addToTable(image.release());
}

// ---- writing

bool WriteImageFile(const char* path, QM_QuilmarImage* image, bool compressed) {
    if (!path || !image || (image->kind != QM_IMAGE_BGR24 && image->kind != QM_IMAGE_I8)) return false;
    uint8_t* pixels = image->Pixels();
    int64_t pixelSize = pixelBytes(image->width, image->height, image->BytesPerPixel());
    if (!pixels || pixelSize < 0) return false;
    uint32_t paletteSize = image->kind == QM_IMAGE_I8 ? QM_IMAGE_PALETTE_SIZE : 0;

    std::unique_ptr<uint8_t[]> packed;
    uLongf storedSize = 0;
    if (compressed && pixelSize) {
        packed.reset(new (std::nothrow) uint8_t[pixelSize]);
        uLongf capacity = (uLongf)pixelSize;
        // The buffer is no larger than the pixels, so compress2 fails on data that does not
        // shrink, and storedSize stays 0.
        if (packed && compress2(packed.get(), &capacity, pixels, (uLong)pixelSize, 9) == Z_OK) storedSize = capacity;
    }

    uint8_t header[QM_IMAGE_HEADER_SIZE];
    std::memcpy(header, kMagic, sizeof kMagic);
    putU32(header + 9, QM_IMAGE_TAG);
    putU32(header + 13, (uint32_t)image->kind);
    putU32(header + 17, (uint32_t)image->width);
    putU32(header + 21, (uint32_t)image->height);
    putU32(header + 25, paletteSize);
    putU32(header + 29, (uint32_t)pixelSize);
    putU32(header + 33, (uint32_t)storedSize);

    uint8_t blackPalette[QM_IMAGE_PALETTE_SIZE] = {};
    // An I8 image that never got a palette is written with 768 zeros; for BGR24 paletteSize is 0
    // and nothing of this is written.
    const uint8_t* palette = image->Palette() ? image->Palette() : blackPalette;

    QM_File file = QM_File::create(path);
    if (!file.ok()) return false;
    bool ok = file.write(header, sizeof header) && (paletteSize == 0 || file.write(palette, paletteSize)) &&
              (storedSize ? file.write(packed.get(), (uint32_t)storedSize)
                          : (pixelSize == 0 || file.write(pixels, (uint32_t)pixelSize)));
    // close() stands on the left so that it runs even after a failed write, and before the file is
    // deleted; its own failure counts too.
    ok = file.close() && ok;
    if (!ok) DeleteFileA(path);
    return ok;
}
