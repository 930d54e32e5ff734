// A headless game window in a fresh folder that is also the current directory (page
// pictures are relative paths), a registry of the real page under test among recording
// stand-ins, and the registry serving as the window's page host and the logic's seam.
#pragma once

#include "skin_fixture.h"

#include "qm_compositor.h"
#include "qm_kernel.h"
#include "qm_logic.h"
#include "qm_registry.h"
#include "qw_seams.h"

#include <memory>
#include <string>
#include <vector>

// A page that only notes its entries and exits.
class StandInPage : public QM_Kernel {
public:
    StandInPage(const char* pageName, std::vector<std::string>* journal) : QM_Kernel(pageName), journal_(journal) {}
    bool enter() override {
        journal_->push_back(std::string("enter ") + name);
        return true;
    }
    bool leave() override {
        journal_->push_back(std::string("leave ") + name);
        return true;
    }

private:
    std::vector<std::string>* journal_;
};

// The scene page as the minimized page sees it: the book it was given, noted at entry.
class StandInCinema : public StandInPage, public QM_SceneBookHolder {
public:
    explicit StandInCinema(std::vector<std::string>* journal) : StandInPage("Cinema", journal) {}
    void setSceneBook(const char* bookPath, const char* sectionLabel) override {
        CopyBounded(book, sizeof book, bookPath);
        CopyBounded(section, sizeof section, sectionLabel);
    }
    bool enter() override {
        played.push_back(std::string(book) + "|" + section);
        return StandInPage::enter();
    }
    char book[50] = {};
    char section[50] = {};
    std::vector<std::string> played;
};

class PageTest : public SkinTest {
public:
    std::unique_ptr<PageRegistry> registry;
    std::vector<std::string> journal;

    void SetUp() override {
        SkinTest::SetUp();
        ASSERT_GT(GetCurrentDirectoryA(sizeof oldDir_, oldDir_), 0u);
        ASSERT_TRUE(SetCurrentDirectoryA(winDir.c_str()));
        Logic() = LogicState{};
        std::strcpy(Logic().impression, "无");
        qw_headless::advance(10000);  // tick counts well past any period
        clearTexts();
    }
    void TearDown() override {
        SetPageSeam(nullptr);
        SkinTest::TearDown();
        registry.reset();
        clearTexts();
        Logic() = LogicState{};
        SetCurrentDirectoryA(oldDir_);
    }

    // The first page is current, not yet entered (as the root page is at start).
    void makeRegistry(std::vector<std::unique_ptr<QM_Kernel>> pages) {
        registry = std::make_unique<PageRegistry>(std::move(pages));
        SetSkinPageHost(registry.get());
        SetPageSeam(registry.get());
    }

    // Main-loop iterations of the current page, each followed by `ms` of virtual time.
    void steps(int count, DWORD ms = 10) {
        for (int i = 0; i < count; ++i) {
            registry->current()->step();
            qw_headless::advance(ms);
        }
    }

    void script(const std::string& line) {
        std::string error;
        ASSERT_TRUE(qw_headless::runLine(line, &error)) << line << ": " << error;
    }

    // Log lines containing `needle` (UTF-8).
    static std::vector<std::string> logLines(const std::string& needle) {
        std::vector<std::string> out;
        for (const std::string& l : qw_headless::log())
            if (l.find(needle) != std::string::npos) out.push_back(l);
        return out;
    }

    // The game's one compositor keeps its texts from test to test.
    static void clearTexts() {
        std::vector<uint32_t> ids;
        for (const auto& t : TheCompositor().texts()) ids.push_back(t->id);
        for (uint32_t id : ids) TheCompositor().removeText(id);
    }

    // The texts in the compositor's list, in order.
    static std::vector<const TextItem*> texts() {
        std::vector<const TextItem*> out;
        for (const auto& t : TheCompositor().texts()) out.push_back(t.get());
        return out;
    }
    static const TextItem* textAt(int left, int top) {
        for (const auto& t : TheCompositor().texts())
            if (t->left == left && t->top == top) return t.get();
        return nullptr;
    }

private:
    char oldDir_[MAX_PATH] = {};
};
