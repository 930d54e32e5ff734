/*
 * Brings the game up in the root page's first step and then serves the window's own buttons.
 * Settings come first, then the agreement, the window, the button bindings, the saved records and
 * the first page. The bindings tie each control in the table to an event id and one event node,
 * whose handler turns a press into a page switch, a zoom, a dialog or the quit flag.
 */
#include "qm_bios.h"

#include "qm_card.h"
#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_dialogs.h"
#include "qm_logic.h"
#include "qm_player.h"
#include "qm_registry.h"
#include "qm_skin.h"
#include "qm_sound.h"

const QM_SystemButton kSystemButtons[9] = {
    {kSystemClose, "Close"},       {kSystemMinimize, "Minimize"}, {kSystemMaxisize, "Maxisize"},
    {kSystemAlbum, "Album"},       {kSystemCalendar, "Calendar"}, {kSystemActive, "Active"},
    {kSystemMap, "Map"},           {kSystemPhone, "Phone"},       {kSystemSettings, "System"},
};

QM_KernelBios::QM_KernelBios() : QM_Kernel("BIOS") {}

bool QM_KernelBios::step() {
    // An initialisation that returns early leaves this false, but it has also set quitRequested,
    // so the main loop ends before a second attempt. Returning false skips present for this pass.
    if (!initialised) {
        initialise();
        return false;
    }
    return StepAndReport();
}

namespace {

bool fileReadable(const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

void disableButton(const char* name) {
    QM_UiControl* c = TheSkinWindow().findControl(name);
    // The type check is what makes the downcast valid; a missing control is ignored.
    if (c && c->controlType == QM_CONTROL_BUTTON) static_cast<QM_UiControl_Button*>(c)->setState(QM_BUTTON_DISABLED);
}

}  // namespace

void QM_KernelBios::initialise() {
    QM_AppContext& app = AppContext();
    QM_MemoryCard* card = MemoryCard();
    if (!card) {
        app.quitRequested = 1;
        return;
    }
    loadSettings(card, app.settings);
    // Acceptance clears the flag in memory only; ShutdownSave later writes it to the card.
    if (app.settings.agreementPending) {
        // Declining still creates the window for this one iteration; the flag stays set.
        if (openAgreementDialog()) app.settings.agreementPending = 0;
        else app.quitRequested = 1;
    }
    SkinWindow& skin = TheSkinWindow();
    // recordsLoaded is still false here, so a failed window leaves the card unwritten.
    if (!skin.createWindow()) {
        app.quitRequested = 1;
        return;
    }
    auto* node = new QM_SystemEventNode();
    addNode(node);
    for (const QM_SystemButton& b : kSystemButtons) skin.bindControl(b.control, node->nodeId, b.eventId);
    TheCompositor().init(app.settings.windowWidth, app.settings.windowHeight, app.mainWindow);
    LoadPlayer(Player());
    LoadLogic(Logic());
    recordsLoaded = true;
    skin.drawAll(&TheCompositor());
    // Transitions are disarmed just for the switch to the first page.
    SetTransitionsArmed(false);
    disableButton("Event");
    disableButton("Info");
    PageRegistry& pages = Registry();
    // ShutdownSave deletes a played start book, so the next start finds none and opens "Calender".
    if (fileReadable(QM_START_BOOK)) {
        pages.setSceneBook(QM_START_BOOK, "START");
        pages.switchTo("Cinema");
        startBookPlayed = true;
    } else {
        pages.switchTo("Calender");
    }
    SetTransitionsArmed(true);
    initialised = true;
}

int32_t QM_SystemEventNode::lastHovered = 0;

QM_SystemEventNode::QM_SystemEventNode(PageRegistry* pages) : pages_(pages) {}

int32_t QM_SystemEventNode::handleEvent(int32_t eventId, const char*, QM_EventValue value) {
    // Going from button 1 to 2 and back plays three sounds; leaving 1 for empty space and
    // returning plays only the first.
    if (value == 1 && eventId != lastHovered) {
        PlaySoundEffect("OverButton.wav");
        lastHovered = eventId;
    }
    if (value != 2) return 0;
    PlaySoundEffect("Click.wav");
    PageRegistry& pages = pages_ ? *pages_ : Registry();
    switch (eventId) {
    // The main loop tests this flag between passes, so the current pass still finishes.
    case kSystemClose: AppContext().quitRequested = 1; return 1;
    case kSystemMinimize: pages.switchTo("Minimize"); return 1;
    case kSystemMaxisize:
        if (QM_Kernel* page = pages.current()) page->toggleZoom();
        return 1;
    case kSystemAlbum: pages.switchTo("Album"); return 1;
    case kSystemCalendar: pages.switchTo("Calender"); return 1;
    case kSystemActive: pages.switchTo("Active"); return 1;
    case kSystemMap: pages.switchTo("Map"); return 1;
    case kSystemPhone: pages.switchTo("Phone"); return 1;
    case kSystemSettings: openSettingsDialog(); return 1;
    }
    return 0;
}
