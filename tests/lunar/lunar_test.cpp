// The calendar's dates: the committed tables against the astronomy, ToLunar against the month
// list the astronomy derives, the festival rules, the month grid and the GBK names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lunar_astro.h"
#include "qm_lunar.h"

namespace {

namespace astro = lunar_astro;

// A day number counts whole days, so subtracting two of them gives a length in days. The month,
// year and weekday checks below all rest on that.
int64_t Jdn(int y, int m, int d) { return astro::GregorianToJdn(y, m, d); }

// Text becomes lower-case hex, two digits a byte, up to the terminating zero. The bytes are read
// as unsigned because GBK bytes lie above 127; as signed values they would be negative and the
// shift would index before kDigits. Byte 0xD0 gives "d0".
std::string Hex(const char* text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        out += kDigits[*p >> 4];
        out += kDigits[*p & 15];
    }
    return out;
}

// Published instants (UT) the astronomy must reproduce to within a minute.
TEST(LunarAstronomy, ReproducesPublishedInstants) {
    struct Case {
        const char* what;
        // Instant on the astronomy's uniform time scale; the loop below takes Delta T off before
        // comparing it with the UT clock time.
        double jde;
        int y, m, d, hour, minute;
    };
    // New moons are counted from the first one of 2000, which is number 0; 118 lunations of about
    // 29.53 days later comes July 2009. The sun's longitudes are in degrees: 0 is the March
    // equinox, 90 the June solstice and 270 the December solstice.
    const Case cases[] = {
        {"new moon 2000-01-06", astro::NewMoonJde(0), 2000, 1, 6, 18, 14},
        {"eclipse new moon 2009-07-22", astro::NewMoonJde(118), 2009, 7, 22, 2, 35},
        {"eclipse new moon 2017-08-21", astro::NewMoonJde(218), 2017, 8, 21, 18, 30},
        {"equinox 2010-03-20", astro::SunLongitudeJde(0, Jdn(2010, 3, 20)), 2010, 3, 20, 17, 32},
        {"solstice 2012-12-21", astro::SunLongitudeJde(270, Jdn(2012, 12, 21)), 2012, 12, 21, 11, 12},
        {"solstice 2020-06-20", astro::SunLongitudeJde(90, Jdn(2020, 6, 20)), 2020, 6, 20, 21, 43},
    };
    for (const Case& c : cases) {
        // A Julian day begins at noon, so half a day comes off to reach midnight before the clock
        // time is added. For 18:14 that is day number - 0.5 + 0.7597, or 0.2597 past noon.
        const double expectUt = static_cast<double>(Jdn(c.y, c.m, c.d)) - 0.5 + (c.hour + c.minute / 60.0) / 24.0;
        // Delta T changes slowly, so the middle of the month is close enough: July 2009 becomes
        // 2009 + 6.5/12 = 2009.54.
        const double decimalYear = c.y + (c.m - 0.5) / 12.0;
        const double gotUt = c.jde - astro::DeltaTSeconds(decimalYear) / 86400.0;
        EXPECT_NEAR(gotUt, expectUt, 60.0 / 86400.0) << c.what;
    }
}

// Rows published with the table's packing, decoded by hand.
TEST(LunarTable, PublishedRows) {
    struct Case {
        int year;
        // Bits 0-4 hold the day of the Spring Festival, bits 5-6 its month, and the bits from 20
        // up the number of the month that the leap month follows, 0 for none. For 0x005D49BA: the
        // low five bits are 26, the next two 1 and the top 5, so 26 January with a leap fifth
        // month.
        uint32_t word;
        int festivalMonth, festivalDay, leapAfter;
    };
    const Case cases[] = {
        {1901, 0x0003A953, 2, 19, 0}, {2009, 0x005D49BA, 1, 26, 5}, {2010, 0x00054ACE, 2, 14, 0},
        {2011, 0x000296C3, 2, 3, 0},  {2012, 0x004556B7, 1, 23, 4},
    };
    for (const Case& c : cases) {
        // The committed table and the word the astronomy packs are both held to the same constant,
        // so an error shared by the two still shows.
        EXPECT_EQ(LunarYearInfo(c.year), c.word) << c.year;
        EXPECT_EQ(astro::LunarYearWord(c.year), c.word) << c.year;
        EXPECT_EQ(static_cast<int>(c.word & 31), c.festivalDay) << c.year;
        EXPECT_EQ(static_cast<int>((c.word >> 5) & 3), c.festivalMonth) << c.year;
        EXPECT_EQ(static_cast<int>(c.word >> 20), c.leapAfter) << c.year;
    }
}

// The published table's Spring Festival (month-day) and leap month (/L) of every lunar year,
// 1901-2099, taken from the widely published almanac data, not from our astronomy.
constexpr const char* kPublishedNewYears =
        "2-19 2-08 1-29/5 2-16 2-04 1-25/4 2-13 2-02 1-22/2 2-10 "  // 1901-1910
        "1-30/6 2-18 2-06 1-26/5 2-14 2-03 1-23/2 2-11 2-01/7 2-20 "  // 1911-1920
        "2-08 1-28/5 2-16 2-05 1-24/4 2-13 2-02 1-23/2 2-10 1-30/6 "  // 1921-1930
        "2-17 2-06 1-26/5 2-14 2-04 1-24/3 2-11 1-31/7 2-19 2-08 "  // 1931-1940
        "1-27/6 2-15 2-05 1-25/4 2-13 2-02 1-22/2 2-10 1-29/7 2-17 "  // 1941-1950
        "2-06 1-27/5 2-14 2-03 1-24/3 2-12 1-31/8 2-18 2-08 1-28/6 "  // 1951-1960
        "2-15 2-05 1-25/4 2-13 2-02 1-21/3 2-09 1-30/7 2-17 2-06 "  // 1961-1970
        "1-27/5 2-15 2-03 1-23/4 2-11 1-31/8 2-18 2-07 1-28/6 2-16 "  // 1971-1980
        "2-05 1-25/4 2-13 2-02/10 2-20 2-09 1-29/6 2-17 2-06 1-27/5 "  // 1981-1990
        "2-15 2-04 1-23/3 2-10 1-31/8 2-19 2-07 1-28/5 2-16 2-05 "  // 1991-2000
        "1-24/4 2-12 2-01 1-22/2 2-09 1-29/7 2-18 2-07 1-26/5 2-14 "  // 2001-2010
        "2-03 1-23/4 2-10 1-31/9 2-19 2-08 1-28/6 2-16 2-05 1-25/4 "  // 2011-2020
        "2-12 2-01 1-22/2 2-10 1-29/6 2-17 2-06 1-26/5 2-13 2-03 "  // 2021-2030
        "1-23/3 2-11 1-31/11 2-19 2-08 1-28/6 2-15 2-04 1-24/5 2-12 "  // 2031-2040
        "2-01 1-22/2 2-10 1-30/7 2-17 2-06 1-26/5 2-14 2-02 1-23/3 "  // 2041-2050
        "2-11 2-01/8 2-19 2-08 1-28/6 2-15 2-04 1-24/4 2-12 2-02 "  // 2051-2060
        "1-21/3 2-09 1-29/7 2-17 2-05 1-26/5 2-14 2-03 1-23/4 2-11 "  // 2061-2070
        "1-31/8 2-19 2-07 1-27/6 2-15 2-05 1-24/4 2-12 2-02 1-22/3 "  // 2071-2080
        "2-09 1-29/7 2-17 2-06 1-26/5 2-14 2-03 1-24/4 2-10 1-30/8 "  // 2081-2090
        "2-18 2-07 1-27/6 2-15 2-05 1-25/4 2-12 2-01 1-21/2";  // 2091-2099

// Months the published table starts a day away from the UTC+8 astronomy.
struct PublishedStart {
    // Year, month and day, in the order Jdn takes them. This date is the key by which the month is
    // found in the computed list.
    int computed[3];   // first day by the astronomy
    int published[3];  // first day in the published table
    int lunarYear, number;
};
// The first three months start a day earlier than computed and the last a day later. Moving a
// start also changes the length of the month before it, so each row touches two months.
constexpr PublishedStart kPublishedStarts[] = {
    {{1914, 11, 18}, {1914, 11, 17}, 1914, 10},
    {{1916, 2, 4}, {1916, 2, 3}, 1916, 1},
    {{1920, 11, 11}, {1920, 11, 10}, 1920, 10},
    {{2057, 9, 28}, {2057, 9, 29}, 2057, 9},
};

TEST(LunarTable, EveryYearHasThePublishedNewYearAndLeapMonth) {
    std::istringstream in(kPublishedNewYears);
    std::string token;
    // The list carries no years: its order alone ties an entry to its year. One entry too many or
    // too few shifts all that follow, and the count check after the loop catches it as well.
    int year = 1901;
    while (in >> token) {
        int month = 0, day = 0, leap = 0;
        // "2-19" fills two fields and leaves leap at 0, while "1-29/5" fills three. Fewer than two
        // means a malformed entry.
        ASSERT_GE(std::sscanf(token.c_str(), "%d-%d/%d", &month, &day, &leap), 2) << token;
        const uint32_t word = LunarYearInfo(year);
        EXPECT_EQ(static_cast<int>((word >> 5) & 3), month) << year;
        EXPECT_EQ(static_cast<int>(word & 31), day) << year;
        EXPECT_EQ(static_cast<int>(word >> 20), leap) << year;
        // ToLunar has no data for Gregorian dates before 1902, so the festival of 1901 is checked
        // through its table word alone.
        if (year >= 1902) {
            QM_LunarDate l{};
            ASSERT_TRUE(ToLunar(year, month, day, &l)) << year;
            EXPECT_EQ(l.lunarYear, year);
            // Month and day are folded into one number: 101 is the first day of the first month.
            EXPECT_EQ(l.lunarMonth * 100 + l.lunarDay, 101) << year;
            EXPECT_EQ(l.festival, 0) << year;
        }
        ++year;
    }
    // 199 entries starting at 1901 leave the counter one past 2099.
    EXPECT_EQ(year, 2100);
    // A year outside the table gives a zero word. No real year has that, since its festival day
    // would be 0.
    EXPECT_EQ(LunarYearInfo(2100), 0u);
    EXPECT_EQ(LunarYearInfo(1900), 0u);
    EXPECT_EQ(LunarYearInfo(2101), 0u);
}

// The table is the astronomy's but for the years the published starts reach into (1916's
// Spring Festival also ends 1915's last month).
TEST(LunarTable, DiffersFromTheAstronomyOnlyWherePublishedMonthsMoved) {
    // A shift inside a year alters that year's word alone, as with the tenth months of 1914 and
    // 1920. A shifted first month alters two words, hence both 1915 and 1916.
    const std::set<int> moved = {1914, 1915, 1916, 1920, 2057};
    for (int year = 1901; year <= 2099; ++year) {
        // Expecting a difference here matters as much as expecting equality below: a table
        // regenerated from the astronomy alone would lose the published starts and fail on these
        // years.
        if (moved.count(year))
            EXPECT_NE(LunarYearInfo(year), astro::LunarYearWord(year)) << year;
        else
            EXPECT_EQ(LunarYearInfo(year), astro::LunarYearWord(year)) << year;
    }
}

// Almanac facts: first day of the lunar year and its leap month.
TEST(LunarTable, KnownSpringFestivalsAndLeapMonths) {
    struct Case {
        int year, month, day, leapAfter;
    };
    const Case cases[] = {
        {1949, 1, 29, 7}, {1984, 2, 2, 10}, {2000, 2, 5, 0}, {2020, 1, 25, 4},
        {2023, 1, 22, 2}, {2024, 2, 10, 0}, {2033, 1, 31, 11}, {2099, 1, 21, 2},
    };
    for (const Case& c : cases) {
        QM_LunarDate l{};
        // The festival's Gregorian date must convert to day 1 of month 1 of the lunar year with
        // the same number, and carry festival code 0.
        ASSERT_TRUE(ToLunar(c.year, c.month, c.day, &l)) << c.year;
        EXPECT_EQ(l.lunarYear, c.year);
        EXPECT_EQ(l.lunarMonth, 1);
        EXPECT_EQ(l.lunarDay, 1);
        EXPECT_EQ(l.festival, 0);
        EXPECT_EQ(static_cast<int>(LunarYearInfo(c.year) >> 20), c.leapAfter) << c.year;
    }
}

// Every day 1902-2099 against the months the astronomy lays out (start day, number, leap),
// with the published table's four starts.
TEST(LunarToLunar, EveryDayMatchesAstronomicalMonths) {
    // One list over all the years, in order of start day. A month's end is not stored; it is the
    // day before the next start.
    std::vector<astro::LunarMonth> months;
    for (int y = 1902; y <= 2100; ++y) {
        const std::vector<astro::LunarMonth> solarYear = astro::MonthsOfSolarYear(y);
        months.insert(months.end(), solarYear.begin(), solarYear.end());
    }
    for (const PublishedStart& p : kPublishedStarts) {
        const int64_t from = Jdn(p.computed[0], p.computed[1], p.computed[2]);
        // Looking the month up by its computed start proves that the astronomy still disagrees
        // with the published date. The two asserts stop the test before a wrong or absent month is
        // changed.
        auto at = std::find_if(months.begin(), months.end(), [&](const auto& m) { return m.startJdn == from; });
        ASSERT_NE(at, months.end()) << p.computed[0];
        ASSERT_EQ(at->number, p.number);
        at->startJdn = Jdn(p.published[0], p.published[1], p.published[2]);
    }
    const int64_t first = Jdn(1902, 1, 1), last = Jdn(2099, 12, 31);
    // The first day tested must lie inside the list, or no month could be found for it.
    ASSERT_LE(months.front().startJdn, first);
    std::size_t at = 0;
    // The walk begins in the last months of lunar 1901, before the festival of 1902.
    int lunarYear = 1901;
    int mismatches = 0;
    for (int64_t jdn = months.front().startJdn; jdn <= last; ++jdn) {
        // Moves on to the last month that starts on or before this day. The bound on the index
        // keeps the final month current when no later one exists.
        while (at + 1 < months.size() && months[at + 1].startJdn <= jdn) {
            ++at;
            // A leap month repeats the number of the month before it, so a leap first month must
            // not open a new lunar year.
            if (months[at].number == 1 && !months[at].leap) {
                int y, m, d;
                // The first month starts in January or February, so the Gregorian year of its
                // first day is also the number of the lunar year.
                astro::JdnToGregorian(months[at].startJdn, &y, &m, &d);
                lunarYear = y;
            }
        }
        // Days of late 1901 only bring the month and year up to date; ToLunar would refuse them.
        if (jdn < first) continue;
        int y, m, d;
        astro::JdnToGregorian(jdn, &y, &m, &d);
        QM_LunarDate l{};
        ASSERT_TRUE(ToLunar(y, m, d, &l)) << y << "-" << m << "-" << d;
        // The lunar day is the distance from the month's first day plus one, so the first day
        // itself gives 1.
        const bool same = l.lunarYear == lunarYear && l.lunarMonth == months[at].number &&
                          l.lunarDay == static_cast<int>(jdn - months[at].startJdn) + 1 &&
                          l.leap == (months[at].leap ? 1 : 0);
        // One wrong month start would fail for weeks of days. The first five mismatches are
        // described, and all of them are counted for the final check.
        if (!same && ++mismatches <= 5) {
            ADD_FAILURE() << y << "-" << m << "-" << d << ": got " << l.lunarYear << "/" << l.lunarMonth << "/"
                          << l.lunarDay << (l.leap ? " leap" : "") << ", expected month " << months[at].number
                          << (months[at].leap ? " leap" : "");
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(LunarToLunar, EdgeDates) {
    struct Case {
        int y, m, d;
        // In order: lunar year, month, day, leap flag, solar term, festival. In the last two -1
        // means none, because 0 is a real index in both.
        QM_LunarDate expect;
    };
    // Many rows come in pairs on either side of a boundary, such as 22 and 23 June 2009: day 30 of
    // the fifth month, then day 1 of its leap twin with the same month number and only the flag to
    // tell them apart.
    const Case cases[] = {
        {2010, 2, 14, {2010, 1, 1, 0, -1, 0}},    // Spring Festival
        {2010, 2, 13, {2009, 12, 30, 0, -1, -1}}, // its eve, in the lunar year before
        {2009, 6, 22, {2009, 5, 30, 0, -1, -1}},  // last day of the fifth month
        {2009, 6, 23, {2009, 5, 1, 1, -1, -1}},   // first day of the leap fifth month
        {2009, 6, 24, {2009, 5, 2, 1, -1, -1}},
        {2009, 7, 22, {2009, 6, 1, 0, -1, -1}},   // the month after the leap month
        {2009, 5, 28, {2009, 5, 5, 0, -1, 6}},    // dragon boat day
        {2009, 6, 27, {2009, 5, 5, 1, -1, -1}},   // ... but not its leap-month twin
        {1995, 9, 9, {1995, 8, 15, 0, -1, 15}},   // mid-autumn
        {1995, 10, 9, {1995, 8, 15, 1, 18, -1}},  // the leap eighth month's 15th is only 寒露
        {2006, 8, 24, {2006, 7, 1, 1, -1, -1}},   // leap seventh month
        {2006, 8, 30, {2006, 7, 7, 1, -1, -1}},   // no second 女儿
        {1914, 11, 17, {1914, 10, 1, 0, -1, -1}}, // the published starts
        {1914, 11, 16, {1914, 9, 29, 0, -1, -1}},
        {1916, 2, 3, {1916, 1, 1, 0, -1, 0}},
        {1916, 2, 2, {1915, 12, 29, 0, -1, -1}},
        {1920, 11, 10, {1920, 10, 1, 0, -1, -1}},
        {2057, 9, 29, {2057, 9, 1, 0, -1, -1}},
        {2057, 9, 28, {2057, 8, 30, 0, -1, -1}},
        {2010, 12, 22, {2010, 11, 17, 0, 23, 13}}, // winter solstice
        {2010, 4, 5, {2010, 2, 21, 0, 6, 3}},     // Qingming
        {2012, 1, 23, {2012, 1, 1, 0, -1, 0}},
        {2012, 1, 22, {2011, 12, 29, 0, -1, -1}}, // a 29-day last month
        {2033, 12, 21, {2033, 11, 30, 0, 23, 13}}, // solstice on the last day of month 11
        {2033, 12, 22, {2033, 11, 1, 1, -1, -1}},   // the leap eleventh month follows
        {1902, 1, 1, {1901, 11, 22, 0, -1, -1}},  // before the first table year's festival
        {2013, 1, 1, {2012, 11, 20, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        QM_LunarDate l{};
        ASSERT_TRUE(ToLunar(c.y, c.m, c.d, &l)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.lunarYear, c.expect.lunarYear) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.lunarMonth, c.expect.lunarMonth) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.lunarDay, c.expect.lunarDay) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.leap, c.expect.leap) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.solarTerm, c.expect.solarTerm) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.festival, c.expect.festival) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(LunarToLunar, RejectsDatesWithoutData) {
    struct Case {
        int y, m, d;
    };
    // The first three fall outside 1902-2099; the others are days or months that do not exist,
    // apart from the last, whose year is negative.
    const Case cases[] = {{1901, 12, 31}, {2100, 1, 1}, {0, 1, 1},    {2010, 2, 29}, {2010, 4, 31},
                          {2010, 13, 1},  {2010, 0, 5}, {2010, 5, 0}, {2010, 5, 32}, {-5, 3, 3}};
    for (const Case& c : cases) {
        // Every field starts at 7, a value that shows whether a refused call wrote to the output.
        QM_LunarDate l{7, 7, 7, 7, 7, 7};
        EXPECT_FALSE(ToLunar(c.y, c.m, c.d, &l)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.lunarDay, 7) << "output touched";
    }
    QM_LunarDate l{};
    // 29 February is accepted in a leap year, so the refusal of 29 February 2010 above depends on
    // the year and not on the day number alone.
    EXPECT_TRUE(ToLunar(2012, 2, 29, &l));
}

// Every year but the two the game keeps from its own almanac.
TEST(LunarSolarTerms, EveryYearMatchesAstronomy) {
    // Counts the terms on which the two almanac years part from the astronomy; each unequal
    // comparison adds 1.
    int differing = 0;
    for (int year = 1902; year <= 2099; ++year) {
        for (int term = 0; term < 24; ++term) {
            if (year == 2010 || year == 2012) {
                differing += LunarSolarTermDay(year, term) != astro::SolarTermDay(year, term);
                continue;
            }
            ASSERT_EQ(LunarSolarTermDay(year, term), astro::SolarTermDay(year, term))
                << "term " << term << " of " << year;
        }
    }
    // An exact count fails both ways: fewer if an almanac row were replaced by computed days, more
    // if one of its days were changed.
    EXPECT_EQ(differing, 5);  // 2010-03-05, 2010-08-08, 2012-01-20, 2012-05-21, 2012-12-06
}

// The game's own almanac rows, January to December, two terms a month.
TEST(LunarSolarTerms, AlmanacYears) {
    struct Case {
        int year;
        // Indexed by term, so entries 0 and 1 are January's two days and 22 and 23 December's.
        int days[24];
    };
    const Case cases[] = {
        {2010, {5, 20, 4, 19, 5, 21, 5, 20, 5, 21, 6, 21, 7, 23, 8, 23, 8, 23, 8, 23, 7, 22, 7, 22}},
        {2012, {6, 20, 4, 19, 5, 20, 4, 20, 5, 21, 5, 21, 7, 22, 7, 23, 7, 22, 8, 23, 7, 22, 6, 21}},
    };
    for (const Case& c : cases) {
        for (int term = 0; term < 24; ++term) {
            // Two terms fall in each month: term 11 gives 11 / 2 + 1 = 6, and its day in 2010 is
            // 21, hence 21 June.
            const int month = term / 2 + 1;
            EXPECT_EQ(LunarSolarTermDay(c.year, term), c.days[term]) << "term " << term << " of " << c.year;
            // The lookup by date must undo the lookup by term.
            EXPECT_EQ(LunarSolarTermOf(c.year, month, c.days[term]), term) << "term " << term << " of " << c.year;
        }
    }
}

TEST(LunarSolarTerms, Lookups) {
    struct Case {
        int y, m, d, term;
    };
    // -1 answers an ordinary day, a year without data and a month that does not exist alike. 22
    // December 1901 therefore gives none, although the same date in 2010 is term 23.
    const Case cases[] = {
        {2010, 12, 22, 23}, {2010, 12, 21, -1}, {2010, 6, 21, 11}, {2010, 1, 5, 0},
        {2099, 12, 21, 23}, {1901, 12, 22, -1}, {2100, 1, 5, -1},  {2010, 13, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LunarSolarTermOf(c.y, c.m, c.d), c.term) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(LunarSolarTermDay(2010, -1), -1);
    EXPECT_EQ(LunarSolarTermDay(2010, 24), -1);
    EXPECT_EQ(LunarSolarTermDay(1901, 0), -1);
    EXPECT_EQ(LunarSolarTermDay(2100, 0), -1);
}

// Rules in order: where two could match, the earlier one wins.
TEST(LunarFestivals, RulesAndTheirOrder) {
    struct Case {
        // Lunar month and day, then Gregorian month and day, then the solar term or -1, and last
        // the festival code expected.
        int m, n, M, D, t, code;
    };
    // Several rows satisfy two rules at once. Lunar 5/5 on 1 June gives 5 and not 6, while a day
    // later it gives 6. Lunar 3/20 on 1 May gives 3 when the day is also term 6, and 4 otherwise.
    // Lunar 8/15 on term 11 stays 15, but 5/9 on that term gives 17.
    const Case cases[] = {
        {1, 1, 3, 8, -1, 0},   {1, 15, 2, 28, -1, 1}, {4, 3, 3, 8, -1, 2},   {3, 1, 4, 5, 6, 3},
        {3, 20, 5, 1, 6, 3},   {3, 20, 5, 1, -1, 4},  {5, 5, 6, 1, -1, 5},   {5, 5, 6, 2, -1, 6},
        {7, 7, 5, 1, -1, 4},   {7, 7, 8, 16, -1, 7},  {9, 9, 10, 9, -1, 11}, {12, 8, 1, 20, 1, 12},
        {11, 6, 12, 22, 23, 13}, {2, 2, 12, 22, 23, 13}, {2, 2, 3, 1, -1, 14}, {2, 15, 3, 1, -1, 16},
        {8, 15, 9, 22, -1, 15}, {8, 15, 6, 21, 11, 15}, {5, 9, 6, 21, 11, 17}, {5, 9, 6, 22, 12, -1},
        {1, 2, 1, 1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LunarFestivalCode(c.m, c.n, c.M, c.D, c.t), c.code)
            << c.m << "/" << c.n << " " << c.M << "-" << c.D << " t" << c.t;
    }
}

// In a leap month the lunar rules never match; the Gregorian and solar-term ones still do.
TEST(LunarFestivals, LeapMonthsHaveNoLunarFestivals) {
    struct Case {
        int m, n, M, D, t, code;
    };
    // The first nine rows carry lunar dates that match a festival in an ordinary month and must
    // give none here. The last three keep their code because 1 June, term 23 and 1 May do not
    // depend on the lunar month.
    const Case cases[] = {
        {1, 1, 2, 10, -1, -1},  {1, 15, 2, 24, -1, -1}, {5, 5, 6, 27, -1, -1}, {7, 7, 8, 30, -1, -1},
        {9, 9, 11, 1, -1, -1},  {12, 8, 1, 30, -1, -1}, {2, 2, 3, 22, -1, -1}, {2, 15, 4, 4, -1, -1},
        {8, 15, 10, 9, 18, -1}, {5, 1, 6, 1, -1, 5},    {11, 1, 12, 22, 23, 13}, {4, 4, 5, 1, -1, 4},
    };
    for (const Case& c : cases) {
        // The final 1 marks the month as leap; the test above leaves the argument out and gets the
        // lunar rules.
        EXPECT_EQ(LunarFestivalCode(c.m, c.n, c.M, c.D, c.t, 1), c.code)
            << "leap " << c.m << "/" << c.n << " " << c.M << "-" << c.D << " t" << c.t;
    }
}

// Day of year, weekday and month lengths against day numbers, 1901-2100.
TEST(LunarGregorian, AgreesWithDayNumbers) {
    // 2100 is included because it divides by 4 and still has 365 days, which a plain
    // divide-by-four rule would get wrong.
    for (int y = 1901; y <= 2100; ++y) {
        const int64_t newYear = Jdn(y, 1, 1);
        EXPECT_EQ(GregorianIsLeapYear(y), Jdn(y + 1, 1, 1) - newYear == 366) << y;
        for (int m = 1; m <= 12; ++m) {
            // December is measured up to 1 January of the next year, since there is no month 13 to
            // ask for.
            const int64_t next = m == 12 ? Jdn(y + 1, 1, 1) : Jdn(y, m + 1, 1);
            ASSERT_EQ(GregorianDaysInMonth(y, m), next - Jdn(y, m, 1)) << y << "-" << m;
            for (int d = 1; d <= GregorianDaysInMonth(y, m); ++d) {
                const int64_t jdn = Jdn(y, m, d);
                ASSERT_EQ(GregorianDayOfYear(y, m, d), jdn - newYear + 1) << y << "-" << m << "-" << d;
                // Weekdays run from 0 for Sunday to 6 for Saturday. 1 January 2000 has day number
                // 2451545, and 2451546 % 7 = 6, a Saturday.
                ASSERT_EQ(GregorianWeekday(y, m, d), (jdn + 1) % 7) << y << "-" << m << "-" << d;
            }
        }
    }
    // A month outside 1-12 has no days, so a loop up to its length does nothing.
    EXPECT_EQ(GregorianDaysInMonth(2010, 0), 0);
    EXPECT_EQ(GregorianDaysInMonth(2010, 13), 0);
}

// The placement of every month 1902-2099: consecutive days from the right first cell, colour
// classes by column and month, lunar fields as ToLunar gives them.
TEST(LunarFillMonth, EveryMonthIsLaidOutConsistently) {
    for (int y = 1902; y <= 2099; ++y) {
        for (int m = 1; m <= 12; ++m) {
            QM_CalendarCell cells[QM_CALENDAR_CELLS];
            FillMonth(y, m, cells);
            const int64_t firstOfMonth = Jdn(y, m, 1);
            const int s = static_cast<int>((firstOfMonth + 1) % 7);
            // Columns run Monday to Sunday, so the grid steps back s - 1 days to a Monday: January
            // 2013 opens on a Tuesday (s = 2) and cell 0 is 31 December. When the 1st is a Sunday
            // the grid starts on the 2nd instead, as in August 2010.
            const int64_t firstCell = s == 0 ? firstOfMonth + 1 : firstOfMonth - (s - 1);
            for (int i = 0; i < QM_CALENDAR_CELLS; ++i) {
                const QM_CalendarCell& c = cells[i];
                int cy, cm, cd;
                astro::JdnToGregorian(firstCell + i, &cy, &cm, &cd);
                ASSERT_EQ(c.year, cy) << y << "-" << m << " cell " << i;
                ASSERT_EQ(c.month, cm) << y << "-" << m << " cell " << i;
                ASSERT_EQ(c.day, cd) << y << "-" << m << " cell " << i;
                QM_LunarDate l{};
                // Cells of neighbouring months can fall outside the lunar data even when the month
                // itself is inside: January 1902 shows the end of December 1901.
                const bool has = ToLunar(cy, cm, cd, &l);
                // Belonging to another month outranks the column, so a neighbouring month's
                // Saturday is not a weekend cell. Columns 0-4 are Monday to Friday.
                int expectClass = cm != m ? QM_CELL_OTHER_MONTH : i % 7 < 5 ? QM_CELL_WEEKDAY : QM_CELL_WEEKEND;
                // A festival outranks everything, including a day of another month.
                if (has && l.festival >= 0) expectClass = QM_CELL_FESTIVAL;
                ASSERT_EQ(c.colourClass, expectClass) << y << "-" << m << " cell " << i;
                // Without lunar data the three lunar numbers are 0, which no real date has, while
                // term and festival are -1 because 0 names a real one.
                ASSERT_EQ(c.lunarDay, has ? l.lunarDay : 0) << y << "-" << m << " cell " << i;
                ASSERT_EQ(c.lunarMonth, has ? l.lunarMonth : 0);
                ASSERT_EQ(c.lunarYear, has ? l.lunarYear : 0);
                ASSERT_EQ(c.solarTerm, has ? l.solarTerm : -1);
                ASSERT_EQ(c.festival, has ? l.festival : -1);
            }
        }
    }
}

TEST(LunarFillMonth, NamedCells) {
    struct Case {
        const char* what;
        // Index into the grid, counted from its first Monday. December 2010 opens on a Wednesday,
        // two cells in, so the 22nd sits at 21 + 2 = 23.
        int year, month, cell;
        QM_CalendarCell expect;  // day, year, month, lunar day, month, year, term, festival, class, leap
    };
    // The last three rows cross the ends of the lunar data inside one grid: December 1901 starts
    // at the 2nd without it, and cell 34, 5 January 1902, has it again. December 2099 goes the
    // other way.
    const Case cases[] = {
        {"Spring Festival 2010 in green", 2010, 2, 13, {14, 2010, 2, 1, 1, 2010, -1, 0, QM_CELL_FESTIVAL, 0}},
        {"its eve, a Saturday", 2010, 2, 12, {13, 2010, 2, 30, 12, 2009, -1, -1, QM_CELL_WEEKEND, 0}},
        {"first of leap fifth month", 2009, 6, 22, {23, 2009, 6, 1, 5, 2009, -1, -1, QM_CELL_WEEKDAY, 1}},
        {"leap twin of dragon boat day", 2009, 6, 26, {27, 2009, 6, 5, 5, 2009, -1, -1, QM_CELL_WEEKEND, 1}},
        {"second of leap fifth month", 2009, 6, 23, {24, 2009, 6, 2, 5, 2009, -1, -1, QM_CELL_WEEKDAY, 1}},
        {"winter solstice 2010", 2010, 12, 23, {22, 2010, 12, 17, 11, 2010, 23, 13, QM_CELL_FESTIVAL, 0}},
        {"last of December 2010", 2010, 12, 32, {31, 2010, 12, 26, 11, 2010, -1, -1, QM_CELL_WEEKDAY, 0}},
        {"January after December", 2010, 12, 33, {1, 2011, 1, 27, 11, 2010, -1, -1, QM_CELL_OTHER_MONTH, 0}},
        {"August 2010 begins on Monday the 2nd", 2010, 8, 0, {2, 2010, 8, 22, 6, 2010, -1, -1, QM_CELL_WEEKDAY, 0}},
        {"August 2010 spills into September", 2010, 8, 30, {1, 2010, 9, 23, 7, 2010, -1, -1, QM_CELL_OTHER_MONTH, 0}},
        {"2013 opens on a Tuesday", 2013, 1, 1, {1, 2013, 1, 20, 11, 2012, -1, -1, QM_CELL_WEEKDAY, 0}},
        {"after the last day of 2012", 2013, 1, 0, {31, 2012, 12, 19, 11, 2012, -1, -1, QM_CELL_OTHER_MONTH, 0}},
        {"December 1901 has no lunar data", 1901, 12, 0, {2, 1901, 12, 0, 0, 0, -1, -1, QM_CELL_WEEKDAY, 0}},
        {"January 1902 has", 1901, 12, 34, {5, 1902, 1, 26, 11, 1901, -1, -1, QM_CELL_OTHER_MONTH, 0}},
        {"January 2100 has not", 2099, 12, 34, {3, 2100, 1, 0, 0, 0, -1, -1, QM_CELL_OTHER_MONTH, 0}},
    };
    for (const Case& c : cases) {
        QM_CalendarCell cells[QM_CALENDAR_CELLS];
        FillMonth(c.year, c.month, cells);
        const QM_CalendarCell& got = cells[c.cell];
        EXPECT_EQ(got.day, c.expect.day) << c.what;
        EXPECT_EQ(got.year, c.expect.year) << c.what;
        EXPECT_EQ(got.month, c.expect.month) << c.what;
        EXPECT_EQ(got.lunarDay, c.expect.lunarDay) << c.what;
        EXPECT_EQ(got.lunarMonth, c.expect.lunarMonth) << c.what;
        EXPECT_EQ(got.lunarYear, c.expect.lunarYear) << c.what;
        EXPECT_EQ(got.solarTerm, c.expect.solarTerm) << c.what;
        EXPECT_EQ(got.festival, c.expect.festival) << c.what;
        EXPECT_EQ(got.colourClass, c.expect.colourClass) << c.what;
        // The sweep above does not compare this flag. It is what separates 27 June 2009 from
        // dragon boat day, which has the same lunar month and day.
        EXPECT_EQ(got.leap, c.expect.leap) << c.what;
    }
}

TEST(LunarFillMonth, InvalidMonthGivesEmptyCells) {
    // Months just outside 1-12, then years 0 and 10000 with valid months.
    const int bad[][2] = {{2010, 0}, {2010, 13}, {0, 5}, {10000, 1}};
    for (const auto& b : bad) {
        QM_CalendarCell cells[QM_CALENDAR_CELLS];
        // Filling the cells with a non-zero byte first means a field that FillMonth left unwritten
        // would fail the checks.
        std::memset(cells, 0x5a, sizeof cells);
        FillMonth(b[0], b[1], cells);
        for (const QM_CalendarCell& c : cells) {
            EXPECT_EQ(c.day, 0) << b[0] << "-" << b[1];
            EXPECT_EQ(c.lunarDay, 0);
            EXPECT_EQ(c.solarTerm, -1);
            EXPECT_EQ(c.festival, -1);
            EXPECT_EQ(c.colourClass, QM_CELL_OTHER_MONTH);
        }
    }
}

// Names are GBK bytes, the game's spellings included; indexes without a name give null.
TEST(LunarNames, GbkTextsAndRanges) {
    struct Case {
        // The name tables share one signature, so a single loop can check them all through a
        // pointer.
        const char* (*table)(int);
        int index;
        // The expected text is given as hex, so the check does not depend on how this source file
        // is encoded. Each character takes two bytes, four digits: "d0a1" and "baae" for term 0.
        const char* gbkHex;
    };
    const Case cases[] = {
        {SolarTermName, 0, "d0a1baae"},      // 小寒
        {SolarTermName, 23, "b6acd6c1"},     // 冬至
        {LunarMonthName, 1, "d5fdd4c2"},     // 正月
        {LunarMonthName, 12, "c0b0d4c2"},    // 腊月
        {LunarDayName, 1, "b3f5d2bb"},       // 初一
        {LunarDayName, 20, "b6fecaae"},      // 二十
        {LunarDayName, 21, "d8a5d2bb"},      // 廿一
        {LunarDayName, 30, "c8fdcaae"},      // 三十
        {LunarLeapMonthName, 1, "c8f2d5fdd4c2"},  // 闰正月
        {LunarLeapMonthName, 5, "c8f2cee5d4c2"},  // 闰五月
        {LunarLeapMonthName, 12, "c8f2c0b0d4c2"}, // 闰腊月
        {CalendarHeaderName, 0, "d2bb"},     // 一
        {CalendarHeaderName, 6, "c8d5"},     // 日
        {FestivalName, 0, "b4babdda"},       // 春节
        {FestivalName, 17, "cfc4d6c1"},      // 夏至
    };
    for (const Case& c : cases) {
        const char* name = c.table(c.index);
        ASSERT_NE(name, nullptr) << c.index;
        EXPECT_EQ(Hex(name), c.gbkHex) << c.index;
    }
    struct Range {
        const char* (*table)(int);
        int first, last;
    };
    // First and last valid index, both included. Terms, headers and festivals count from 0; months
    // and days count from 1 as in the calendar.
    const Range ranges[] = {{SolarTermName, 0, 23},      {LunarMonthName, 1, 12}, {LunarLeapMonthName, 1, 12},
                            {LunarDayName, 1, 30},
                            {CalendarHeaderName, 0, 6}, {FestivalName, 0, 17}};
    for (const Range& r : ranges) {
        // One step outside either end must give null and not a neighbouring table's text.
        EXPECT_EQ(r.table(r.first - 1), nullptr);
        EXPECT_EQ(r.table(r.last + 1), nullptr);
        for (int i = r.first; i <= r.last; ++i) {
            // Festival codes 8 to 10 lie inside the range but have no name, so callers must allow
            // for null even for an index in range.
            const bool unnamed = r.table == FestivalName && i >= 8 && i <= 10;
            EXPECT_EQ(r.table(i) == nullptr, unnamed) << i;
        }
    }
}

}  // namespace
