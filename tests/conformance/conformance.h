// A tiny check framework for the conformance program: cases register themselves, checks
// report each failure with its place, and the program ends with a summary line.
#pragma once

#include <windows.h>

#include <vector>

typedef void (*QwCaseFn)();
int qw_register_case(const char* area, const char* name, QwCaseFn fn);
bool qw_check(bool ok, const char* what, const char* file, int line);
bool qw_check_eq(long long got, long long want, const char* gotText, const char* wantText, const char* file, int line);

#define QW_CASE(area, name)                                                        \
    static void area##_##name();                                                   \
    static const int area##_##name##_registered = qw_register_case(#area, #name, area##_##name); \
    static void area##_##name()

#define CHECK(cond) qw_check((cond) ? true : false, #cond, __FILE__, __LINE__)
#define CHECK_EQ(got, want) qw_check_eq((long long)(got), (long long)(want), #got, #want, __FILE__, __LINE__)

// A window class whose procedure records every message; shared by the areas.
struct QwRecord {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<QwRecord>& qw_records();
const char* qw_test_class();  // registered on first use, CS_DBLCLKS, white background
// Answers a message instead of DefWindowProcA when it returns true.
extern bool (*qw_test_hook)(HWND, UINT, WPARAM, LPARAM, LRESULT*);
int qw_count(HWND hwnd, UINT msg);
HWND qw_popup(int x, int y, int w, int h, DWORD extraStyle = WS_VISIBLE);
void qw_pump();  // dispatches everything queued
// True when the suite runs on wine: where wine differs from Windows' documented behaviour, a
// case accepts wine's value there only, and keeps the documented one for every other system.
bool qw_under_wine();
