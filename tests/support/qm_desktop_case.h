// A test case on a desktop of its own (see qm_desktop.h): a fresh work folder, the private X
// server with or without the window manager, and on failure a screenshot and the program's log.
// Include it last, as qm_desktop.h (Xlib's macros).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "qm_desktop.h"

namespace qm_test {

template <class Base>
class DesktopCase : public Base {
protected:
    // Makes the work folder "<temp>/<prefix><random>" and starts the desktop in it; skips the case
    // when Xvfb is not installed. Callers return when IsSkipped() or HasFatalFailure().
    void startDesktop(const std::string& prefix, bool withWm) {
        std::random_device rd;
        work_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(work_);
        std::string why;
        if (!desk_.start(work_ / "x", withWm, why)) {
            if (why.find("Xvfb") != std::string::npos) GTEST_SKIP() << why;
            FAIL() << why;
        }
    }
    // After a failure the screen (saved under the case's name) and `programLog`; then the desktop
    // and the work folder go.
    void stopDesktop(const std::string& programLog) {
        if (::testing::Test::HasFailure() && desk_.display())
            std::cerr << "screen: " << desk_.saveScreen(caseName()) << "\n" << programLog;
        desk_.stopAll();
        std::error_code ec;
        std::filesystem::remove_all(work_, ec);
    }
    // The running case's name, fit for a file name.
    static std::string caseName() {
        std::string n = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : n)
            if (c == '/') c = '_';
        return n;
    }

    std::filesystem::path work_;
    Desktop desk_;
};

// Names the parameter of a case run with and without the window manager.
inline std::string wmParamName(const ::testing::TestParamInfo<bool>& i) { return i.param ? "WithWm" : "NoWm"; }

}  // namespace qm_test
