// Tick count, sleeping and wall-clock time, through the driver's hooks when it set them.
#include "qw_internal.h"

#include <errno.h>
#include <sched.h>
#include <string.h>
#include <time.h>

#include <atomic>

namespace {

// Read on every clock call, from any thread, set rarely: no lock on the reading side.
std::atomic<DWORD (*)()> hookTick{nullptr};
std::atomic<void (*)(SYSTEMTIME*)> hookLocal{nullptr};
std::atomic<void (*)(DWORD)> hookSleep{nullptr};
std::atomic<void (*)(SYSTEMTIME*)> hookSystem{nullptr};

// The broken-down local time of the last second asked for, per thread: programs read the
// clock many times a second, and localtime_r walks the zone rules each time. A tzset()
// since then (a new TZ) shows in the zone globals and makes it convert again.
struct LocalSecond {
    bool valid = false;
    time_t sec = 0;
    long zone = 0;
    int dst = 0;
    const char* names[2] = {nullptr, nullptr};
    struct tm tm {};
};

const struct tm& localSecond(time_t sec) {
    thread_local LocalSecond c;
    if (!c.valid || c.sec != sec || c.zone != timezone || c.dst != daylight || c.names[0] != tzname[0] ||
        c.names[1] != tzname[1]) {
        localtime_r(&sec, &c.tm);
        // localtime_r may have read the zone for the first time: take the globals after it.
        c.valid = true;
        c.sec = sec;
        c.zone = timezone;
        c.dst = daylight;
        c.names[0] = tzname[0];
        c.names[1] = tzname[1];
    }
    return c.tm;
}

void fromTm(const struct tm& t, long ms, SYSTEMTIME* out) {
    out->wYear = (WORD)(t.tm_year + 1900);
    out->wMonth = (WORD)(t.tm_mon + 1);
    out->wDayOfWeek = (WORD)t.tm_wday;
    out->wDay = (WORD)t.tm_mday;
    out->wHour = (WORD)t.tm_hour;
    out->wMinute = (WORD)t.tm_min;
    out->wSecond = (WORD)(t.tm_sec > 59 ? 59 : t.tm_sec);
    out->wMilliseconds = (WORD)ms;
}

}  // namespace

void qw_set_time_hooks(const QwTimeHooks* h) {
    QwTimeHooks v = h ? *h : QwTimeHooks{};
    hookTick.store(v.tickCount);
    hookLocal.store(v.localTime);
    hookSleep.store(v.sleep);
    hookSystem.store(v.systemTime);
}

DWORD WINAPI GetTickCount(void) {
    if (auto tick = hookTick.load(std::memory_order_acquire)) return tick();
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (DWORD)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    if (auto sleep = hookSleep.load(std::memory_order_acquire)) {
        sleep(dwMilliseconds);
        return;
    }
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    struct timespec ts;
    ts.tv_sec = dwMilliseconds / 1000;
    ts.tv_nsec = (long)(dwMilliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime) return;
    if (auto local = hookLocal.load(std::memory_order_acquire)) {
        local(lpSystemTime);
        return;
    }
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    fromTm(localSecond(ts.tv_sec), ts.tv_nsec / 1000000L, lpSystemTime);
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime) return;
    if (auto system = hookSystem.load(std::memory_order_acquire)) {
        system(lpSystemTime);
        return;
    }
    if (auto localHook = hookLocal.load(std::memory_order_acquire)) {
        // A virtual local clock without its own UTC: shift it by the host's zone offset.
        SYSTEMTIME local;
        localHook(&local);
        struct tm t;
        memset(&t, 0, sizeof t);
        t.tm_year = local.wYear - 1900;
        t.tm_mon = local.wMonth - 1;
        t.tm_mday = local.wDay;
        t.tm_hour = local.wHour;
        t.tm_min = local.wMinute;
        t.tm_sec = local.wSecond;
        t.tm_isdst = -1;
        time_t secs = mktime(&t);
        struct tm u;
        gmtime_r(&secs, &u);
        fromTm(u, local.wMilliseconds, lpSystemTime);
        return;
    }
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t;
    gmtime_r(&ts.tv_sec, &t);
    fromTm(t, ts.tv_nsec / 1000000L, lpSystemTime);
}
