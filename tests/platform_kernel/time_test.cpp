// Time calls on the host clock and through the driver's hooks.
#include "kernel_fixture.h"

#include <time.h>

namespace {

DWORD virtualTicks = 0;
DWORD fakeTicks() { return virtualTicks; }
void fakeSleep(DWORD ms) { virtualTicks += ms; }
void fakeLocal(SYSTEMTIME* t) { *t = SYSTEMTIME{2010, 2, 0, 14, 9, 30, 0, 250}; }

// Day of the week by Sakamoto's method, independent of the C library.
int dayOfWeek(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

class Time : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz) oldTz_ = tz;
        setenv("TZ", "CST-8", 1);  // UTC+8, no daylight saving
        tzset();
    }
    void TearDown() override {
        qw_set_time_hooks(nullptr);
        if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    bool hadTz_ = false;
    std::string oldTz_;
};

TEST_F(Time, HooksReplaceTheHostClock) {
    QwTimeHooks hooks{fakeTicks, fakeLocal, fakeSleep, nullptr};
    qw_set_time_hooks(&hooks);
    hooks.tickCount = nullptr;  // the layer keeps its own copy
    virtualTicks = 1000;
    Sleep(60000);  // returns at once: the virtual clock advances
    EXPECT_EQ(GetTickCount(), 61000u);
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2010);
    EXPECT_EQ(t.wHour, 9);
    // UTC follows the virtual local time, shifted by the zone.
    GetSystemTime(&t);
    EXPECT_EQ(t.wDay, 14);
    EXPECT_EQ(t.wHour, 1);
    EXPECT_EQ(t.wMinute, 30);
    EXPECT_EQ(t.wMilliseconds, 250);
    EXPECT_EQ(t.wDayOfWeek, 0);  // 2010-02-14 was a Sunday

    qw_set_time_hooks(nullptr);
    DWORD before = GetTickCount();
    Sleep(20);
    EXPECT_GE(GetTickCount() - before, 20u);  // the host clock is back and monotonic
}

TEST_F(Time, HostLocalAndSystemTimeAgree) {
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    if (local.wMinute != utc.wMinute) GetLocalTime(&local), GetSystemTime(&utc);  // crossed a minute
    EXPECT_EQ((utc.wHour + 8) % 24, local.wHour);
    for (const SYSTEMTIME& t : {local, utc}) {
        EXPECT_EQ(t.wDayOfWeek, dayOfWeek(t.wYear, t.wMonth, t.wDay));
        EXPECT_LT(t.wMilliseconds, 1000);
    }
}

// The local time follows a zone changed by tzset() at once, even within one second, and
// reading it again and again in one zone keeps agreeing with UTC.
TEST_F(Time, LocalTimeFollowsAZoneChangeAtOnce) {
    const struct {
        const char* tz;
        int offsetMinutes;
    } zones[] = {{"UTC0", 0}, {"CST-8", 8 * 60}, {"EST5", -5 * 60}, {"NPT-5:45", 5 * 60 + 45}, {"CST-8", 8 * 60}};
    for (int round = 0; round < 2; round++) {
        for (const auto& z : zones) {
            setenv("TZ", z.tz, 1);
            tzset();
            for (int again = 0; again < 3; again++) {
                SYSTEMTIME local, utc;
                GetLocalTime(&local);
                GetSystemTime(&utc);
                if (local.wSecond != utc.wSecond) GetLocalTime(&local), GetSystemTime(&utc);  // crossed a second
                int utcMinute = utc.wHour * 60 + utc.wMinute, localMinute = local.wHour * 60 + local.wMinute;
                EXPECT_EQ(((localMinute - utcMinute) % 1440 + 1440) % 1440, (z.offsetMinutes + 1440) % 1440)
                    << z.tz << " round " << round;
                EXPECT_EQ(local.wSecond, utc.wSecond) << z.tz;
                EXPECT_EQ(local.wDayOfWeek, dayOfWeek(local.wYear, local.wMonth, local.wDay)) << z.tz;
            }
        }
    }
}

}  // namespace
