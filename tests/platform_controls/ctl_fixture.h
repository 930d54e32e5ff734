// A headless session with a top-level window that records the notifications its
// controls send.
#pragma once

#include "qw_headless.h"
#include "qw_seams.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

// The event log is UTF-8; plain literals here are GBK.
inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct Note {
    HWND from;
    UINT msg;  // WM_COMMAND, WM_HSCROLL or WM_VSCROLL
    WORD code;
    WORD id;
};

inline std::vector<Note>& notes() {
    static std::vector<Note> n;
    return n;
}

inline LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND || m == WM_HSCROLL || m == WM_VSCROLL)
        notes().push_back(Note{(HWND)l, m, m == WM_COMMAND ? HIWORD(w) : LOWORD(w), LOWORD(w)});
    return DefWindowProcA(h, m, w, l);
}

class ControlTest : public ::testing::Test {
protected:
    HWND parent = nullptr;

    void SetUp() override {
        ASSERT_TRUE(qw_headless::start(qw_headless::Options{}));
        InitCommonControls();
        WNDCLASSA wc{};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "ControlTestParent";
        wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "ControlTestParent", "parent", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 50, 50, 400,
                                 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        notes().clear();
    }
    void TearDown() override {
        if (parent) DestroyWindow(parent);
        pump();
    }

    HWND child(const char* cls, DWORD style, int id, const char* text = "", int w = 150, int h = 24) {
        HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent,
                                 (HMENU)(INT_PTR)id, nullptr, nullptr);
        EXPECT_NE(c, nullptr) << cls;
        return c;
    }

    static void pump() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

    // Notification codes the control sent to the parent, in order.
    static std::vector<WORD> codesFrom(HWND c) {
        std::vector<WORD> out;
        for (const Note& n : notes())
            if (n.from == c) out.push_back(n.code);
        return out;
    }

    // Types GBK bytes as WM_CHAR messages, a double-byte character as two, as the keyboard does.
    static void typeBytes(HWND c, const std::string& gbk) {
        for (unsigned char b : gbk) SendMessageA(c, WM_CHAR, b, 1);
    }

    static std::string text(HWND c) {
        char buf[512] = {};
        GetWindowTextA(c, buf, sizeof buf);
        return buf;
    }
};
