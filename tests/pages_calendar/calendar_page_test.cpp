// The calendar page on a headless window: the month grid read back from the texts the
// window draws, today's mark and month changes under virtual time.
#include "page_window_fixture.h"

#include "qm_calender.h"

namespace {

// Flat colours again, so that one pixel shows whether the ground or the mark is drawn.
constexpr Bgr kGround{40, 50, 60};
constexpr Bgr kMark{200, 10, 10};
constexpr int kMarkW = 20, kMarkH = 10;
// The corner of the grid in window coordinates. Text positions and layer pixels are both compared
// in them, so kClientY is added to the vertical ones.
constexpr int kX0 = 10, kY0 = kClientY + 12;

// Grey is for days of the neighbouring months, red for weekends, and the two greens for festivals
// and solar terms.
constexpr COLORREF kGrey = RGB(128, 128, 128), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
                   kFestival = RGB(0, 164, 0), kTerm = RGB(0, 128, 0);

// Points into the vector given to cellAt, so a cell is valid only while that vector lives
// unchanged. Null means that no such text was drawn.
struct Cell {
    const qw_headless::TextRecord* day = nullptr;
    const qw_headless::TextRecord* lunar = nullptr;
};

// Finds the two texts of a cell by their rectangles. Cells run from 0, row by row, under the
// header row. Index 13 is column 6 of the second week: left = 10 + 240 = 250, top = kY0 + 80.
Cell cellAt(const std::vector<qw_headless::TextRecord>& texts, int index) {
    const int left = kX0 + 40 * (index % 7);
    const int top = kY0 + 40 * (index / 7 + 1);
    Cell c;
    for (const auto& t : texts) {
        // A cell's texts reach to the right edge of the grid and not of the cell, so the left edge
        // tells the column. The bottom edge keeps the header out.
        if (t.rect.left != left || t.rect.right != kX0 + 280 || t.rect.bottom != top + 40) continue;
        if (t.rect.top == top) c.day = &t;
        // The lunar line shares the cell's bottom but starts 15 pixels lower than the day number.
        if (t.rect.top == top + 15) c.lunar = &t;
    }
    return c;
}

}  // namespace

// Opens the page at a chosen virtual time and reads back what the window drew. Tests that cross
// midnight or a month set the clock again and call step.
class CalendarPage : public PageWindowTest {
protected:
    // With pictures set to false the image files are not written, which leaves the page to draw
    // its texts alone.
    void open(const char* clock, bool pictures = true) {
        std::vector<std::unique_ptr<QM_Kernel>> pages;
        pages.push_back(std::make_unique<QM_KernelCalender>());
        startAt(clock, std::move(pages));
        if (pictures) {
            writeImage("Data\\Calender\\CalenderGround.qig", 300, 240, kGround, true);
            writeImage("Data\\Calender\\Mark_DayOfWeek.qig", kMarkW, kMarkH, kMark);
        }
        openWindow();
        ASSERT_TRUE(registry_->switchTo("Calender"));
        pump();
    }
    QM_KernelCalender* page() { return static_cast<QM_KernelCalender*>(registry_->findPage("Calender")); }
    // Does not tick a game clock first, so the page's own step has to notice the new time.
    void step() {
        page()->step();
        pump();
    }
    // Layer 3 at the middle of the mark's place over header column `column`.
    static bool markOver(int column) {
        // The mark starts a quarter of its width left of the column and 5 pixels above the header.
        // For column 2 the middle is 10 + 80 - 5 + 10 = 95 across, and kY0 down.
        return layerPixel(3, kX0 + 40 * column - kMarkW / 4 + kMarkW / 2, kY0 - 5 + kMarkH / 2) == kMark;
    }
};

TEST_F(CalendarPage, CellsShowDayNumberAndLunarLineInTheirColours) {
    struct Case {
        const char* clock;
        int index;
        const char* day;
        const char8_t* lunar;  // null: not checked
        COLORREF dayColour, lunarColour;
    };
    // Weeks start on Monday, and cell 0 is the Monday of the week holding the 1st, except when the
    // 1st is a Sunday: then the grid starts on the 2nd. A festival colours both lines and wins
    // over a term; a term colours the lunar line only; days outside the month are grey in both.
    const Case cases[] = {
        {"2010-02-14T09:00:00", 13, "14", u8"春节", kFestival, kFestival},
        {"2010-02-14T09:00:00", 12, "13", u8"三十", kRed, kRed},  // the eve, a Saturday
        {"2010-02-14T09:00:00", 2, "3", u8"二十", kBlack, kBlack},
        {"2009-06-10T09:00:00", 22, "23", u8"闰五月", kBlack, kBlack},  // first day of the leap fifth month
        {"2009-06-10T09:00:00", 23, "24", u8"初二", kBlack, kBlack},
        {"2009-06-10T09:00:00", 26, "27", u8"初五", kRed, kRed},  // the leap month has no 端午
        {"2009-05-10T09:00:00", 27, "24", u8"五月", kRed, kRed},  // the ordinary fifth month
        {"2009-05-10T09:00:00", 31, "28", u8"端午", kFestival, kFestival},
        {"1995-10-05T09:00:00", 7, "9", u8"寒露", kBlack, kTerm},  // not a second 中秋
        {"2010-12-05T09:00:00", 23, "22", u8"冬至", kFestival, kFestival},  // term and festival: festival wins
        {"2010-12-05T09:00:00", 0, "29", nullptr, kGrey, kGrey},
        {"2010-12-05T09:00:00", 33, "1", u8"廿七", kGrey, kGrey},  // January of the next year
        {"2010-08-20T09:00:00", 0, "2", nullptr, kBlack, kBlack},  // starts on a Sunday: the 1st is not shown
        {"2010-08-20T09:00:00", 5, "7", nullptr, kRed, kRed},
        {"2013-01-15T09:00:00", 0, "31", nullptr, kGrey, kGrey},  // the 1st is a Tuesday
        {"2013-01-15T09:00:00", 1, "1", nullptr, kBlack, kBlack},
        {"2010-06-10T09:00:00", 21, "21", u8"夏至", kFestival, kFestival},
        {"2010-02-14T09:00:00", 18, "19", u8"雨水", kBlack, kTerm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + " cell " + std::to_string(c.index));
        open(c.clock);
        // Kept in a local because the cell points into it.
        auto texts = shownTexts();
        Cell cell = cellAt(texts, c.index);
        ASSERT_NE(cell.day, nullptr);
        EXPECT_EQ(cell.day->text, c.day);
        EXPECT_EQ(cell.day->colour, c.dayColour);
        // The line must be present and coloured even where the table leaves its wording open.
        ASSERT_NE(cell.lunar, nullptr);
        if (c.lunar) {
            EXPECT_EQ(cell.lunar->text, utf8(c.lunar));
        }
        EXPECT_EQ(cell.lunar->colour, c.lunarColour);
        // Closes the window before the next case opens its own.
        TearDown();
    }
}

// The leap month's three-character name stays inside its 40-pixel cell, and the font change
// it needs does not spread to the cells after it.
TEST_F(CalendarPage, LeapMonthNameFitsItsCell) {
    open("2009-06-10T09:00:00");
    const std::string leapName = utf8(u8"闰五月");
    const TextItem* leap = nullptr;
    const TextItem* after = nullptr;
    // Entries may be null and are skipped. The 23rd is cell 22, column 1 of the fourth week, hence
    // 40 * 1 and 40 * 4 + 15. The neighbour is looked for once the leap name is found, so it must
    // come later in the list.
    for (const auto& t : TheCompositor().texts()) {
        if (!t) continue;
        if (leap && !after && t->top == leap->top && t->left == leap->left + 40) after = t.get();
        if (t->left == kX0 + 40 * 1 && t->top == kY0 + 40 * 4 + 15) leap = t.get();
    }
    ASSERT_NE(leap, nullptr);
    ASSERT_NE(after, nullptr);
    // Measures the strings with the font data stored in the text items, on a memory device context
    // that needs no window.
    HDC dc = CreateCompatibleDC(nullptr);
    auto widthOf = [&](const TextItem& t) {
        HFONT f = CreateFontA(t.fontHeight, t.fontWidth, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                              t.faceName);
        HGDIOBJ old = SelectObject(dc, f);
        SIZE size{};
        GetTextExtentPoint32A(dc, t.text, t.length, &size);
        // A font cannot be deleted properly while it is selected, so the old object goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(f);
        return size.cx;
    };
    const LONG leapWidth = widthOf(*leap), nextWidth = widthOf(*after);
    DeleteDC(dc);
    // Three characters must come out wider than 30, the limit that the two-character neighbour
    // keeps. This shows that the name was narrowed to fit and not cut short.
    EXPECT_GT(leapWidth, 30);
    EXPECT_LE(leapWidth, 38);  // a gap before the next cell's text
    // The neighbour keeps the normal character width, so the narrower font was used for one cell
    // alone.
    EXPECT_EQ(after->fontWidth, 7);
    EXPECT_GT(nextWidth, 20);
    EXPECT_LE(nextWidth, 30);
}

TEST_F(CalendarPage, HeaderRunsMondayToSundayWithTheWeekendInRed) {
    open("2010-02-14T09:00:00");
    auto texts = shownTexts();
    const char8_t* names[7] = {u8"一", u8"二", u8"三", u8"四", u8"五", u8"六", u8"日"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // Header texts end at the bottom of the first row, which sets them apart from the cells
        // below in the same column.
        auto it = std::find_if(texts.begin(), texts.end(), [&](const auto& t) {
            return t.rect.left == kX0 + 40 * i && t.rect.top == kY0 && t.rect.bottom == kY0 + 40;
        });
        ASSERT_NE(it, texts.end());
        EXPECT_EQ(it->text, utf8(names[i]));
        EXPECT_EQ(it->rect.right, kX0 + 40 * (i + 1));
        // Columns 5 and 6 are Saturday and Sunday.
        EXPECT_EQ(it->colour, i >= 5 ? kRed : kBlack);
    }
    // The ground lies in layer 0, below the mark in layer 3.
    EXPECT_EQ(layerPixel(0, 5, kClientY + 5), kGround);
}

TEST_F(CalendarPage, MarkSitsOverTodaysWeekday) {
    struct Case {
        const char* clock;
        int column;
    };
    // The mark goes over the weekday in the header and not over a date. So Sunday 1 August still
    // has its mark in column 6, though the grid of that month starts on the 2nd.
    const Case cases[] = {
        {"2010-08-01T12:00:00", 6},  // Sunday over 日
        {"2010-08-02T12:00:00", 0},  // Monday over 一
        {"2010-08-04T12:00:00", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        open(c.clock);
        // Looks at the seven columns in turn, so a second mark fails as surely as a missing one.
        for (int col = 0; col < 7; ++col) EXPECT_EQ(markOver(col), col == c.column) << "column " << col;
        TearDown();
    }
}

TEST_F(CalendarPage, ShownPageFollowsTheClock) {
    struct Case {
        const char* from;
        const char* to;
        int index;  // a cell that differs between the two grids
        const char* day;
        COLORREF colour;
        int markColumn;
    };
    // January 2011 starts on a Saturday, so the 1st is cell 5 and cell 0 is 27 December. In the
    // third case the month number stays the same and cell 0 turns from 1 to 31, so comparing
    // months without the year would miss it.
    const Case cases[] = {
        {"2010-12-31T23:59:50", "2011-01-01T00:00:10", 5, "1", kRed, 5},      // December into January
        {"2010-12-31T23:59:50", "2011-01-01T00:00:10", 0, "27", kGrey, 5},
        {"2010-02-14T09:00:00", "2011-02-14T09:00:00", 0, "31", kGrey, 0},    // same month, next year
        {"2010-08-02T23:59:50", "2010-08-03T00:00:10", 0, "2", kBlack, 1},    // new day: only the mark moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        open(c.from);
        // The change happens while the page stays open, and a single step must bring both grid and
        // mark up to date.
        setClock(c.to);
        step();
        auto texts = shownTexts();
        Cell cell = cellAt(texts, c.index);
        ASSERT_NE(cell.day, nullptr);
        EXPECT_EQ(cell.day->text, c.day);
        EXPECT_EQ(cell.day->colour, c.colour);
        for (int col = 0; col < 7; ++col) EXPECT_EQ(markOver(col), col == c.markColumn) << "column " << col;
        TearDown();
    }
}

TEST_F(CalendarPage, YearsWithoutLunarDataShowDayNumbersOnly) {
    // One year on each side of the range with lunar data.
    for (const char* clock : {"1901-06-10T09:00:00", "2100-06-10T09:00:00"}) {
        SCOPED_TRACE(clock);
        open(clock, false);  // and without pictures: nothing drawn, nothing lost
        auto texts = shownTexts();
        // Seven header names and one day number per cell: a missing lunar line adds no text at
        // all, not an empty one.
        EXPECT_EQ(texts.size(), 7u + QM_CALENDAR_CELLS);
        for (int i = 0; i < QM_CALENDAR_CELLS; ++i) {
            Cell cell = cellAt(texts, i);
            ASSERT_NE(cell.day, nullptr) << i;
            EXPECT_EQ(cell.lunar, nullptr) << i;
        }
        EXPECT_TRUE(cleared(0, 5, kClientY + 5));
        TearDown();
    }
}

TEST_F(CalendarPage, LeavingRemovesTextsAndPictures) {
    open("2010-08-02T12:00:00");
    // A full page has seven header names and two texts per cell.
    ASSERT_EQ(shownTexts().size(), 7u + 2 * QM_CALENDAR_CELLS);
    ASSERT_TRUE(markOver(0));
    ASSERT_TRUE(registry_->switchTo("BIOS"));
    EXPECT_TRUE(shownTexts().empty());
    // The mark and the ground are on different layers, so both are checked for removal.
    EXPECT_FALSE(markOver(0));
    EXPECT_TRUE(cleared(0, 5, kClientY + 5));
    // Coming back draws one set again, not two.
    ASSERT_TRUE(registry_->switchTo("Calender"));
    EXPECT_EQ(shownTexts().size(), 7u + 2 * QM_CALENDAR_CELLS);
    EXPECT_TRUE(markOver(0));
}
