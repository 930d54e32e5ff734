// The activity page: the six slots of the day's plan.
#pragma once

#include "qm_compositor.h"
#include "qm_event.h"
#include "qm_kernel.h"
#include "qm_skin.h"

#include <cstdint>

class QM_KernelActive;

// Event ids: 0-9 the Set buttons (kind id + 1), 10-15 the slot buttons, 16 start, 17 cancel.
constexpr int32_t QM_ACTIVE_EVENT_SLOT = 10;
constexpr int32_t QM_ACTIVE_EVENT_START = 16;
constexpr int32_t QM_ACTIVE_EVENT_CANCEL = 17;

class QM_ActivePageEventNode : public QM_EventNode {
public:
    explicit QM_ActivePageEventNode(QM_KernelActive* page) : page_(page) {}
    int32_t handleEvent(int32_t eventId, const char* controlName, QM_EventValue value) override;
    // The node outlives the page in the node list; after this it ignores events.
    void detach() { page_ = nullptr; }

    // -1 so that the first hover over any Set button sounds.
    int32_t lastHovered = -1;

private:
    QM_KernelActive* page_;
};

class QM_KernelActive : public QM_Kernel {
public:
    QM_KernelActive();
    ~QM_KernelActive() override;
    bool step() override;
    bool enter() override;
    bool leave() override;

    // What the controls ask for.
    void selectActivity(uint32_t kind);
    void clearSlot(int slot);
    void start();
    void cancel();

    // Milliseconds between the figure's frames: a fresher player moves faster.
    static uint32_t FigureInterval(int32_t strength);

    uint32_t moneyTextId = QM_TEXT_NONE;
    bool figureLoaded = false;
    SkinWindow::KeptControl figure_;  // the figure's box, looked up once per change of the controls
    QM_ActivePageEventNode* node = nullptr;  // owned by the node list

private:
    void refreshBars();
    void refreshProgress();
    void setSlotButton(int slot);
    void disableBegunSlots();
    void addStartButtons();
    void removeControls();

    QM_TextFont font_;  // the page's font, set again for the money text
};
