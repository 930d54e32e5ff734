// The life pages, the phone, the album, minimized mode and the mini-game.
#pragma once

#include <cstdint>

#include "qm_kernel.h"

class QM_KernelCalender : public QM_Kernel {
public:
    QM_KernelCalender();
    bool step() override;
};

class QM_KernelActive : public QM_Kernel {
public:
    QM_KernelActive();
    bool step() override;
};

class QM_KernelMap : public QM_Kernel {
public:
    QM_KernelMap();
    bool step() override;
};

class QM_KernelPhone : public QM_Kernel {
public:
    QM_KernelPhone();
    bool step() override;
};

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

class QM_KernelAlbum : public QM_Kernel {
public:
    QM_KernelAlbum();
    bool step() override;
};

class QM_PunchBoard : public QM_Kernel {
public:
    QM_PunchBoard();
    bool step() override;
};
