// Layers: full-frame picture planes that pages and controls draw into. Rows run bottom-up
// (row 0 is the bottom row of the screen); every pixel a drawing operation changes is marked
// in the change mask so that composition stays incremental. Writing the bytes a pixel already
// holds marks nothing: a control redrawn as it was costs neither composition nor output.
#pragma once

#include "qm_image.h"

#include <cstdint>

// One byte per frame pixel, addressed like a layer (row * width + column); 1 = merge again.
// Layer operations only ever set bytes, and only inside width x height.
struct QM_ChangeMask {
    uint8_t* bytes = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // Columns [markedX0, markedX1) of rows [markedY0, markedY1) hold every byte layer
    // operations set since the compositor last took the rectangle: what the next compose can
    // change, and so what the window needs again. Bytes set by other means belong in it too:
    // compose reads only the rows of the rectangle, and nothing at all while it is empty.
    int32_t markedX0 = 0, markedY0 = 0, markedX1 = 0, markedY1 = 0;

    // Counts the markings, so a caller can tell whether an operation changed anything.
    uint32_t marks = 0;

    // The same marks as a few rectangles inside that one, so that changes far apart (a
    // blinking marker and the clock) are merged and shown apart, not as the box around both.
    // Rectangles that meet, or nearly so, are one.
    struct Part {
        int32_t x0, y0, x1, y1;
    };
    static constexpr int kParts = 4;
    Part parts[kParts] = {};
    int32_t partCount = 0;

    // The places of the last marks, each with the count its first mark made, kept across
    // composes: a caller that kept a count can ask whether anything marked since met its
    // own rectangle. Marks that meet the newest place grow it.
    struct Change {
        uint32_t from;
        Part box;
    };
    static constexpr int kChanges = 8;
    Change changes[kChanges] = {};
    uint32_t changesLogged = 0;  // entries ever written; the newest is at (changesLogged - 1) % kChanges

    bool markedNothing() const { return markedX0 >= markedX1 || markedY0 >= markedY1; }
    // True when no mark since the count `since` (marks as it was then) fell inside the
    // rectangle [x0, x1) x [y0, y1); false also when too many places were marked to tell.
    bool unmarkedSince(uint32_t since, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    void widen(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        if (x0 >= x1 || y0 >= y1) return;
        ++marks;
        logChange(Part{x0, y0, x1, y1});
        addPart(Part{x0, y0, x1, y1});
        if (markedNothing()) {
            markedX0 = x0, markedY0 = y0, markedX1 = x1, markedY1 = y1;
            return;
        }
        if (x0 < markedX0) markedX0 = x0;
        if (y0 < markedY0) markedY0 = y0;
        if (x1 > markedX1) markedX1 = x1;
        if (y1 > markedY1) markedY1 = y1;
    }
    // Forgets every mark's place (the bytes stay as they are).
    void takeMarks() {
        markedX0 = markedY0 = markedX1 = markedY1 = 0;
        partCount = 0;
    }

private:
    void addPart(const Part& r);
    void logChange(const Part& r);
};

// What a caller that redraws the same thing every pass did last, where (a rectangle in layer
// coordinates), and the marking count right after: while nothing has been marked there since,
// doing the same again would only write the bytes already there.
struct QM_MarkStamp {
    int64_t what = -1;
    uint32_t marks = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool holds(const QM_ChangeMask* mask, int64_t w) const {
        return mask && what == w && mask->unmarkedSince(marks, x0, y0, x1, y1);
    }
    void take(const QM_ChangeMask* mask, int64_t w, int32_t left, int32_t bottom, int32_t right, int32_t top) {
        what = mask ? w : -1;
        marks = mask ? mask->marks : 0;
        x0 = left, y0 = bottom, x1 = right, y1 = top;
    }
    void forget() { what = -1; }
};

// Layer row of an image of `imageHeight` rows whose top edge is at screen row `top`.
inline int32_t QM_LayerRow(int32_t frameHeight, int32_t top, int32_t imageHeight) {
    return frameHeight - top - imageHeight;
}

// Key green (blue 0, green 255, red 0): transparent wherever layers are merged.
inline bool QM_IsKeyGreen(const uint8_t* bgr) { return bgr[0] == 0 && bgr[1] == 255 && bgr[2] == 0; }

// Positions outside the layer, negative ones included, are clipped, and so is every part of
// a source window that lies outside its image; a null mask marks nothing.
class QM_Layer {
public:
    QM_Layer() = default;
    QM_Layer(const QM_Layer&) = delete;
    QM_Layer& operator=(const QM_Layer&) = delete;

    virtual int32_t kind() = 0;
    virtual QM_QuilmarImage* image() = 0;
    virtual bool create(int32_t width, int32_t height) = 0;
    virtual bool drawImagePart(int32_t x, int32_t y, int32_t width, int32_t height, QM_QuilmarImage* img,
                               int32_t sourceX, int32_t sourceY, QM_ChangeMask* mask) = 0;
    virtual bool drawImageScaled(int32_t x, int32_t y, int32_t width, int32_t height, QM_QuilmarImage* img,
                                 QM_ChangeMask* mask) = 0;
    virtual bool drawImage(int32_t x, int32_t y, QM_QuilmarImage* img, QM_ChangeMask* mask) = 0;
    // Height comes before width.
    virtual void clearRect(int32_t x, int32_t y, int32_t height, int32_t width, QM_ChangeMask* mask) = 0;
    virtual void clearAll() = 0;
    virtual ~QM_Layer();

    // Size of the layer; 0 x 0 until a successful create.
    int32_t width() const;
    int32_t height() const;

    // Rows [paintedFrom(), paintedTo()) may differ from what create left (key green in a
    // colour layer, index 0 in an indexed one); every other row is exactly as create left
    // it, which lets composition skip reading them. Handing out image() counts as painting
    // every row, since its pixels may then be written directly.
    int32_t paintedFrom() const { return paintedFrom_; }
    int32_t paintedTo() const { return paintedTo_; }
    // The image, to be read only: paints nothing.
    QM_QuilmarImage* imageForReading() { return image_; }

protected:
    void painted(int64_t fromRow, int64_t toRow);
    void paintedNothing() { paintedFrom_ = paintedTo_ = 0; }

    QM_QuilmarImage* image_ = nullptr;  // owned
    int32_t paintedFrom_ = 0, paintedTo_ = 0;
};

// 24-bit colour pixels, blue-green-red.
class QM_LayerBGR24 : public QM_Layer {
public:
    QM_LayerBGR24();
    int32_t kind() override;
    QM_QuilmarImage* image() override;
    // Every pixel key green.
    bool create(int32_t width, int32_t height) override;
    // Copies a width x height window of the image from (sourceX, sourceY); 24-bit and
    // indexed images (through their palette).
    bool drawImagePart(int32_t x, int32_t y, int32_t width, int32_t height, QM_QuilmarImage* img,
                       int32_t sourceX, int32_t sourceY, QM_ChangeMask* mask) override;
    // Forward nearest-neighbour scatter onto width x height at (x, y): gaps keep their content.
    bool drawImageScaled(int32_t x, int32_t y, int32_t width, int32_t height, QM_QuilmarImage* img,
                         QM_ChangeMask* mask) override;
    // The whole image; green pixels are copied like any other and become transparent.
    bool drawImage(int32_t x, int32_t y, QM_QuilmarImage* img, QM_ChangeMask* mask) override;
    // Key green, marked.
    void clearRect(int32_t x, int32_t y, int32_t height, int32_t width, QM_ChangeMask* mask) override;
    // Opaque black; the mask is not touched.
    void clearAll() override;
};

// 8-bit indices into the layer's one palette (a fresh layer: entry 0 key green, the rest black).
class QM_LayerI8 : public QM_Layer {
public:
    QM_LayerI8();
    int32_t kind() override;
    QM_QuilmarImage* image() override;
    bool create(int32_t width, int32_t height) override;
    // Not supported by indexed layers: nothing happens (false).
    bool drawImagePart(int32_t x, int32_t y, int32_t width, int32_t height, QM_QuilmarImage* img,
                       int32_t sourceX, int32_t sourceY, QM_ChangeMask* mask) override;
    // Not supported by indexed layers: nothing happens (true).
    bool drawImageScaled(int32_t x, int32_t y, int32_t width, int32_t height, QM_QuilmarImage* img,
                         QM_ChangeMask* mask) override;
    // Indexed images only: copies the indices, then replaces the whole layer's palette with
    // the image's (all black when the image has none), recolouring what was drawn before.
    bool drawImage(int32_t x, int32_t y, QM_QuilmarImage* img, QM_ChangeMask* mask) override;
    // Index 0, marked.
    void clearRect(int32_t x, int32_t y, int32_t height, int32_t width, QM_ChangeMask* mask) override;
    // Index 0 everywhere; the mask is not touched.
    void clearAll() override;
};
