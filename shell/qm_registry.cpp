/*
 * Owns the pages, tracks the current one and passes window messages and painting to it. Factories
 * collected by RegisterPageFactory run once, in order, at the first Registry() call, so a later
 * registration adds no page. Page pointers stay valid for the registry's lifetime because the list
 * is not changed after construction.
 */
#include "qm_registry.h"

#include <cstring>

namespace {

// A function static exists as soon as it is first used, so registration works even from another
// file's static initialiser.
std::vector<QM_PageFactory>& factories() {
    static std::vector<QM_PageFactory> list;
    return list;
}

bool sameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

PageRegistry::PageRegistry(std::vector<std::unique_ptr<QM_Kernel>> pages) {
    for (auto& p : pages)
        if (p) pages_.push_back(std::move(p));
    current_ = pages_.empty() ? nullptr : pages_.front().get();
}

PageRegistry::~PageRegistry() = default;

bool PageRegistry::switchTo(const char* requested) {
    if (!requested) return false;
    // The name may be previousName() itself, which this switch overwrites.
    char name[QM_PAGE_NAME_SIZE];
    // Page names are cut to the same 19 bytes, so an overlong request still matches its page.
    CopyBounded(name, sizeof name, requested);
    if (current_ && sameName(current_->name, name)) return true;
    if (current_) {
        CopyBounded(previous_, sizeof previous_, current_->name);
        // During leave the old page is still current, though previous_ already holds its name;
        // during enter the new page is current.
        current_->leave();
    }
    for (auto& p : pages_) {
        if (sameName(p->name, name)) {
            current_ = p.get();
            current_->enter();
            return true;
        }
    }
    return false;
}

const char* PageRegistry::currentName() const { return current_ ? current_->name : ""; }

void PageRegistry::setSceneBook(const char* bookPath, const char* sectionLabel) {
    // The cast yields null both when no page has the name and when the page lacks this interface;
    // the request is then dropped.
    if (auto* cinema = dynamic_cast<QM_SceneBookHolder*>(findPage("Cinema")))
        cinema->setSceneBook(bookPath, sectionLabel);
}

void PageRegistry::parkSceneRequest(const char* bookPath, const char* sectionLabel) {
    if (auto* minimize = dynamic_cast<QM_SceneRequestParking*>(findPage("Minimize")))
        minimize->parkSceneRequest(bookPath, sectionLabel);
}

bool PageRegistry::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return current_ && current_->handleMessage(window, message, wParam, lParam);
}

void PageRegistry::paint() {
    if (current_) current_->paint();
}

QM_Kernel* PageRegistry::findPage(const char* name) const {
    for (const auto& p : pages_)
        if (sameName(p->name, name)) return p.get();
    return nullptr;
}

void RegisterPageFactory(QM_PageFactory factory) {
    if (factory) factories().push_back(factory);
}

PageRegistry& Registry() {
    // A factory must not call Registry(): that would re-enter this static's initialisation, which
    // C++ leaves undefined.
    static PageRegistry registry([] {
        std::vector<std::unique_ptr<QM_Kernel>> pages;
        for (QM_PageFactory make : factories()) pages.push_back(make());
        return pages;
    }());
    return registry;
}
