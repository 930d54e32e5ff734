/*
 * Computes the Chinese lunar calendar from truncated series for the sun and the moon. The calendar
 * code asks for new moons and solar terms as instants in dynamical time (JDE); JdeToCstDay turns
 * them into civil days at UTC+8, and months are then compared by whole day numbers.
 * ComputeSolarYear lays out the months between two winter solstices and places a leap month.
 * ComputeLunarYear joins two such spans, cuts out the run from one month 1 to the next and packs
 * it into a 32-bit word. No mutable state is shared, so calls may come in any order.
 */
#include "lunar_astro.h"

#include <cmath>
#include <cstddef>

namespace lunar_astro {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// Noon of 1 January 2000; GregorianToJdn(2000, 1, 1) gives the same number.
constexpr double kJ2000 = 2451545.0;

// fmod keeps the sign of its first argument, so -30 comes back as -30 and needs the 360 added to
// become 330.
double Normalize360(double deg) {
    double r = std::fmod(deg, 360.0);
    return r < 0 ? r + 360.0 : r;
}

// Signed difference a - b folded into (-180, 180].
double AngleDiff(double a, double b) {
    double d = Normalize360(a - b);
    // 359 against 1 gives 358, folded to -2, so the search in SunLongitudeJde takes the short way
    // round even across 0 degrees.
    return d > 180.0 ? d - 360.0 : d;
}

// Earth's heliocentric series (VSOP87, truncated as in Meeus' Appendix III): A cos(B + C tau),
// tau in Julian millennia from J2000, amplitudes in 1e-8 radians or AU.
struct Term {
    // b is a phase in radians and c a rate in radians per millennium; a rate near 6283.08 is about
    // one turn a year.
    double a, b, c;
};

// The digit in kL0 to kL5 is the power of tau the table belongs to, and SunApparentLongitude nests
// them in that order. A row with b and c both 0 is a plain constant, since cos 0 is 1.
constexpr Term kL0[] = {
    {175347046.0, 0, 0}, {3341656.0, 4.6692568, 6283.0758500}, {34894.0, 4.62610, 12566.15170},
    {3497.0, 2.7441, 5753.3849}, {3418.0, 2.8289, 3.5231}, {3136.0, 3.6277, 77713.7715},
    {2676.0, 4.4181, 7860.4194}, {2343.0, 6.1352, 3930.2097}, {1324.0, 0.7425, 11506.7698},
    {1273.0, 2.0371, 529.6910}, {1199.0, 1.1096, 1577.3435}, {990, 5.233, 5884.927},
    {902, 2.045, 26.298}, {857, 3.508, 398.149}, {780, 1.179, 5223.694},
    {753, 2.533, 5507.553}, {505, 4.583, 18849.228}, {492, 4.205, 775.523},
    {357, 2.920, 0.067}, {317, 5.849, 11790.629}, {284, 1.899, 796.298},
    {271, 0.315, 10977.079}, {243, 0.345, 5486.778}, {206, 4.806, 2544.314},
    {205, 1.869, 5573.143}, {202, 2.458, 6069.777}, {156, 0.833, 213.299},
    {132, 3.411, 2942.463}, {126, 1.083, 20.775}, {115, 0.645, 0.980},
    {103, 0.636, 4694.003}, {102, 0.976, 15720.839}, {102, 4.267, 7.114},
    {99, 6.21, 2146.17}, {98, 0.68, 155.42}, {86, 5.98, 161000.69},
    {85, 1.30, 6275.96}, {85, 3.67, 71430.70}, {80, 1.81, 17260.15},
    {79, 3.04, 12036.46}, {75, 1.76, 5088.63}, {74, 3.50, 3154.69},
    {74, 4.68, 801.82}, {70, 0.83, 9437.76}, {62, 3.98, 8827.39},
    {61, 1.82, 7084.90}, {57, 2.78, 6286.60}, {56, 4.39, 14143.50},
    {56, 3.47, 6279.55}, {52, 0.19, 12139.55}, {52, 1.33, 1748.02},
    {51, 0.28, 5856.48}, {49, 0.49, 1194.45}, {41, 5.37, 8429.24},
    {41, 2.40, 19651.05}, {39, 6.17, 10447.39}, {37, 6.04, 10213.29},
    {37, 2.57, 1059.38}, {36, 1.71, 2352.87}, {36, 1.78, 6812.77},
    {33, 0.59, 17789.85}, {30, 0.44, 83996.85}, {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
// The first row is the mean motion: 628331966747e-8 = 6283.32 radians, about 1000 turns per
// millennium. An error here grows with the distance from J2000.
constexpr Term kL1[] = {
    {628331966747.0, 0, 0}, {206059.0, 2.678235, 6283.07585}, {4303.0, 2.6351, 12566.1517},
    {425.0, 1.590, 3.523}, {119.0, 5.796, 26.298}, {109.0, 2.966, 1577.344},
    {93, 2.59, 18849.23}, {72, 1.14, 529.69}, {68, 1.87, 398.15},
    {67, 4.41, 5507.55}, {59, 2.89, 5223.69}, {56, 2.17, 155.42},
    {45, 0.40, 796.30}, {36, 0.47, 775.52}, {29, 2.65, 7.11},
    {21, 5.34, 0.98}, {19, 1.85, 5486.78}, {19, 4.97, 213.30},
    {17, 2.99, 6275.96}, {16, 0.03, 2544.31}, {16, 1.43, 2146.17},
    {15, 1.21, 10977.08}, {12, 2.83, 1748.02}, {12, 3.26, 5088.63},
    {12, 5.27, 1194.45}, {12, 2.08, 4694.00}, {11, 0.77, 553.57},
    {10, 1.30, 6286.60}, {10, 4.24, 1349.87}, {9, 2.70, 242.73},
    {9, 5.64, 951.72}, {8, 5.30, 2352.87}, {6, 2.65, 9437.76},
    {6, 4.67, 4690.48},
};
constexpr Term kL2[] = {
    {52919.0, 0, 0}, {8720.0, 1.0721, 6283.0758}, {309.0, 0.867, 12566.152},
    {27, 0.05, 3.52}, {16, 5.19, 26.30}, {16, 3.68, 155.42},
    {10, 0.76, 18849.23}, {9, 2.06, 77713.77}, {7, 0.83, 775.52},
    {5, 4.66, 1577.34}, {4, 1.03, 7.11}, {4, 3.44, 5573.14},
    {3, 5.14, 796.30}, {3, 6.05, 5507.55}, {3, 1.19, 242.73},
    {3, 6.12, 529.69}, {3, 0.31, 398.15}, {3, 2.28, 553.57},
    {2, 4.38, 5223.69}, {2, 3.75, 0.98},
};
constexpr Term kL3[] = {
    {289.0, 5.844, 6283.076}, {35, 0, 0}, {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52}, {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};
constexpr Term kL4[] = {{114.0, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
// A phase near pi with rate 0 makes this a constant of about -1e-8 radians, multiplied by tau^5.
constexpr Term kL5[] = {{1, 3.14, 0}};

// Distance between earth and sun in the same layout: the first row is a mean of 1.0001 AU. It
// serves to scale the aberration, so small errors here hardly move the longitude.
constexpr Term kR0[] = {
    {100013989.0, 0, 0}, {1670700.0, 3.0984635, 6283.0758500}, {13956.0, 3.05525, 12566.15170},
    {3084.0, 5.1985, 77713.7715}, {1628.0, 1.1739, 5753.3849}, {1576.0, 2.8469, 7860.4194},
    {925.0, 5.453, 11506.770}, {542.0, 4.564, 3930.210}, {472.0, 3.661, 5884.927},
    {346.0, 0.964, 5507.553}, {329.0, 5.900, 5223.694}, {307.0, 0.299, 5573.143},
    {243.0, 4.273, 11790.629}, {212.0, 5.847, 1577.344}, {186.0, 5.022, 10977.079},
    {175.0, 3.012, 18849.228}, {110.0, 5.055, 5486.778}, {98, 0.89, 6069.78},
    {86, 5.69, 15720.84}, {86, 1.27, 161000.69}, {65, 0.27, 17260.15},
    {63, 0.92, 529.69}, {57, 2.01, 83996.85}, {56, 5.24, 71430.70},
    {49, 3.25, 2544.31}, {47, 2.58, 775.52}, {45, 5.54, 9437.76},
    {43, 6.01, 6275.96}, {39, 5.36, 4694.00}, {38, 2.39, 8827.39},
    {37, 0.83, 19651.05}, {37, 4.90, 12139.55}, {36, 1.67, 12036.46},
    {35, 1.84, 2942.46}, {33, 0.24, 7084.90}, {32, 0.18, 5088.63},
    {32, 1.78, 398.15}, {28, 1.21, 6286.60}, {28, 1.90, 6279.55},
    {26, 4.59, 10447.39},
};
constexpr Term kR1[] = {
    {103019.0, 1.107490, 6283.075850}, {1721.0, 1.0644, 12566.1517}, {702.0, 3.142, 0},
    {32, 1.02, 18849.23}, {31, 2.84, 5507.55}, {25, 1.32, 5223.69},
    {18, 1.42, 1577.34}, {10, 5.91, 10977.08}, {9, 1.42, 6275.96},
    {9, 0.27, 5486.78},
};
constexpr Term kR2[] = {
    {4359.0, 5.7846, 6283.0758}, {124.0, 5.579, 12566.152}, {12, 3.14, 0},
    {9, 3.63, 77713.77}, {6, 1.87, 5573.14}, {3, 5.47, 18849.23},
};
constexpr Term kR3[] = {{145.0, 4.273, 6283.076}, {7, 3.92, 12566.15}};
constexpr Term kR4[] = {{4, 2.56, 6283.08}};

// N is deduced from the table, so rows can be added or dropped without keeping a count. The sum is
// still in units of 1e-8; the caller divides.
template <std::size_t N>
double Series(const Term (&terms)[N], double tau) {
    double sum = 0;
    for (const Term& t : terms) sum += t.a * std::cos(t.b + t.c * tau);
    return sum;
}

// Leading terms of the IAU 1980 nutation in longitude: multiples of D, M, M', F, Omega and
// the coefficient in 0.0001" (constant, per century). The rest stay below 0.005".
struct NutationTerm {
    int d, m, mp, f, om;
    double s0, s1;
};
// The first row dominates: -171996 x 0.0001" is about -17.2", swinging with Omega alone.
constexpr NutationTerm kNutation[] = {
    {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6}, {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},       {0, 1, 0, 0, 0, 1426, -3.4},    {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},    {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},     {-2, 0, 1, 0, 0, -158, 0},      {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},         {2, 0, 0, 0, 0, 63, 0},         {0, 0, 1, 0, 1, 63, 0.1},
    {2, 0, -1, 2, 2, -59, 0},         {0, 0, -1, 0, 1, -58, -0.1},    {0, 0, 1, 2, 1, -51, 0},
};

// Nutation in longitude, degrees; T in Julian centuries (TT) from J2000.
double NutationLongitude(double T) {
    // These five angles are polynomials in Horner form, in degrees. They are left unreduced and
    // run to many turns, which the sine below accepts.
    const double D = 297.85036 + T * (445267.111480 + T * (-0.0019142 + T / 189474.0));
    const double M = 357.52772 + T * (35999.050340 + T * (-0.0001603 - T / 300000.0));
    const double Mp = 134.96298 + T * (477198.867398 + T * (0.0086972 + T / 56250.0));
    const double F = 93.27191 + T * (483202.017538 + T * (-0.0036825 + T / 327270.0));
    const double Om = 125.04452 + T * (-1934.136261 + T * (0.0020708 + T / 450000.0));
    double sum = 0;
    for (const NutationTerm& n : kNutation) {
        // The multiples are combined in degrees and converted once, because std::sin takes
        // radians.
        const double arg = (n.d * D + n.m * M + n.mp * Mp + n.f * F + n.om * Om) * kDeg;
        sum += (n.s0 + n.s1 * T) * std::sin(arg);
    }
    // From 0.0001" to degrees: -171996 becomes -17.1996", then -0.00478.
    return sum * 0.0001 / 3600.0;
}

// Uses Julian years of 365.25 days, which can be off from the calendar by a day or so. That is
// enough for DeltaTSeconds, which changes by little over a year.
double DecimalYearOfJd(double jd) { return 2000.0 + (jd - kJ2000) / 365.25; }

}  // namespace

// Counts months from March, so that January and February belong to the year before and a leap day
// comes last. The 4800 keeps y positive, as integer division truncates toward zero; month must be
// 1 to 12.
int64_t GregorianToJdn(int year, int month, int day) {
    const int64_t a = (14 - month) / 12;
    const int64_t y = year + 4800 - a;
    const int64_t m = month + 12 * a - 3;
    // (153 * m + 2) / 5 is the number of days before month m: 31 for April (m = 1), 61 for May.
    // For 1 January 2000, y = 6799 and m = 10, and the sum is 2451545.
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void JdnToGregorian(int64_t jdn, int* year, int* month, int* day) {
    const int64_t a = jdn + 32044;
    // Undoes GregorianToJdn by peeling off cycles: 146097 days are 400 years and 1461 days are 4.
    // b is the century, c the day in it, d the year in the century and e the day in a year that
    // begins on 1 March.
    const int64_t b = (4 * a + 3) / 146097;
    const int64_t c = a - 146097 * b / 4;
    const int64_t d = (4 * c + 3) / 1461;
    const int64_t e = c - 1461 * d / 4;
    // m counts from March = 0, so m / 10 is 1 for January and February, which moves them into the
    // next calendar year. Day 2451545 gives b = 67, d = 99, e = 306, m = 10, hence 1 January 2000.
    const int64_t m = (5 * e + 2) / 153;
    *day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    *month = static_cast<int>(m + 3 - 12 * (m / 10));
    *year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

// The tests run in ascending order and each branch returns, so a branch's lower bound is the limit
// of the one above. Each polynomial has its own zero year; its coefficients are meaningless with
// another t.
double DeltaTSeconds(double y) {
    if (y < 1900) {
        const double t = y - 1860;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t -
               0.0004473624 * t * t * t * t + t * t * t * t * t / 233174.0;
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (y < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233.0 + t * t * t / 2547.0;
    }
    if (y < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260.0 - t * t * t / 718.0;
    }
    if (y < 2005) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t +
               0.00002373599 * t * t * t * t * t;
    }
    if (y < 2050) {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    // The linear part joins this parabola to the branch above: at 2050 it gives -20 + 169.28 -
    // 56.28 = 93.0, the same as 62.92 + 16.11 + 13.97. At 2150 it vanishes.
    const double u = (y - 1820) / 100.0;
    return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

double SunApparentLongitude(double jde) {
    const double tau = (jde - kJ2000) / 365250.0;
    // Horner nesting over the powers of tau. The division by 1e8 applies to the whole sum and
    // leaves L in radians, not reduced to one turn.
    const double L = (Series(kL0, tau) +
                      tau * (Series(kL1, tau) +
                             tau * (Series(kL2, tau) +
                                    tau * (Series(kL3, tau) + tau * (Series(kL4, tau) + tau * Series(kL5, tau)))))) /
                     1e8;
    const double R =
        (Series(kR0, tau) +
         tau * (Series(kR1, tau) + tau * (Series(kR2, tau) + tau * (Series(kR3, tau) + tau * Series(kR4, tau))))) /
        1e8;
    // The nutation polynomials count centuries, the series above millennia.
    const double T = tau * 10.0;
    // Seen from the earth, the sun stands opposite to the earth's own heliocentric direction,
    // hence the half turn.
    double lon = L / kDeg + 180.0;            // geocentric, dynamical ecliptic
    lon += -0.09033 / 3600.0;                 // to the FK5 frame
    lon += NutationLongitude(T);              // true equinox of date
    // About 0.0057 degrees at 1 AU, which the sun covers in some 8 minutes. Leaving it out would
    // shift solar terms by that much, enough to change the day of one close to midnight.
    lon += -20.4898 / 3600.0 / R;             // annual aberration
    return Normalize360(lon);
}

double NewMoonJde(int k) {
    const double kk = k;
    // About 1236.85 lunations make a Julian century, so T is derived from k and not from a date.
    const double T = kk / 1236.85;
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
    // The mean new moon, evenly spaced apart from slow drifts. The sums below move it to the true
    // one.
    double jde = 2451550.09766 + 29.530588861 * kk + 0.00015437 * T2 - 0.000000150 * T3 + 0.00000000073 * T4;
    // E weakens terms that contain M as the eccentricity of the earth's orbit falls. sin(2 * M)
    // takes it squared; the coefficients of 0.00007 and below go without it.
    const double E = 1 - 0.002516 * T - 0.0000074 * T2;
    const double M = (2.5534 + 29.10535670 * kk - 0.0000014 * T2 - 0.00000011 * T3) * kDeg;
    const double Mp =
        (201.5643 + 385.81693528 * kk + 0.0107582 * T2 + 0.00001238 * T3 - 0.000000058 * T4) * kDeg;
    const double F = (160.7108 + 390.67050284 * kk - 0.0016118 * T2 - 0.00000227 * T3 + 0.000000011 * T4) * kDeg;
    const double Om = (124.7746 - 1.56375588 * kk + 0.0020672 * T2 + 0.00000215 * T3) * kDeg;

    // Corrections in days. The first alone reaches 0.4072 days, nearly 10 hours, so the mean new
    // moon often falls on another civil day than the true one.
    jde += -0.40720 * std::sin(Mp) + 0.17241 * E * std::sin(M) + 0.01608 * std::sin(2 * Mp) +
           0.01039 * std::sin(2 * F) + 0.00739 * E * std::sin(Mp - M) - 0.00514 * E * std::sin(Mp + M) +
           0.00208 * E * E * std::sin(2 * M) - 0.00111 * std::sin(Mp - 2 * F) - 0.00057 * std::sin(Mp + 2 * F) +
           0.00056 * E * std::sin(2 * Mp + M) - 0.00042 * std::sin(3 * Mp) + 0.00042 * E * std::sin(M + 2 * F) +
           0.00038 * E * std::sin(M - 2 * F) - 0.00024 * E * std::sin(2 * Mp - M) - 0.00017 * std::sin(Om) -
           0.00007 * std::sin(Mp + 2 * M) + 0.00004 * std::sin(2 * Mp - 2 * F) + 0.00004 * std::sin(3 * M) +
           0.00003 * std::sin(Mp + M - 2 * F) + 0.00003 * std::sin(2 * Mp + 2 * F) -
           0.00003 * std::sin(Mp + M + 2 * F) + 0.00003 * std::sin(Mp - M + 2 * F) -
           0.00002 * std::sin(Mp - M - 2 * F) - 0.00002 * std::sin(3 * Mp + M) + 0.00002 * std::sin(4 * Mp);

    // Planetary arguments: base, rate per lunation, coefficient in days.
    struct Planetary {
        double base, rate, coeff;
    };
    static constexpr Planetary kA[] = {
        {299.77, 0.107408, 0.000325}, {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
        {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062},
        {207.14, 2.453732, 0.000060}, {154.84, 7.306860, 0.000056}, {34.52, 27.261239, 0.000047},
        {207.19, 0.121824, 0.000042}, {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037},
        {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023},
    };
    for (std::size_t i = 0; i < sizeof kA / sizeof kA[0]; ++i) {
        double arg = kA[i].base + kA[i].rate * kk;
        // The first argument has a quadratic part as well, so that row must stay at index 0.
        if (i == 0) arg -= 0.009173 * T2;
        // At most 0.000325 days, or 28 seconds, per row; this matters when a new moon falls close
        // to midnight.
        jde += kA[i].coeff * std::sin(arg * kDeg);
    }
    return jde;
}

double SunLongitudeJde(double degrees, double jdeGuess) {
    double jde = jdeGuess;
    // The sun moves close to 360 / 365.2422 degrees a day; a few steps converge.
    for (int i = 0; i < 50; ++i) {
        // Newton's method with the sun's mean speed in place of the true one. The two differ by
        // about 3 percent, so a step removes most of the error. The difference is signed, so the
        // search goes to the nearest crossing; a guess more than half a year off would land in
        // another year.
        const double step = AngleDiff(degrees, SunApparentLongitude(jde)) * (365.2422 / 360.0);
        jde += step;
        // 1e-9 days is under 0.1 ms and close to the resolution of a double at this size. Should
        // rounding keep the step larger, the limit of 50 ends the loop.
        if (std::fabs(step) < 1e-9) break;
    }
    return jde;
}

CstDay JdeToCstDay(double jde) {
    // Civil days follow the earth's rotation, so the instant is first taken from dynamical to
    // universal time. At about 64 seconds around 2000, skipping this could put an event on the
    // wrong side of midnight.
    const double jdUt = jde - DeltaTSeconds(DecimalYearOfJd(jde)) / 86400.0;
    // Julian days begin at noon; the half day moves that to midnight, so the floor is the day
    // number of the civil date. 2451545.0 UT becomes 2451545.833, which is 20:00 on day 2451545
    // and 14400 seconds from midnight.
    const double local = jdUt + 8.0 / 24.0 + 0.5;  // days since a CST midnight
    const double day = std::floor(local);
    const double frac = local - day;
    CstDay out;
    out.jdn = static_cast<int64_t>(day);
    out.secondsToMidnight = std::fmin(frac, 1.0 - frac) * 86400.0;
    return out;
}

namespace {

// Term 0 is at 285 degrees; term 23 gives 285 + 345 = 630, folded to 270, the winter solstice.
double TermLongitude(int term) { return Normalize360(285.0 + 15.0 * term); }

// JDE of the solar term `term` (0..23) of Gregorian year `year`.
double SolarTermJde(int year, int term) {
    const int month = term / 2 + 1;
    // Even terms fall near the 6th and odd ones near the 21st of their month, close enough for the
    // search to settle on the right year. Term 23 starts from 21 December.
    const int guessDay = term % 2 == 0 ? 6 : 21;
    const double guess = static_cast<double>(GregorianToJdn(year, month, guessDay));
    return SunLongitudeJde(TermLongitude(term), guess);
}

// Lunation number whose new moon starts the CST day on or before `jdn`.
int NewMoonOnOrBefore(int64_t jdn) {
    // Mean spacing gets k right to within about one. The first loop steps back while that new moon
    // is later than jdn, the second forward while the next one is not. Days are compared, not
    // instants, so a new moon late on jdn itself still counts.
    int k = static_cast<int>(std::floor((static_cast<double>(jdn) - 2451550.1) / 29.530588861));
    while (JdeToCstDay(NewMoonJde(k)).jdn > jdn) --k;
    while (JdeToCstDay(NewMoonJde(k + 1)).jdn <= jdn) ++k;
    return k;
}

struct SolarYear {
    // Ends with one entry beyond the span, the next month 11, so that the last month's length can
    // be read from the entry after it.
    std::vector<LunarMonth> months;
    std::vector<CloseCall> instants;  // every instant that placed a month or the leap
};

void Note(SolarYear& y, CloseCall::Kind kind, double jde, const CstDay& d) {
    y.instants.push_back(CloseCall{kind, jde, d.jdn, d.secondsToMidnight});
}

// Covers the solstice of year - 1 up to that of `year`. The months holding the two solstices are
// both month 11, which fixes the numbering at either end.
SolarYear ComputeSolarYear(int year) {
    SolarYear out;
    const double ws0Jde = SolarTermJde(year - 1, 23);
    const double ws1Jde = SolarTermJde(year, 23);
    const CstDay ws0 = JdeToCstDay(ws0Jde);
    const CstDay ws1 = JdeToCstDay(ws1Jde);
    Note(out, CloseCall::kSolstice, ws0Jde, ws0);
    Note(out, CloseCall::kSolstice, ws1Jde, ws1);
    const int k0 = NewMoonOnOrBefore(ws0.jdn);
    const int k1 = NewMoonOnOrBefore(ws1.jdn);
    // Two solstices are about 12.37 lunations apart, so this is 12 or 13.
    const int count = k1 - k0;

    std::vector<int64_t> starts;
    // k1 is included, which gives count + 1 starts and makes starts[i + 1] valid for the last
    // month.
    for (int k = k0; k <= k1; ++k) {
        const double jde = NewMoonJde(k);
        const CstDay d = JdeToCstDay(jde);
        starts.push_back(d.jdn);
        Note(out, CloseCall::kNewMoon, jde, d);
    }

    // Principal terms (multiples of 30 degrees) after this solstice, up to the next.
    std::vector<int64_t> principal;
    // Twelve months need no leap month, so the terms are left uncomputed. With 13, twelve months
    // follow the first but only 11 principal terms (300 round to 240 degrees) come before the next
    // solstice, so at least one month has none.
    if (count == 13) {
        double guess = ws0Jde;
        for (int i = 1; i <= 12; ++i) {
            guess += 30.44;
            const double jde = SunLongitudeJde(Normalize360(270.0 + 30.0 * i), guess);
            const CstDay d = JdeToCstDay(jde);
            principal.push_back(d.jdn);
            Note(out, CloseCall::kPrincipalTerm, jde, d);
            // Restarting from the instant found keeps the unequal spacing of the terms from adding
            // up in the guess.
            guess = jde;
        }
    }

    bool leapTaken = false;
    // The first month holds the solstice and is therefore month 11; the loop leaves it unchanged
    // at i = 0.
    int number = 11;
    for (int i = 0; i < count; ++i) {
        LunarMonth m{starts[i], 0, false};
        if (i > 0) {
            bool hasPrincipal = true;
            // Just the first month without a principal term becomes the leap month. Once it is
            // taken, later months count on as usual even if they hold none either.
            if (count == 13 && !leapTaken) {
                hasPrincipal = false;
                for (int64_t p : principal)
                    if (p >= starts[i] && p < starts[i + 1]) hasPrincipal = true;
            }
            if (!hasPrincipal) {
                // A leap month repeats the number of the month before it, so `number` does not
                // advance.
                m.leap = true;
                leapTaken = true;
            } else {
                // Runs 11, 12, 1, 2: 12 % 12 + 1 wraps to 1.
                number = number % 12 + 1;
            }
        }
        m.number = number;
        out.months.push_back(m);
    }
    // The next month 11 closes the last month; callers drop it.
    out.months.push_back(LunarMonth{starts[count], 11, false});
    return out;
}

}  // namespace

int SolarTermDay(int year, int term, double* secondsToMidnight) {
    const CstDay d = JdeToCstDay(SolarTermJde(year, term));
    if (secondsToMidnight) *secondsToMidnight = d.secondsToMidnight;
    int y, m, day;
    JdnToGregorian(d.jdn, &y, &m, &day);
    return day;
}

std::vector<LunarMonth> MonthsOfSolarYear(int year) {
    std::vector<LunarMonth> months = ComputeSolarYear(year).months;
    // Drops the closing month 11, which belongs to the next span.
    months.pop_back();
    return months;
}

namespace {

struct YearResult {
    uint32_t word = 0;
    std::vector<CloseCall> deciding;
};

// Month 1 of `year` lies in the span ending with that year's solstice, the following month 1 in
// the span after it, so both are needed.
YearResult ComputeLunarYear(int year) {
    YearResult out;
    const SolarYear a = ComputeSolarYear(year);
    const SolarYear b = ComputeSolarYear(year + 1);
    // The closing entry of a is the same month 11 that opens b; keeping both would give a month of
    // length 0.
    std::vector<LunarMonth> months(a.months.begin(), a.months.end() - 1);
    months.insert(months.end(), b.months.begin(), b.months.end());

    // A leap month after month 1 also carries number 1, so the search asks for one that is not
    // leap.
    std::size_t first = 0;
    while (first < months.size() && !(months[first].number == 1 && !months[first].leap)) ++first;
    std::size_t next = first + 1;
    while (next < months.size() && !(months[next].number == 1 && !months[next].leap)) ++next;
    // Without both ends there is no year to pack; the caller gets word 0 and an empty list.
    if (next >= months.size()) return out;

    int y, mo, d;
    JdnToGregorian(months[first].startJdn, &y, &mo, &d);
    // 10 February packs as 10 | 2 << 5 = 74.
    out.word = static_cast<uint32_t>(d) | static_cast<uint32_t>(mo) << 5;
    for (std::size_t i = first; i < next; ++i) {
        const int64_t length = months[i + 1].startJdn - months[i].startJdn;
        // A clear bit means 29 days. The first month takes bit 7, and a thirteenth would take bit
        // 19, just below the leap field.
        if (length == 30) out.word |= 1u << (7 + (i - first));
        // With no leap month the field stays 0. A leap month after month 6 adds 6 << 20.
        if (months[i].leap) out.word |= static_cast<uint32_t>(months[i].number) << 20;
    }

    // An instant decides the word when moving it across its nearest midnight changes a day that
    // matters: a new moon starting one of the year's months, or a solstice or principal term
    // beside the start of a month of the two solar years.
    const int64_t yearFirst = months[first].startJdn, yearEnd = months[next].startJdn;
    auto isStart = [&](int64_t day) {
        for (const LunarMonth& m : months)
            if (m.startJdn == day) return true;
        return false;
    };
    for (const SolarYear* s : {&a, &b}) {
        for (const CloseCall& c : s->instants) {
            bool decides;
            if (c.kind == CloseCall::kNewMoon) {
                // yearEnd is included because the next new year fixes the length of the last
                // month.
                decides = c.jdn >= yearFirst && c.jdn <= yearEnd;
            } else {
                // On the first day of a month, an earlier instant would fall into the month
                // before; on the eve, a later one would fall into the new month. Elsewhere a shift
                // of one day stays within the month.
                decides = isStart(c.jdn) || isStart(c.jdn + 1);
            }
            if (decides) out.deciding.push_back(c);
        }
    }
    return out;
}

}  // namespace

uint32_t LunarYearWord(int year) { return ComputeLunarYear(year).word; }

std::vector<CloseCall> LunarYearInstants(int year) { return ComputeLunarYear(year).deciding; }

}  // namespace lunar_astro
