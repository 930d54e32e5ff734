// Images of the game (.qig files): the image classes, the process-wide image table, the
// loader used by the game and the writer used by the converter.
#pragma once

#include <cstdint>
#include <vector>

// Kinds, as stored in the file and in QM_QuilmarImage::kind.
constexpr int32_t QM_IMAGE_BGR24 = 0;
constexpr int32_t QM_IMAGE_I8 = 1;

constexpr uint32_t QM_IMAGE_TAG = 2010426;
constexpr uint32_t QM_IMAGE_HEADER_SIZE = 37;
constexpr uint32_t QM_IMAGE_PALETTE_SIZE = 768;

class QM_QuilmarImage {
public:
    int32_t kind;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = nullptr;  // owned; bottom row first, rows of width * bytes per pixel

    explicit QM_QuilmarImage(int32_t k) : kind(k) {}
    QM_QuilmarImage(const QM_QuilmarImage&) = delete;
    QM_QuilmarImage& operator=(const QM_QuilmarImage&) = delete;

    virtual uint8_t* Pixels() = 0;
    // Replaces the pixels with width * height pixels copied from data (zeros when data is null).
    virtual bool Create(int32_t w, int32_t h, const uint8_t* data) = 0;
    virtual uint8_t* Palette();
    virtual bool SetPalette(const uint8_t* data);
    virtual ~QM_QuilmarImage();

    int BytesPerPixel() const { return kind == QM_IMAGE_I8 ? 1 : 3; }
    // Bytes of pixel data: width * height * bytes per pixel.
    uint32_t PixelSize() const { return (uint32_t)width * (uint32_t)height * (uint32_t)BytesPerPixel(); }

    // Replaces the pixels with an uninitialised buffer of width * height pixels, for callers
    // that fill it at once (the loader reads and inflates straight into it).
    bool Allocate(int32_t w, int32_t h);
};

class QM_Image_BGR24 : public QM_QuilmarImage {
public:
    QM_Image_BGR24() : QM_QuilmarImage(QM_IMAGE_BGR24) {}
    uint8_t* Pixels() override;
    bool Create(int32_t w, int32_t h, const uint8_t* data) override;
};

class QM_Image_I8 : public QM_QuilmarImage {
public:
    uint8_t* palette = nullptr;  // owned, 256 x (blue, green, red)

    QM_Image_I8() : QM_QuilmarImage(QM_IMAGE_I8) {}
    uint8_t* Pixels() override;
    bool Create(int32_t w, int32_t h, const uint8_t* data) override;
    uint8_t* Palette() override;
    bool SetPalette(const uint8_t* data) override;
    ~QM_Image_I8() override;
};

// The image table: a handle is an index into it, -1 means no image; released slots are null.
std::vector<QM_QuilmarImage*>& ImageTable();
// The image of a handle, or null for -1, a handle beyond the table or an empty slot.
QM_QuilmarImage* ImageAt(int handle);

// Loads a .qig file into the lowest empty slot of the table; the handle, or -1 when the file
// cannot be read or does not hold what its header says.
int LoadImageFile(const char* path);
void ReleaseImage(int handle);
void ReleaseAllImages();

// Writes an image as a .qig file; `compressed` stores the pixels as one zlib stream (level 9),
// or plain (stored size 0) when the stream would not fit in the pixels' own size. False when the file cannot be
// created or written completely (a partly written file is removed).
bool WriteImageFile(const char* path, QM_QuilmarImage* image, bool compressed);
