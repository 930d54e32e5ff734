// Pages that record what the registry and the main loop do to them, and a headless session
// in a fresh folder with a memory card.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qm_context.h"
#include "qw_headless.h"
#include "qm_kernel.h"
#include "qm_registry.h"

inline const char* const kPageNames[] = {"BIOS",   "Calender", "Active", "Map",       "Phone",
                                         "Cinema", "Minimize", "Album",  "PunchBoard"};

class RecordingPage : public QM_Kernel {
public:
    RecordingPage(const char* pageName, std::vector<std::string>* journal) : QM_Kernel(pageName), journal_(journal) {}

    bool step() override {
        note("step");
        if (onStep) onStep();
        return stepAnswer;
    }
    void present() override { note("present"); }
    bool enter() override {
        note("enter");
        return true;
    }
    bool leave() override {
        note("leave");
        return true;
    }
    bool toggleZoom() override {
        note("zoom");
        return true;
    }

    bool stepAnswer = false;
    std::function<void()> onStep;

private:
    void note(const char* what) { journal_->push_back(std::string(what) + " " + name); }
    std::vector<std::string>* journal_;
};

// A registry of the nine names, each a RecordingPage writing into `journal`.
inline std::unique_ptr<PageRegistry> recordingRegistry(std::vector<std::string>* journal) {
    std::vector<std::unique_ptr<QM_Kernel>> pages;
    for (const char* n : kPageNames) pages.push_back(std::make_unique<RecordingPage>(n, journal));
    return std::make_unique<PageRegistry>(std::move(pages));
}

inline RecordingPage* page(PageRegistry& r, const char* name) { return static_cast<RecordingPage*>(r.findPage(name)); }

// The event log is UTF-8; literals in the tests are GBK.
inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

inline int countLogLines(const std::string& needle) {
    int n = 0;
    for (const std::string& line : qw_headless::log()) n += line.find(needle) != std::string::npos;
    return n;
}

// Headless, in a fresh folder holding Misc\ for the memory card; the context's quit flag
// and settings are reset.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qw_headless::start(qw_headless::Options{}));
        CloseMemoryCards();
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("qm_shell_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_ / "Misc");
        ASSERT_GT(GetCurrentDirectoryA(sizeof old_, old_), 0u);
        ASSERT_TRUE(SetCurrentDirectoryA(dir_.string().c_str()));
        AppContext().quitRequested = 0;
        AppContext().settings = SystemSettings{};
        AppContext().instance = GetModuleHandleA(nullptr);
        AppContext().mainWindow = nullptr;
    }
    void TearDown() override {
        CloseMemoryCards();
        SetCurrentDirectoryA(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
    char old_[MAX_PATH] = {};
};
