// How the game logic reaches the pages. The page registry, the scene page and the minimized page live in
// libraries above the logic, so the shell implements this interface and registers it at start.
#pragma once

class QM_PageSeam {
public:
    virtual ~QM_PageSeam() = default;

    // Makes the page called `name` current: the old page's leave, then the new page's enter. Returns true
    // and does nothing when that page is current already; false when no page has that name (the old page
    // has been left all the same).
    virtual bool switchTo(const char* name) = 0;
    // Name of the current page.
    virtual const char* currentName() const = 0;
    // Name of the page that was current before the last effective switch; "" at start.
    virtual const char* previousName() const = 0;

    // Gives the scene page ("Cinema") a book path and a section label to play from at its next entry.
    // A null argument is "not given": the scene page keeps the value it had. Callers pass at most
    // 49 characters each.
    virtual void setSceneBook(const char* bookPath, const char* sectionLabel) = 0;
    // Parks a scene request in the minimized page ("Minimize"), which plays it when the player restores
    // the game: pending kind 1, book path and section label copied (null = not given). A later request
    // replaces an earlier one.
    virtual void parkSceneRequest(const char* bookPath, const char* sectionLabel) = 0;
};

// The seam the logic uses; null until the shell registers one (requests are then dropped).
void SetPageSeam(QM_PageSeam* seam);
QM_PageSeam* PageSeam();
