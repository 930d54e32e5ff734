// The root page "BIOS": its first step initialises the whole game and hands over to the
// first real page; it is current again at shutdown. Its event node serves the window's
// own buttons on every page.
#pragma once

#include <cstdint>

#include "qm_event.h"
#include "qm_kernel.h"

class PageRegistry;

inline constexpr char QM_START_BOOK[] = "Data\\Game\\Books\\Start.book";

class QM_KernelBios : public QM_Kernel {
public:
    QM_KernelBios();
    // First call: the initialisation, false. Later calls: one message, the frame flag.
    bool step() override;

    bool initialised = false;
    bool startBookPlayed = false;  // the shutdown deletes the start book
    // The player and logic records came from the card: only then may the clock work on them and
    // the shutdown write them back. A start that fails before leaves the card as it was.
    bool recordsLoaded = false;

private:
    void initialise();
};

// Event ids of the window's buttons.
enum QM_SystemEvent : int32_t {
    kSystemClose = 1,
    kSystemMinimize = 2,
    kSystemMaxisize = 3,
    kSystemAlbum = 4,
    kSystemCalendar = 5,
    kSystemActive = 6,
    kSystemMap = 7,
    kSystemPhone = 8,
    kSystemSettings = 9,
};

struct QM_SystemButton {
    int32_t eventId;
    const char* control;  // as the skin's AddButton spells it
};
extern const QM_SystemButton kSystemButtons[9];

class QM_SystemEventNode : public QM_EventNode {
public:
    // Acts on `pages` (the game's registry when null).
    explicit QM_SystemEventNode(PageRegistry* pages = nullptr);
    // Hover (1): "OverButton.wav" once per newly hovered button. Press (2): "Click.wav" and
    // the button's action; 1 when an action was performed.
    int32_t handleEvent(int32_t eventId, const char* controlName, QM_EventValue value) override;

    // The button whose hover sound played last; kept while the mouse is elsewhere.
    static int32_t lastHovered;

private:
    PageRegistry* pages_;
};
