// The page registry: every page of the game in creation order, the current one, and
// switching between them by name. It is also how the logic and the skin window reach the
// pages (the seams those lower libraries define).
#pragma once

#include <memory>
#include <vector>

#include "qm_kernel.h"
#include "qm_page_seam.h"
#include "qm_skin.h"

class PageRegistry : public QM_PageSeam, public QM_SkinPageHost {
public:
    // The first page becomes current.
    explicit PageRegistry(std::vector<std::unique_ptr<QM_Kernel>> pages);
    ~PageRegistry() override;
    PageRegistry(const PageRegistry&) = delete;
    PageRegistry& operator=(const PageRegistry&) = delete;

    // The current page's leave, then the named page's enter. True and nothing done when
    // that page is current already; false when no page has the name (the old page has been
    // left all the same and stays current).
    bool switchTo(const char* name) override;
    const char* currentName() const override;
    const char* previousName() const override { return previous_; }
    void setSceneBook(const char* bookPath, const char* sectionLabel) override;
    void parkSceneRequest(const char* bookPath, const char* sectionLabel) override;

    bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint() override;

    // The first page in creation order with exactly that name, or null.
    QM_Kernel* findPage(const char* name) const;
    QM_Kernel* current() const { return current_; }
    size_t size() const { return pages_.size(); }
    QM_Kernel* at(size_t index) const { return index < pages_.size() ? pages_[index].get() : nullptr; }

private:
    char previous_[QM_PAGE_NAME_SIZE] = {};
    std::vector<std::unique_ptr<QM_Kernel>> pages_;
    QM_Kernel* current_ = nullptr;
};

// The game's pages live in libraries above the shell; the executable registers their
// constructors, in creation order, before the registry is first used.
using QM_PageFactory = std::unique_ptr<QM_Kernel> (*)();
void RegisterPageFactory(QM_PageFactory factory);

// The game's registry, constructed (with every registered page) on first use.
PageRegistry& Registry();
