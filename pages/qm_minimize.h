// Minimized mode: the game lives in the tray and parks scene requests.
#pragma once

#include <cstdint>

#include "qm_kernel.h"

// Pending kinds of the minimized page.
constexpr int32_t QM_PENDING_NONE = 0;
constexpr int32_t QM_PENDING_SCENE = 1;
constexpr int32_t QM_PENDING_MESSAGE = 2;
constexpr int QM_PARKED_TEXT_SIZE = 256;

class QM_KernelMinimize : public QM_Kernel, public QM_SceneRequestParking {
public:
    QM_KernelMinimize();
    bool step() override;
    // Pending kind 1 with the book and section (null keeps the value parked before).
    void parkSceneRequest(const char* bookPath, const char* sectionLabel) override;

    int32_t pendingKind = QM_PENDING_NONE;
    char parkedBook[QM_PARKED_TEXT_SIZE] = {};
    char parkedSection[QM_PARKED_TEXT_SIZE] = {};
    uint8_t iconToggle = 0;
};
