// The Compositor: the game's eight layers and its text strings merged into the picture in
// the window. Pages and controls draw into layers (marking the change mask), `compose`
// merges the marked pixels into the composite, and `present` hands the composite and the
// texts to the window at single or double size.
#pragma once

#include <windows.h>

#include "qm_layer.h"
#include "qm_merge.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

constexpr int QM_LAYER_COUNT = 8;
// Layer roles: 0-4 base layers (the highest non-green one wins), 5 blend amount,
// 6 blend colour, 7 opaque top layer.
constexpr int QM_LAYER_BLEND_AMOUNT = 5;
constexpr int QM_LAYER_BLEND_COLOUR = 6;
constexpr int QM_LAYER_TOP = 7;

constexpr uint32_t QM_TEXT_NONE = 0xFFFFFFFFu;  // addText's answer for a null text
constexpr int QM_TEXT_CAPACITY = 256;           // bytes of text an item holds, NUL not counted
constexpr int QM_FACE_CAPACITY = 12;            // face name bytes, NUL included

struct TextItem {
    uint32_t id = 0;
    int32_t fontWidth = 0;
    int32_t fontHeight = 0;
    int32_t fontKey = 0;  // equal keys drawn one after the other share one font
    char faceName[QM_FACE_CAPACITY] = {};
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // frame coordinates, top-left origin
    uint32_t colour = 0;                               // Windows colour value
    char text[QM_TEXT_CAPACITY + 1] = {};
    int32_t length = 0;
    uint32_t format = 0;  // DrawText format
};

// The font copied into every new TextItem.
struct QM_TextFont {
    int32_t width = 0;
    int32_t height = 0;
    int32_t key = 0;
    char faceName[QM_FACE_CAPACITY] = {};
};

// One channel of the blend: amount / 255 and 1 - amount / 255 as 32-bit floats, the
// weighted sum truncated towards zero.
uint8_t QM_BlendChannel(uint8_t amount, uint8_t colour, uint8_t base);

// The doubled picture of zoom 2: from w x h pixels (blue-green-red, rows back to back) to
// 2w x 2h. Each source pixel gives a 2 x 2 block of itself and its averages with the pixel
// to its right, the one a row up, and all four. The last column and the last row have no
// such neighbours; they take themselves as neighbours, so the picture's right two columns
// and top two rows repeat the edge instead of staying undefined.
void QM_BuildZoom2(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst);
// The doubled rows of source rows [from, to) only, into rows `dstStride` bytes apart.
void QM_BuildZoom2Rows(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, size_t dstStride, int32_t from,
                       int32_t to);
// The same by the given path (the widest one available below it when this processor lacks
// it); every path gives the same bytes.
void QM_BuildZoom2RowsBy(QM_MergePath path, const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                         size_t dstStride, int32_t from, int32_t to);
// Only output columns [colFrom, colTo) of those rows (doubled pixels; the rest of each row is
// not written): the same bytes there as the whole rows, at a cost in proportion to the columns.
void QM_BuildZoom2RectBy(QM_MergePath path, const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                         size_t dstStride, int32_t from, int32_t to, int32_t colFrom, int32_t colTo);

class Compositor {
public:
    Compositor() = default;
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    ~Compositor();

    // Allocates the composite and the mask (both cleared: black, nothing marked) and creates
    // the eight layers at width x height. False when memory cannot be had or the size is not
    // positive; the compositor is then left empty. A second call starts over.
    bool init(int32_t width, int32_t height, HWND window);
    // Merges the marked pixels and clears their marks.
    void compose();
    // Draws the composite and the texts into the window at zoom 1 or 2 (anything above 1 is 2).
    // The memory bitmap is kept from one present to the next: only the pixels compose changed
    // and the texts that changed or lie over them are drawn again, and only that part goes to
    // the window, unless the window lost its picture (invalidateWindow).
    void present(int32_t zoom);
    // The window no longer shows the last frame (it was exposed, or something else drew
    // into it): the next present copies the whole frame.
    void invalidateWindow() { windowCurrent_ = false; }
    // Gives back the kept bitmap and memory context; the next present builds them anew.
    void releaseFrame();

    // The two halves of present, for the page transition: `prepare` builds the memory bitmap
    // with the texts and keeps both device contexts; `copyRect` copies a rectangle of it to
    // the same place in the window (frame coordinates, doubled at zoom 2; empty rectangles
    // copy nothing); `closePrepared` gives the contexts back. prepare is false when there is
    // nothing to draw or no context.
    bool prepare(int32_t zoom);
    void copyRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void closePrepared();

    // Texts longer than an item holds are cut at the last whole character that fits (256
    // bytes, 255 for addTextFormatted). Colour byte 1 is blue, byte 3 red.
    uint32_t addText(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t colour1,
                     uint8_t colour2, uint8_t colour3);
    uint32_t addTextFormatted(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t format,
                              uint8_t colour1, uint8_t colour2, uint8_t colour3, const char* text);
    void removeText(uint32_t id);
    // Sets the current font with a new key (previous key + 1).
    void setFont(int32_t width, int32_t height, const char* faceName);

    // Frees the buffers and the layers; texts stay until destruction.
    void release();

    QM_Layer* layer(int index) { return index >= 0 && index < QM_LAYER_COUNT ? layers_[index].get() : nullptr; }
    QM_ChangeMask* mask() { return &mask_; }
    uint8_t* composite() { return composite_.get(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    HWND window() const { return window_; }
    const std::vector<std::unique_ptr<TextItem>>& texts() const { return texts_; }

    bool frameChanged = true;  // set by whatever alters what the window should show
    QM_TextFont font;          // copied into each new TextItem
    uint32_t nextTextId = 0;   // the last id handed out

private:
    uint32_t appendText(const char* text, int limit, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        uint32_t format, uint8_t c1, uint8_t c2, uint8_t c3);
    // A rectangle of window pixels, [x0, x1) x [y0, y1), top row first.
    struct Area {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        bool intersects(const Area& a) const {
            return !empty() && !a.empty() && a.x0 < x1 && x0 < a.x1 && a.y0 < y1 && y0 < a.y1;
        }
        bool contains(const Area& a) const { return a.x0 >= x0 && a.x1 <= x1 && a.y0 >= y0 && a.y1 <= y1; }
        void add(const Area& a);
        Area within(const Area& bounds) const;
    };
    // A few disjoint areas: changes far apart are drawn and copied apart. An area added joins
    // those it meets (or, all places taken, the one it grows least).
    struct Areas {
        static constexpr int kMax = 8;
        Area part[kMax];
        int count = 0;
        bool empty() const { return count == 0; }
        bool intersects(const Area& a) const;
        void add(const Area& a);
        void joinMeeting();  // joins parts that came to meet since they were added
    };

    // Steps shared by present and prepare: brings the memory bitmap up to the current frame
    // and texts; `changed` is where it now differs from what was last made.
    bool refreshFrame(int32_t zoom, Areas& changed);
    bool buildFrame(int scale);
    int64_t rowStride(int scale) const;
    bool ownRows(int scale) const;
    const uint8_t* bitmapRows(int scale, int64_t low, int64_t high, int64_t x0, int64_t x1);
    std::vector<const TextItem*> liveTexts() const;  // the list without empty entries
    void releaseDc();
    void drawTexts(int scale, const Areas* only);
    Area textExtent(const TextItem& t, int scale) const;
    // Where an item's ink lies when it is drawn as it was last time: a measured box for a
    // plain single-line item, else its extent. Only that box needs to be free of changes
    // for the item to stay as it is.
    Area inkExtent(const TextItem& t, const TextItem& head, int scale) const;
    bool addTextChanges(int scale, Area& area) const;  // true when the lists differ at all
    void copyOut(int32_t x, int32_t y, int32_t w, int32_t h);

    std::vector<std::unique_ptr<TextItem>> texts_;
    std::unique_ptr<uint8_t[]> composite_;
    std::unique_ptr<QM_Layer> layers_[QM_LAYER_COUNT];
    std::unique_ptr<uint8_t[]> maskBytes_;
    QM_ChangeMask mask_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int64_t pixelCount_ = 0;
    HWND window_ = nullptr;

    // The window's context: held during a present and from prepare to closePrepared.
    HDC windowDc_ = nullptr;
    // The kept frame: the memory context with its bitmap, at frameScale_, holding the
    // composite as it was before the changes in pending_, with drawnTexts_ over it.
    HDC memoryDc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    int32_t frameScale_ = 1;
    Areas pending_;                        // frame pixels compose changed since
    std::vector<TextItem> drawnTexts_;     // in list order
    // The measured ink of each item as last drawn, by id, with the look it was drawn in.
    struct Ink {
        TextItem look;  // the item with its run head's font
        Area box;
        int scale = 0;
    };
    std::unordered_map<uint32_t, Ink> ink_;
    // Texts change only through appendText and removeText, which count the changes: a
    // present with the count the kept frame was drawn at compares no lists, and the inks of
    // the items, kept until texts are drawn or changed, are not looked up again.
    uint64_t textsVersion_ = 1;
    uint64_t drawnVersion_ = 0;  // 0: drawnTexts_ is not known to match
    std::vector<Area> inks_;     // the live items' inks in list order, at inksScale_
    bool inksValid_ = false;
    int inksScale_ = 0;
    bool windowCurrent_ = false;           // the window shows the kept frame 1:1
    std::unique_ptr<uint8_t[]> frameRows_; // the bitmap's rows when not the composite itself
    size_t frameRowsSize_ = 0;
    // Stand-in pixels for a layer whose image no longer matches the frame (made on demand).
    std::unique_ptr<uint8_t[]> transparent24_;
    std::unique_ptr<uint8_t[]> transparent8_;
    // What compose hands the merge, kept with the palettes the indexed tables were made from.
    std::unique_ptr<QM_MergeSources> sources_;
    uint8_t lastPalette_[4][QM_IMAGE_PALETTE_SIZE] = {};
    bool paletteKnown_[4] = {};
};

// The game's one compositor.
Compositor& TheCompositor();

// The stripe wipe of a page change: reveals the prepared frame over the client rectangle as
// vertical blinds closing from both sides, 6 pixels per pass, running `pump` (the 10 ms
// message pump) between passes. The part of the frame outside the client rectangle is
// copied at once. False, drawing nothing, while transitions are not armed; true at once
// when they are switched off.
struct QM_WipeRequest {
    bool transitionOn = true;
    bool armed = true;
    int32_t zoom = 1;
    int32_t x = 0, y = 0, width = 0, height = 0;  // client rectangle, frame coordinates
    void (*pump)(void* context) = nullptr;
    void* pumpContext = nullptr;
};
bool QM_StripeWipe(Compositor& compositor, const QM_WipeRequest& request);
