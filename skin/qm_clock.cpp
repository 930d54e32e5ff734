// The skin's digital clock: three rows of digit pictures, refreshed by the 500 ms timer.
#include "qm_controls.h"

#include <algorithm>

#include "qm_skin_draw.h"

#include <cstdio>

QM_UiControl_DigitalClock::QM_UiControl_DigitalClock() { controlType = QM_CONTROL_CLOCK; }

QM_UiControl_DigitalClock::~QM_UiControl_DigitalClock() {
    for (QM_ImageSlot& s : slots) s.release();
}

void QM_UiControl_DigitalClock::setFolders(const char* base, const char* timeFolder, const char* dayFolder,
                                           const char* dateFolder) {
    char digit[8];
    for (int d = 0; d < 10; ++d) {
        std::snprintf(digit, sizeof digit, "%d.qig", d);
        slots[QM_CLOCK_TIME + d].setPath(base, timeFolder, digit);
        slots[QM_CLOCK_DAY + d].setPath(base, dayFolder, digit);
        slots[QM_CLOCK_DATE + d].setPath(base, dateFolder, digit);
    }
    slots[QM_CLOCK_TIME + 10].setPath(base, timeFolder, "Point.qig");
    slots[QM_CLOCK_DAY + 10].setPath(base, dayFolder, "Day.qig");
    slots[QM_CLOCK_DATE + 10].setPath(base, dateFolder, "Year.qig");
    slots[QM_CLOCK_DATE + 11].setPath(base, dateFolder, "Month.qig");
    slots[QM_CLOCK_DATE + 12].setPath(base, dateFolder, "Day.qig");
}

bool QM_UiControl_DigitalClock::draw(Compositor*, HitMap*) {
    for (QM_ImageSlot& s : slots)
        if (!s.load()) return false;
    needsDraw = false;
    digitsDrawn.forget();  // the pictures may be new
    return true;
}

namespace {

// Draws one picture of the clock at (x, y) into the top layer; false when it is missing.
// With `draws` off it only answers, for pictures the layer is known to hold already.
// Keeps the box of everything it placed, in screen coordinates.
struct ClockPen {
    Compositor* compositor;
    QM_ImageSlot* slots;
    bool draws;
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;

    QM_QuilmarImage* at(int slot) const { return slots[slot].image(); }
    void cover(const QM_QuilmarImage* img, int32_t x, int32_t y) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + img->width), bottom = std::max(bottom, y + img->height);
    }
    bool put(int slot, int32_t x, int32_t y) {
        QM_QuilmarImage* img = at(slot);
        if (!img) return false;
        cover(img, x, y);
        return !draws || qm_skin::drawAt(compositor, QM_LAYER_TOP, img, x, y);
    }
};

}  // namespace

void QM_UiControl_DigitalClock::tick(Compositor* compositor) {
    if (!compositor) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int day = now.wDay % 100, month = now.wMonth % 100, hour = now.wHour % 100, minute = now.wMinute % 100;
    // Two digits of the year within its century; the row always starts with "20".
    const int yy = ((now.wYear - 2000) % 100 + 100) % 100;
    // Nothing marked since the last whole tick drew the same date and time: the digits are on
    // the layer as they would be drawn, and only the colon changes.
    const int64_t shown = ((((int64_t)yy * 100 + month) * 100 + day) * 100 + hour) * 100 + minute;
    const bool digitsKept = digitsDrawn.holds(compositor->mask(), shown);
    digitsDrawn.forget();
    ClockPen pen{compositor, slots, !digitsKept};
    const int T = QM_CLOCK_TIME, D = QM_CLOCK_DAY, Y = QM_CLOCK_DATE;

    // Row 1: day of month, one digit centred or two, then the day sign.
    int32_t rowY = y, cursor;
    // Going from two digits to one (31 to 1) draws less: clear what the longer row covered.
    const int dayDigits = day < 10 ? 1 : 2;
    if (dayDigits != dayDigitsShown && dayDigitsShown != 0) {
        QM_QuilmarImage *digit = pen.at(D + 0), *sign = pen.at(D + 10);
        if (digit && sign)
            qm_skin::clearAt(compositor, QM_LAYER_TOP, x, rowY, 8 + 2 * (digit->width + 1) + sign->width + 8,
                             std::max(digit->height, sign->height));
    }
    dayDigitsShown = dayDigits;
    if (day < 10) {
        if (!pen.at(D + 0)) return;
        cursor = x + pen.at(D + 0)->width / 2 + 9;
    } else {
        cursor = x + 8;
        if (!pen.put(D + day / 10, cursor, rowY)) return;
        cursor += pen.at(D + day / 10)->width + 1;
    }
    if (!pen.put(D + day % 10, cursor, rowY)) return;
    if (!pen.put(D + 10, cursor + pen.at(D + day % 10)->width + 1, rowY)) return;

    // Row 2: 2, 0, the year's two digits, the year sign, the month's two digits, the month sign.
    rowY += pen.at(D + 10)->height + 5;
    cursor = x + 5;
    const int row2[] = {Y + 2, Y + 0, Y + yy / 10, Y + yy % 10, Y + 10, Y + month / 10};
    for (int slot : row2) {
        if (!pen.put(slot, cursor, rowY)) return;
        cursor += pen.at(slot)->width + 2;
    }
    if (!pen.put(Y + month % 10, cursor, rowY)) return;
    if (!pen.put(Y + 11, cursor + pen.at(Y + month % 10)->width + 2, rowY)) return;

    // Row 3: hour, the blinking colon, minute.
    rowY += pen.at(Y + 11)->height + 10;
    cursor = x;
    for (int slot : {T + hour / 10, T + hour % 10}) {
        if (!pen.put(slot, cursor, rowY)) return;
        cursor += pen.at(slot)->width + 1;
    }
    QM_QuilmarImage* colon = pen.at(T + 10);
    if (!colon) return;
    pen.cover(colon, cursor, rowY);
    if (colonShown) {
        qm_skin::drawAt(compositor, QM_LAYER_TOP, colon, cursor, rowY);
        colonShown = false;
    } else {
        qm_skin::clearAt(compositor, QM_LAYER_TOP, cursor, rowY, colon->width, colon->height);
        colonShown = true;
    }
    cursor += colon->width + 1;
    if (!pen.put(T + minute / 10, cursor, rowY)) return;
    if (!pen.put(T + minute % 10, cursor + pen.at(T + minute / 10)->width + 1, rowY)) return;
    compositor->compose();
    // The stamp's rectangle in layer rows, which count from the bottom.
    const int32_t h = compositor->height();
    digitsDrawn.take(compositor->mask(), shown, pen.left, h - pen.bottom, pen.right, h - pen.top);
}
