// Runner of the conformance cases.
#include "conformance.h"

#include <cstdio>
#include <cstring>

namespace {
// Collects test cases in a list, runs those whose area matches the command line and turns the
// failure count into an exit code. qw_register_case fills the list, and WinMain sets g_current
// before each case because the check functions read it to label a failure. Windows of the shared
// class send their messages through recordProc, which logs them for qw_count and lets qw_test_hook
// answer first.
struct Case {
    const char* area;
    const char* name;
    QwCaseFn fn;
};
// A local static is built on first use, so cases can be registered during static initialisation in
// whatever order the files come.
std::vector<Case>& cases() {
    static std::vector<Case> c;
    return c;
}
int g_failures = 0;
const Case* g_current = nullptr;

LRESULT CALLBACK recordProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Logged before the hook runs, so messages the hook answers are counted too.
    qw_records().push_back(QwRecord{h, m, w, l});
    LRESULT r = 0;
    if (qw_test_hook && qw_test_hook(h, m, w, l, &r)) return r;
    return DefWindowProcA(h, m, w, l);
}
}  // namespace

bool (*qw_test_hook)(HWND, UINT, WPARAM, LPARAM, LRESULT*) = nullptr;

int qw_register_case(const char* area, const char* name, QwCaseFn fn) {
    cases().push_back(Case{area, name, fn});
    return (int)cases().size();
}

// Hands ok back so that a case can stop or print more after a failure.
bool qw_check(bool ok, const char* what, const char* file, int line) {
    if (!ok) {
        g_failures++;
        printf("FAIL %s.%s: %s (%s:%d)\n", g_current->area, g_current->name, what, file, line);
    }
    return ok;
}

bool qw_check_eq(long long got, long long want, const char* gotText, const char* wantText, const char* file, int line) {
    if (got != want) {
        g_failures++;
        printf("FAIL %s.%s: %s is %lld, expected %s = %lld (%s:%d)\n", g_current->area, g_current->name, gotText, got,
               wantText, want, file, line);
    }
    return got == want;
}

std::vector<QwRecord>& qw_records() {
    static std::vector<QwRecord> r;
    return r;
}

const char* qw_test_class() {
    static bool done = false;
    if (!done) {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = recordProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = "QW_CONFORMANCE";
        // A failed registration leaves done false, and the next call tries again.
        done = RegisterClassA(&wc) != 0;
    }
    return "QW_CONFORMANCE";
}

int qw_count(HWND hwnd, UINT msg) {
    int n = 0;
    for (auto& r : qw_records())
        if (r.hwnd == hwnd && r.msg == msg) n++;
    return n;
}

HWND qw_popup(int x, int y, int w, int h, DWORD extraStyle) {
    return CreateWindowExA(0, qw_test_class(), "conformance", WS_POPUP | extraStyle, x, y, w, h, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void qw_pump() {
    MSG m;
    // The cap ends the loop even if handling messages keeps producing new ones.
    for (int i = 0; i < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); i++) {
        if (m.message == WM_QUIT) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

bool qw_under_wine() {
#ifdef _WIN32
    // wine's ntdll exports its version; Windows' does not.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;  // our own layer
#endif
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) {
    int passed = 0, failed = 0;
    for (const Case& c : cases()) {
        // cmd is searched for within the area name, so "cap" selects capture; an empty command
        // line runs everything.
        if (cmd && *cmd && !strstr(c.area, cmd)) continue;
        g_current = &c;
        // Compared afterwards, so a case with several failed checks counts as one failed case.
        int before = g_failures;
        qw_records().clear();
        qw_test_hook = nullptr;
        DWORD started = GetTickCount();
        c.fn();
        // Unsigned subtraction stays right when the tick counter wraps.
        DWORD took = GetTickCount() - started;
        if (took > 2000) printf("slow %s.%s: %lu ms\n", c.area, c.name, (unsigned long)took);
        qw_test_hook = nullptr;
        // Leftover messages are drained here, after the hook is cleared, so they reach neither
        // this case's hook nor the next case.
        qw_pump();
        (g_failures == before ? passed : failed)++;
    }
    printf("%d passed, %d failed\n", passed, failed);
    fflush(stdout);
    return failed ? 1 : 0;
}
