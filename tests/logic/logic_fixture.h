// Shared set-up of the logic tests: a temporary game folder made current, a virtual local time, a
// scripted random source and a page seam that records what the logic asked of the pages.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qw_hooks.h"
#include "qm_logic.h"
#include "qm_sound.h"

struct SeamCall {
    std::string op;       // "switch", "scene", "park"
    std::string book;     // "(null)" for a value not given
    std::string section;
};

class RecordingSeam : public QM_PageSeam {
public:
    std::string current = "Map";
    std::string previous;
    std::vector<SeamCall> calls;

    bool switchTo(const char* name) override {
        calls.push_back({"switch", name, ""});
        if (current != name) {
            previous = current;
            current = name;
        }
        return true;
    }
    const char* currentName() const override { return current.c_str(); }
    const char* previousName() const override { return previous.c_str(); }
    void setSceneBook(const char* bookPath, const char* sectionLabel) override {
        calls.push_back({"scene", orNull(bookPath), orNull(sectionLabel)});
    }
    void parkSceneRequest(const char* bookPath, const char* sectionLabel) override {
        calls.push_back({"park", orNull(bookPath), orNull(sectionLabel)});
    }
    // The scene requests made, as "book|section".
    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (const SeamCall& c : calls)
            if (c.op == "scene") out.push_back(c.book + "|" + c.section);
        return out;
    }

private:
    static std::string orNull(const char* s) { return s ? s : "(null)"; }
};

class LogicTest : public ::testing::Test {
protected:
    RecordingSeam seam;

    void SetUp() override;
    void TearDown() override;

    // Virtual local time.
    static void SetClock(int year, int month, int day, int hour, int minute = 0, int second = 0);
    // Values the logic's random source returns next; 0 once they are used up.
    static void QueueRandom(std::initializer_list<int> values);
    static size_t RandomLeft();

    // Files of the temporary folder (relative paths, created with their folders).
    static void PutFile(const std::string& path, const std::string& bytes);
    static void MakeFolder(const std::string& path);

    // Writes a record straight to the card, bypassing the logic.
    static void PutRecord(const char* name, const std::string& bytes);
    // The bytes of a record, or false when the card has none.
    static bool GetRecord(const char* name, std::string& bytes);

    // A .idx file in the books folder: the count string, the conditions, and the trailer the tool writes.
    static void WriteIdx(const std::string& fileName, const std::vector<std::string>& conditions,
                         const std::string& count = "6");

private:
    char savedDir_[MAX_PATH] = {};
    std::string tempDir_;
};

// Six conditions that hold anywhere at any time while no title is worn.
std::vector<std::string> OpenConditions();
