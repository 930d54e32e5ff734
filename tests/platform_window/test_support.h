// Shared fixture: a fresh headless session and a window procedure that records.
#pragma once

#include "qw_driver.h"
#include "qw_headless.h"
#include "qw_seams.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// Lets a test drive windows and then check which messages arrived, for whom and in what order.
// recordingProc appends each message it gets to one shared list before anything answers it, and an
// optional override can then take the place of the default answer. messagesOf, countOf and inOrder
// read that list. WindowTest starts the headless session, registers two classes on this procedure
// and resets the list and the override around each test.
struct Msg {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

inline std::vector<Msg>& recorded() {
    static std::vector<Msg> r;
    return r;
}

// What a test window answers to a message instead of DefWindowProcA, when set.
inline LRESULT (*&overrideProc())(HWND, UINT, WPARAM, LPARAM, bool*) {
    static LRESULT (*p)(HWND, UINT, WPARAM, LPARAM, bool*) = nullptr;
    return p;
}

inline LRESULT CALLBACK recordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Recorded before the override is asked, so a message that the override swallows still shows
    // up in the list.
    recorded().push_back(Msg{h, m, w, l});
    if (overrideProc()) {
        bool handled = false;
        LRESULT r = overrideProc()(h, m, w, l, &handled);
        if (handled) return r;
    }
    return DefWindowProcA(h, m, w, l);
}

inline std::vector<UINT> messagesOf(HWND h) {
    std::vector<UINT> out;
    for (auto& m : recorded())
        if (m.hwnd == h) out.push_back(m.msg);
    return out;
}

inline int countOf(HWND h, UINT msg) {
    int n = 0;
    for (auto& m : recorded())
        if (m.hwnd == h && m.msg == msg) n++;
    return n;
}

// True when `want` appears in `got` in this order (other messages may come between).
inline bool inOrder(const std::vector<UINT>& got, const std::vector<UINT>& want) {
    // Index of the next wanted message. Got {A, X, B} against want {A, B} takes it 0, 1, 1, 2,
    // which equals the size, so the answer is true.
    size_t i = 0;
    for (UINT g : got)
        if (i < want.size() && g == want[i]) i++;
    return i == want.size();
}

inline void pump() {
    MSG m;
    // The cap ends a loop whose windows keep making new messages. A pending WM_QUIT is removed
    // here like the rest and lost.
    for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); guard++) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qw_headless::Options o;
        o.clock = "2010-02-14T09:30:00";
        ASSERT_TRUE(qw_headless::start(o));
        WNDCLASSA wc{};
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = "QW_TEST";
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        RegisterClassA(&wc);
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = "QW_TEST_DBL";
        RegisterClassA(&wc);
        recorded().clear();
        overrideProc() = nullptr;
    }
    void TearDown() override {
        overrideProc() = nullptr;
        // Each pass destroys the current top window until none is left. The classes can be
        // unregistered only after that.
        for (HWND h; (h = GetTopWindow(nullptr));) DestroyWindow(h);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA("QW_TEST", nullptr);
        UnregisterClassA("QW_TEST_DBL", nullptr);
        recorded().clear();
    }
    HWND popup(int x, int y, int w, int h, bool visible = true, const char* cls = "QW_TEST") {
        return CreateWindowExA(0, cls, "popup", WS_POPUP | (visible ? WS_VISIBLE : 0), x, y, w, h, nullptr, nullptr,
                               nullptr, nullptr);
    }
    HWND child(HWND parent, int id, int x, int y, int w, int h, DWORD style = 0) {
        return CreateWindowExA(0, "QW_TEST", "child", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               (HMENU)(intptr_t)id, nullptr, nullptr);
    }
};
