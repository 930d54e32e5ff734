// Shared pieces of the authoring tests: a folder of one's own per test, paths in the form
// the file choosers hand over (Z:\... with backslashes), a host that records what the
// tool would have asked or shown, and raw file bytes.
#pragma once

#include "qs_project.h"
#include "qw_hooks.h"

#include <commdlg.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// File contents; the test sources are compiled to GBK like the programs, so plain
// literals compare as they are.
using Bytes = std::string;

inline Bytes readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(b.data(), (std::streamsize)b.size());
}

// Zero-terminated texts laid end to end, as the project, index and book files hold them.
inline Bytes texts(std::initializer_list<std::string> parts) {
    Bytes b;
    for (const std::string& s : parts) {
        b += s;
        b.push_back('\0');
    }
    return b;
}

class RecordingHost : public MemoryProjectHost {
public:
    std::vector<std::pair<std::string, std::string>> messages;  // caption, text
    std::vector<std::string> answers;                           // next chooser answers; "" cancels
    int chooserCalls = 0;
    DWORD lastFlags = 0;
    std::string lastFilter;  // its texts joined with '|'
    int resets = 0;

    bool ChooseOpenFile(DWORD flags, const char* filter, char* out) override { return answer(flags, filter, out); }
    bool ChooseSaveFile(DWORD flags, const char* filter, char* out) override { return answer(flags, filter, out); }
    void ShowMessage(const char* text, const char* caption) override { messages.emplace_back(caption, text); }
    void ResetContent() override {
        ++resets;
        MemoryProjectHost::ResetContent();
    }

private:
    bool answer(DWORD flags, const char* filter, char* out) {
        ++chooserCalls;
        lastFlags = flags;
        lastFilter.clear();
        for (const char* p = filter; *p; p += strlen(p) + 1) lastFilter += std::string(p) + '|';
        if (answers.empty()) return false;
        std::string a = answers.front();
        answers.erase(answers.begin());
        if (a.empty()) return false;
        strcpy(out, a.c_str());
        return true;
    }
};

// Fails the file operations named `op` on host paths ending in `suffix`.
struct FileFault {
    static inline std::string op, suffix;
    static bool hook(const char* operation, const char* hostPath) {
        std::string p = hostPath;
        return op == operation && p.size() >= suffix.size() &&
               p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    FileFault(std::string operation, std::string pathSuffix) {
        op = std::move(operation);
        suffix = std::move(pathSuffix);
        qw_set_file_fault_hook(&FileFault::hook);
    }
    ~FileFault() { qw_set_file_fault_hook(nullptr); }
};

class AuthoringTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!isalnum((unsigned char)c)) c = '_';
        dir = fs::temp_directory_path() / ("qs_authoring_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The Windows form of a file in the test's folder, as a chooser would give it.
    std::string win(const std::string& name) const { return qw_windows_path((dir / name).string()); }

    // A step record filled from (slot, text) pairs, listed at the end of the step list.
    void addStep(const std::string& name, std::initializer_list<std::pair<int, std::string>> slots) {
        VacHandle h = vac.Create(name.c_str(), kStepSlots);
        for (auto& [k, t] : slots) vac.Set(h, k, t.c_str());
        host.ListAddItem(name.c_str());
    }
    std::string slot(const char* record, int k) {
        char buf[kVacSlotSize] = {};
        vac.Get(vac.Find(record), k, buf);
        return buf;
    }

    fs::path dir;
    Vac vac;
    RecordingHost host;
};
