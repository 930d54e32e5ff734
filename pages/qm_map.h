// The town map: one button per place; pointing shows the place's name, clicking an open
// place goes there and plays the book the trigger index picks.
#pragma once

#include "qm_compositor.h"
#include "qm_event.h"
#include "qm_kernel.h"

#include <cstdint>

constexpr int QM_MAP_BUILDINGS = 12;

// One building: event id = its row, place index = event id + 1.
struct QM_MapBuilding {
    const char* control;  // skin control name
    const char* stem;     // picture name stem
    int32_t x, y;         // frame position
    bool open;
    const char* placeId;
    const char* name;  // shown while pointed at
};
extern const QM_MapBuilding kMapBuildings[QM_MAP_BUILDINGS];

class QM_KernelMap;

class QM_MapPageEventNode : public QM_EventNode {
public:
    explicit QM_MapPageEventNode(QM_KernelMap* page) : page_(page) {}
    // Value 1 hover, 2 press; other values and ids are ignored.
    int32_t handleEvent(int32_t eventId, const char* controlName, QM_EventValue value) override;

    // The page is going away: later events find nothing to act on.
    void detach() { page_ = nullptr; }

    int32_t lastHovered = 0;

private:
    QM_KernelMap* page_;
};

class QM_KernelMap : public QM_Kernel {
public:
    QM_KernelMap();
    ~QM_KernelMap() override;
    bool step() override;
    bool enter() override;
    bool leave() override;

    // Replaces the shown place name (null shows none).
    void showName(const char* text);

    uint32_t nameTextId = QM_TEXT_NONE;
    QM_MapPageEventNode* node = nullptr;  // owned by the event node list

private:
    QM_TextFont font_;  // the name's font, set by enter
};
