// The scene page "Cinema": plays a book from a section label.
#pragma once

#include "qm_kernel.h"

constexpr int QM_SCENE_TEXT_SIZE = 50;

class QM_KernelCinema : public QM_Kernel, public QM_SceneBookHolder {
public:
    QM_KernelCinema();
    bool step() override;
    // Each cut to 49 bytes; null keeps the value held.
    void setSceneBook(const char* bookPath, const char* sectionLabel) override;

    char bookPath[QM_SCENE_TEXT_SIZE] = {};
    char sectionLabel[QM_SCENE_TEXT_SIZE] = {};
};
