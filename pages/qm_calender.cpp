/*
 * Draws the current month as a header and five weeks of seven cells, each with its day number and
 * a lunar line, and puts a mark on today's weekday column. Entering paints the ground and calls
 * drawCalendar; step calls it again once the local date differs from the one drawn. Month cells
 * are cached by year and month, while texts and mark are rebuilt on every draw, so their ids and
 * the mark's rectangle are kept for removal. drawCalendar does not compose; its callers do.
 */
#include "qm_calender.h"

#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_image.h"
#include "qm_skin_draw.h"

#include <cstdio>

namespace {

constexpr char kGround[] = "Data\\Calender\\CalenderGround.qig";
constexpr char kMark[] = "Data\\Calender\\Mark_DayOfWeek.qig";
constexpr int32_t kCell = 40;
constexpr char kCellFace[] = "宋体";
constexpr int32_t kCellFontWidth = 7, kCellFontHeight = 15;
constexpr int32_t kLeapFontWidth = 6;

struct Rgb {
    uint8_t r, g, b;
};

// By colour class: other month, weekday, weekend, festival.
constexpr Rgb kClassColour[4] = {{128, 128, 128}, {0, 0, 0}, {255, 0, 0}, {0, 164, 0}};
constexpr Rgb kTermColour = {0, 128, 0};

// A class outside the table falls back to the weekday's black instead of reading past the array.
Rgb classColour(int32_t colourClass) {
    return colourClass >= 0 && colourClass < 4 ? kClassColour[colourClass] : kClassColour[1];
}

// The line under the day number; null when the cell has no lunar data. `leapName` tells the
// three-character name of a leap month's first day.
const char* lunarLine(const QM_CalendarCell& cell, Rgb* colour, bool* leapName) {
    *colour = classColour(cell.colourClass);
    *leapName = false;
    if (cell.lunarDay < 1) return nullptr;
    // One line has room for one name, so a festival wins over a solar term, and a term over the
    // plain lunar day.
    if (const char* festival = FestivalName(cell.festival)) return festival;
    if (const char* term = SolarTermName(cell.solarTerm)) {
        *colour = kTermColour;
        return term;
    }
    // The first day of a lunar month shows the month's name instead of its own, so day 15 gives a
    // day name and day 1 a month name.
    if (cell.lunarDay != 1) return LunarDayName(cell.lunarDay);
    *leapName = cell.leap != 0;
    return cell.leap ? LunarLeapMonthName(cell.lunarMonth) : LunarMonthName(cell.lunarMonth);
}

}  // namespace

QM_KernelCalender::QM_KernelCalender() : QM_Kernel("Calender") {}

QM_KernelCalender::~QM_KernelCalender() {
    // The mark stays loaded between visits and is released only here, unlike the ground, which
    // enter releases at once.
    if (markImage >= 0) ReleaseImage(markImage);
}

void QM_KernelCalender::removeTexts() {
    Compositor& c = TheCompositor();
    for (uint32_t id : textIds) c.removeText(id);
    textIds.clear();
}

void QM_KernelCalender::clearMark() {
    if (!markShown_) return;
    // Uses the rectangle saved when the mark was drawn, since today's column may have moved by
    // now.
    qm_skin::clearAt(&TheCompositor(), 3, markX_, markY_, markW_, markH_);
    markShown_ = false;
}

void QM_KernelCalender::drawCalendar(const SYSTEMTIME& now) {
    Compositor& c = TheCompositor();
    const QM_AppContext& app = AppContext();
    const int32_t x0 = app.clientX + 10;
    const int32_t y0 = app.clientY + 12;

    removeTexts();
    auto keep = [this](uint32_t id) {
        // Only real ids are kept, so removeTexts never passes on the "no text" value.
        if (id != QM_TEXT_NONE) textIds.push_back(id);
    };

    c.setFont(10, 17, "微软雅黑");
    for (int i = 0; i < 7; ++i) {
        const bool weekend = i >= 5;
        // addText takes the colour as blue, green, red, so 0, 0, 255 is the weekend's red. The
        // cell texts below pass b, g, r for the same reason.
        keep(c.addText(CalendarHeaderName(i), x0 + kCell * i, y0, x0 + kCell * (i + 1), y0 + kCell, 0, 0,
                       weekend ? 255 : 0));
    }
    c.setFont(kCellFontWidth, kCellFontHeight, kCellFace);

    // Must come before the new position is stored, or the old rectangle would be lost and the old
    // mark would stay.
    clearMark();
    QM_QuilmarImage* mark = ImageAt(markImage);
    if (now.wDayOfWeek <= 6 && mark) {
        // SYSTEMTIME counts from Sunday 0 but the grid starts on Monday: Monday 1 gives column 0,
        // Sunday 0 gives column 6.
        const int32_t column = (now.wDayOfWeek + 6) % 7;
        markX_ = x0 + kCell * column - mark->width / 4;
        markY_ = y0 - 5;
        markW_ = mark->width;
        markH_ = mark->height;
        markShown_ = qm_skin::drawAt(&c, 3, mark, markX_, markY_);
    }
    drawnDay_ = now.wDay;

    // A new day within the same month redraws the texts but reuses the cells.
    if (shownMonth != now.wMonth || shownYear_ != now.wYear) {
        FillMonth(now.wYear, now.wMonth, cells);
        shownMonth = now.wMonth;
        shownYear_ = now.wYear;
    }

    for (int r = 0; r < 5; ++r) {
        const int32_t top = y0 + kCell * (r + 1);
        const int32_t bottom = top + kCell;
        for (int col = 0; col < 7; ++col) {
            const QM_CalendarCell& cell = cells[7 * r + col];
            const int32_t left = x0 + kCell * col;
            const Rgb day = classColour(cell.colourClass);
            // Twelve bytes hold any 32-bit number, sign and terminator included.
            char number[12];
            std::snprintf(number, sizeof number, "%d", (int)cell.day);
            // The box runs to the grid's right edge, 7 * 40 = 280, rather than the cell's own.
            keep(c.addText(number, left, top, x0 + 280, bottom, day.b, day.g, day.r));
            Rgb colour;
            bool leapName;
            if (const char* line = lunarLine(cell, &colour, &leapName)) {
                // Three characters at the cell font's 14 pixels would run into the next cell:
                // a narrower cut of the same face keeps "闰五月" inside its 40.
                if (leapName) c.setFont(kLeapFontWidth, kCellFontHeight, kCellFace);
                keep(c.addText(line, left, bottom - 25, x0 + 280, bottom, colour.b, colour.g, colour.r));
                // The font is shared by later addText calls, so the normal width must return
                // before the next cell.
                if (leapName) c.setFont(kCellFontWidth, kCellFontHeight, kCellFace);
            }
        }
    }
    c.frameChanged = true;
}

bool QM_KernelCalender::enter() {
    Compositor& c = TheCompositor();
    const QM_AppContext& app = AppContext();
    int ground = LoadImageFile(kGround);
    if (ground >= 0) {
        qm_skin::drawAt(&c, 0, ImageAt(ground), app.clientX, app.clientY);
        ReleaseImage(ground);
    }
    // Loaded once; a failed load leaves it negative and is tried again on the next visit.
    if (markImage < 0) markImage = LoadImageFile(kMark);
    SYSTEMTIME now;
    GetLocalTime(&now);
    drawCalendar(now);
    c.compose();
    pageTransition();
    return true;
}

bool QM_KernelCalender::step() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Catches midnight, a new month or year, and a changed system clock while the page is open.
    if (now.wMonth != shownMonth || now.wYear != shownYear_ || now.wDay != drawnDay_) {
        drawCalendar(now);
        TheCompositor().compose();
    }
    return StepAndReport();
}

bool QM_KernelCalender::leave() {
    Compositor& c = TheCompositor();
    const QM_AppContext& app = AppContext();
    const int32_t w = app.settings.clientWidth, h = app.settings.clientHeight;
    for (int layer : {0, 7, 3}) qm_skin::clearAt(&c, layer, app.clientX, app.clientY, w, h);
    // The layer has just been cleared whole, so a later clearMark must not wipe the old rectangle
    // again.
    markShown_ = false;
    drawnDay_ = -1;
    removeTexts();
    return true;
}
