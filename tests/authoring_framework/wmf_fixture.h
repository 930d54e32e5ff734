// A fresh framework on the headless driver for each test, with small window objects
// built in the test and helpers that drive them through real input.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qw_driver.h>
#include <qw_headless.h>
#include <wmf.h>

#include <algorithm>
#include <string>
#include <vector>

// Answers the file choosers in place of the user and records how they were asked.
class ChooserSpy {
public:
    ChooserSpy() : original_(qw_driver()) {
        wrapped_ = *original_;
        wrapped_.chooseFile = &ChooserSpy::choose;
        active_ = this;
        qw_set_driver(&wrapped_);
    }
    ~ChooserSpy() {
        qw_set_driver(original_);
        active_ = nullptr;
    }
    ChooserSpy(const ChooserSpy&) = delete;
    ChooserSpy& operator=(const ChooserSpy&) = delete;

    std::string answer;  // empty: cancelled
    HWND owner = (HWND)-1;
    bool save = false;

private:
    static bool choose(HWND owner, bool save, const char*, char* out, size_t outSize) {
        ChooserSpy* s = active_;
        s->owner = owner;
        s->save = save;
        if (s->answer.empty() || s->answer.size() + 1 > outSize) return false;
        memcpy(out, s->answer.c_str(), s->answer.size() + 1);
        return true;
    }

    static inline ChooserSpy* active_ = nullptr;
    const QwDriver* original_;
    QwDriver wrapped_;
};

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        qw_headless::Options o;
        ASSERT_TRUE(qw_headless::start(o));
        InitFramework();
    }

    void TearDown() override {
        // The handlers may hold references to the test's locals, which are gone by now.
        for (const std::string& n : defined_) TheDispatcher().Remove(n.c_str());
        std::vector<HWND> tops;
        for (WindowObject* p = TheRegistry().head(); p; p = p->next)
            if (p != RootObject() && p->handle && (p->kind == ObjectKind::Window || p->kind == ObjectKind::Dialog))
                tops.push_back(p->hwnd());
        for (HWND h : tops)
            if (IsWindow(h)) DestroyWindow(h);
        Pump(false);
        Close();
    }

    void Define(const char* name, std::vector<Method> methods) {
        TheDispatcher().Define(name, std::move(methods));
        defined_.push_back(name);
    }

    static Method WindowInit(const char* caption, ObjectKind kind, int x, int y, int w, int h, DWORD style = 0) {
        std::string c = caption;
        return Method{"OnInit", [=](CallArgs*) {
                          SetCaption(c.c_str());
                          SetRect(x, y, w, h);
                          SetStyle(style ? style : WS_BORDER | WS_SYSMENU);
                          SetKind(kind == ObjectKind::Dialog ? "Dialog" : "Window");
                          return kCallGoOn;
                      }};
    }

    static Method ChildInit(const char* kind, const char* caption, int x, int y, int w, int h, DWORD style) {
        std::string k = kind, c = caption;
        return Method{"OnInit", [=](CallArgs*) {
                          SetCaption(c.c_str());
                          SetRect(x, y, w, h);
                          SetStyle(style);
                          SetKind(k.c_str());
                          return kCallGoOn;
                      }};
    }

    static std::vector<Method> With(Method init, std::vector<Method> events) {
        events.insert(events.begin(), std::move(init));
        return events;
    }

    // "Main" (caption 主窗口) with the menu "Menu" and the controls "Btn", "Box", "List".
    // The menu's command 200 starts the object named in pendingStart_ under "Main".
    void DefineMainWindow(std::vector<Method> mainEvents = {}, std::vector<Method> buttonEvents = {},
                          std::vector<Method> listEvents = {}, std::vector<Method> boxEvents = {}) {
        mainEvents.insert(mainEvents.begin(), {WindowInit("主窗口", ObjectKind::Window, 50, 60, 400, 300),
                                               Method{"AddSubControls", [](CallArgs*) {
                                                          for (const char* c : {"Menu", "Btn", "Box", "List"}) Start(c);
                                                          return kCallGoOn;
                                                      }}});
        Define("Main", std::move(mainEvents));
        Define("Menu", {Method{"OnInit", [](CallArgs*) { return SetKind("Menu"); }}, Method{"OnSetup", nullptr},
                        Method{"OnCommand", [this](CallArgs* a) {
                                   if (*(uint32_t*)a->args[0] == 200) startResult_ = Start(pendingStart_.c_str());
                                   return kCallGoOn;
                               }}});
        Define("Btn", With(ChildInit("Button", "按钮", 10, 10, 80, 24, WS_CHILD | WS_BORDER), std::move(buttonEvents)));
        Define("Box", With(ChildInit("ComboBox", "", 100, 10, 120, 120, WS_VSCROLL | CBS_DROPDOWN | WS_CHILD),
                           std::move(boxEvents)));
        Define("List", With(ChildInit("ListBox", "", 10, 50, 150, 120,
                                      LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE),
                            std::move(listEvents)));
    }

    // "Dlg", a dialog with one button "DlgBtn".
    void DefineDialog(std::vector<Method> events = {}) {
        events.insert(events.begin(), {WindowInit("对话框", ObjectKind::Dialog, 80, 90, 200, 150),
                                       Method{"AddSubControls", [](CallArgs*) {
                                                  Start("DlgBtn");
                                                  return kCallGoOn;
                                              }}});
        Define("Dlg", std::move(events));
        Define("DlgBtn", {ChildInit("Button", "确定", 10, 10, 60, 24, WS_CHILD | WS_BORDER)});
    }

    // Starts `name` from a menu command of `window`, as the tool's commands do.
    int StartUnder(const char* window, const char* name) {
        pendingStart_ = name;
        startResult_ = -2;
        SendMessageA(FindObject(window)->hwnd(), WM_COMMAND, 200, 0);
        return startResult_;
    }

    // Handles what is queued; a quit message is left for the test's own loop unless dropped.
    static void Pump(bool keepQuit = true) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                if (keepQuit) {
                    PostQuitMessage((int)m.wParam);
                    return;
                }
                continue;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

    static void Line(const std::string& line) {
        std::string error;
        ASSERT_TRUE(qw_headless::runLine(line, &error)) << line << ": " << error;
        Pump();
    }

    static void ClickCentre(HWND h, int fromLeft = -1) {
        RECT r;
        GetWindowRect(h, &r);
        int x = fromLeft >= 0 ? r.left + fromLeft : (r.left + r.right) / 2;
        Line("click " + std::to_string(x) + " " + std::to_string(r.top + 8));
    }

    static void Select(const char* name, int index) {
        RECT r;
        GetWindowRect(FindObject(name)->hwnd(), &r);
        Line("select " + std::to_string(r.left + 5) + " " + std::to_string(r.top + 5) + " " + std::to_string(index));
    }

    // UTF-8 text typed into the focused window.
    static void Type(const char8_t* utf8) { Line("type " + std::string((const char*)utf8)); }
    static void ChooseMenu(const char8_t* utf8) { Line("menu " + std::string((const char*)utf8)); }

    // Whether the event log (UTF-8) holds this line.
    static bool LogHas(const char8_t* utf8) {
        std::vector<std::string> log = qw_headless::log();
        return std::find(log.begin(), log.end(), std::string((const char*)utf8)) != log.end();
    }
    static bool LogHas(const char* ascii) { return LogHas((const char8_t*)ascii); }

    static std::vector<std::string> RegistryNames() {
        std::vector<std::string> names;
        for (WindowObject* p = TheRegistry().head(); p; p = p->next) names.push_back(p->name);
        return names;
    }

    static std::vector<std::string> ListItems(const char* name) {
        std::vector<std::string> out;
        for (int i = 0; i < ListGetCount(name); ++i) {
            char t[kRunBufferSize] = "";
            ListGetItemText(name, i, t);
            out.push_back(t);
        }
        return out;
    }

    static std::vector<std::string> ComboItems(const char* name) {
        std::vector<std::string> out;
        WindowObject* o = FindObject(name);
        if (!o) return out;
        int n = (int)SendMessageA(o->hwnd(), CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char t[kRunBufferSize] = "";
            if (SendMessageA(o->hwnd(), CB_GETLBTEXTLEN, i, 0) < kRunBufferSize) SendMessageA(o->hwnd(), CB_GETLBTEXT, i, (LPARAM)t);
            out.push_back(t);
        }
        return out;
    }

    static std::string Text(const char* name) {
        char t[kRunBufferSize] = "";
        GetObjectText(name, t);
        return t;
    }

private:
    std::vector<std::string> defined_;
    std::string pendingStart_;
    int startResult_ = -2;
};
