// Tick count, sleeping and wall-clock time, through the driver's hooks when it set them.
#include "qw_internal.h"

#include <errno.h>
#include <sched.h>
#include <string.h>
#include <time.h>

namespace {

std::mutex hooksLock;
QwTimeHooks hooks{};

QwTimeHooks currentHooks() {
    std::lock_guard<std::mutex> g(hooksLock);
    return hooks;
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
    std::lock_guard<std::mutex> g(hooksLock);
    hooks = h ? *h : QwTimeHooks{};
}

DWORD WINAPI GetTickCount(void) {
    QwTimeHooks h = currentHooks();
    if (h.tickCount) return h.tickCount();
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (DWORD)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    QwTimeHooks h = currentHooks();
    if (h.sleep) {
        h.sleep(dwMilliseconds);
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
    QwTimeHooks h = currentHooks();
    if (h.localTime) {
        h.localTime(lpSystemTime);
        return;
    }
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t;
    localtime_r(&ts.tv_sec, &t);
    fromTm(t, ts.tv_nsec / 1000000L, lpSystemTime);
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime) return;
    QwTimeHooks h = currentHooks();
    if (h.systemTime) {
        h.systemTime(lpSystemTime);
        return;
    }
    if (h.localTime) {
        // A virtual local clock without its own UTC: shift it by the host's zone offset.
        SYSTEMTIME local;
        h.localTime(&local);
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
