// Chinese calendar from first principles: new moons, the sun's apparent longitude and the
// month rules, in China Standard Time. Slow but exact to well under a minute; it produces the
// tables the game ships and lets the tests check them.
#pragma once

#include <cstdint>
#include <vector>

namespace lunar_astro {

// Julian day number of a Gregorian date, and back.
int64_t GregorianToJdn(int year, int month, int day);
void JdnToGregorian(int64_t jdn, int* year, int* month, int* day);

// TT - UT in seconds for a decimal year (polynomial model, 1860-2150).
double DeltaTSeconds(double decimalYear);

// Apparent geocentric longitude of the sun in degrees [0, 360), at a Julian Ephemeris Day.
double SunApparentLongitude(double jde);

// Julian Ephemeris Day of the new moon of lunation k (k = 0 is the one of 6 January 2000).
double NewMoonJde(int k);

// Julian Ephemeris Day at which the sun's apparent longitude reaches `degrees`, searched
// from `jdeGuess` (which must lie within a few weeks of the answer).
double SunLongitudeJde(double degrees, double jdeGuess);

// An instant as the civil day it falls on in China Standard Time (UTC+8).
struct CstDay {
    int64_t jdn;             // day of the instant
    double secondsToMidnight; // distance to the nearest midnight, for spotting close calls
};
CstDay JdeToCstDay(double jde);

// Day of the Gregorian month (CST) of solar term `term` (0..23) in `year`: the day on which the
// sun reaches 285 + 15 * term degrees; terms 2(M-1) and 2(M-1)+1 fall in month M.
int SolarTermDay(int year, int term, double* secondsToMidnight = nullptr);

// One lunar month: first day, number 1..12, leap flag.
struct LunarMonth {
    int64_t startJdn;
    int number;
    bool leap;
};

// The months of the solar year that ends with the winter solstice of `year`: from the month
// holding the solstice of year - 1 up to, not including, the month holding that of `year`.
std::vector<LunarMonth> MonthsOfSolarYear(int year);

// The lunar year starting in Gregorian `year`, packed as the game's table word: bits 0-4 day and
// 5-6 month of the Spring Festival, bit 6 + k set when month k (leap included) has 30 days,
// bits 20-23 the month a leap month follows.
uint32_t LunarYearWord(int year);

// An instant that placed a month start, a month 11 or a leap month.
struct CloseCall {
    enum Kind { kNewMoon, kSolstice, kPrincipalTerm } kind;
    double jde;
    int64_t jdn;               // its CST day
    double secondsToMidnight;  // distance to the nearest CST midnight
};

// The instants that decide `LunarYearWord(year)`, for listing the close calls.
std::vector<CloseCall> LunarYearInstants(int year);

}  // namespace lunar_astro
