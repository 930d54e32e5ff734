// A scratch folder that is the current directory for the duration of one test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qw_hooks.h"

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qwk-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    void TearDown() override {
        qw_set_file_fault_hook(nullptr);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(root_);
    }
    // Host-side helpers, so the calls under test are not used to check themselves.
    void put(const std::string& rel, const std::string& content = "") {
        std::filesystem::path p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    void mkdir(const std::string& rel) { std::filesystem::create_directories(root_ / rel); }
    std::string get(const std::string& rel) {
        std::ifstream in(root_ / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& rel) { return std::filesystem::exists(root_ / rel); }
    std::string host(const std::string& rel) { return (root_ / rel).string(); }

    std::filesystem::path root_, old_;
};

// GBK bytes of a UTF-8 literal (the sources are compiled to GBK, so u8 keeps UTF-8).
inline std::string gbk(const char8_t* utf8) { return qw_utf8_to_gbk((const char*)utf8); }
