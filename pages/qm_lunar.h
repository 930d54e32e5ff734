// Gregorian and Chinese lunar dates for the calendar page: the lunar year table, solar terms,
// festivals, the GBK name tables and the 35 cells of a month grid.
#pragma once

#include <cstdint>

// Years with lunar data (and solar terms).
constexpr int QM_LUNAR_FIRST_YEAR = 1902;
constexpr int QM_LUNAR_LAST_YEAR = 2099;

constexpr int QM_CALENDAR_CELLS = 35;

// Colour classes of a calendar cell.
constexpr int32_t QM_CELL_OTHER_MONTH = 0;
constexpr int32_t QM_CELL_WEEKDAY = 1;
constexpr int32_t QM_CELL_WEEKEND = 2;
constexpr int32_t QM_CELL_FESTIVAL = 3;

struct QM_LunarDate {
    int32_t lunarYear;   // Gregorian year in which this lunar year began
    int32_t lunarMonth;  // 1..12, the number also for a leap month
    int32_t lunarDay;    // 1..30
    int32_t leap;        // 1 in a leap month
    int32_t solarTerm;   // 0..23, -1 none
    int32_t festival;    // festival code, -1 none
};

// One cell of the month grid. A cell without lunar data has lunar fields 0 and term and
// festival -1.
struct QM_CalendarCell {
    int32_t day;
    int32_t year;
    int32_t month;
    int32_t lunarDay;
    int32_t lunarMonth;
    int32_t lunarYear;
    int32_t solarTerm;
    int32_t festival;
    int32_t colourClass;
    int32_t leap;  // 1 in a leap month
};

// Lunar date, solar term and festival of a Gregorian date; false (and `out` untouched) outside
// 1902-2099 or for a date that does not exist.
bool ToLunar(int year, int month, int day, QM_LunarDate* out);

// The grid of five weeks, Monday first, for Gregorian month `month` of `year`. The first of the
// month sits in the column of its weekday, except that a month beginning on a Sunday starts with
// Monday the 2nd; days past the 35th cell are not shown. A month outside 1..12 or a year
// outside 1..9999 gives cells of day 0 without lunar data.
void FillMonth(int year, int month, QM_CalendarCell cells[QM_CALENDAR_CELLS]);

// Raw table word of the lunar year that begins in `year` (1901-2100), 0 outside.
uint32_t LunarYearInfo(int year);

// Day of the Gregorian month of solar term `term` (0..23) in `year`; term 2(M-1) and
// 2(M-1)+1 fall in month M. -1 outside 1902-2099 or for a term out of range.
int LunarSolarTermDay(int year, int term);

// Solar term falling on a date, -1 none (and for dates outside 1902-2099).
int LunarSolarTermOf(int year, int month, int day);

// Festival code from the lunar month and day, the Gregorian month and day and the solar term
// (-1 none); -1 when no festival applies. Lunar festivals fall only in the ordinary month of
// their number, never in the leap month after it.
int LunarFestivalCode(int lunarMonth, int lunarDay, int month, int day, int solarTerm, int leap = 0);

// Gregorian helpers (proleptic, years 1..9999).
bool GregorianIsLeapYear(int year);
int GregorianDaysInMonth(int year, int month);          // 0 for a month outside 1..12
int GregorianDayOfYear(int year, int month, int day);    // 1 on 1 January
int GregorianWeekday(int year, int month, int day);      // Sunday 0 .. Saturday 6

// GBK names; null for an index without a name.
const char* SolarTermName(int term);        // 0..23
const char* LunarMonthName(int month);      // 1..12
const char* LunarLeapMonthName(int month);  // 1..12, "闰" and the month's name
const char* LunarDayName(int day);          // 1..30
const char* CalendarHeaderName(int column); // 0..6, Monday first
const char* FestivalName(int code);         // 0..17 (8, 9 and 10 have none)
