/*
 * Defines a constructor and a step for several pages: each constructor passes its page name to the
 * kernel base, and each step hands over to StepAndReport. Only the minimized page has more, a
 * method that stores a scene's book and section and marks the scene as pending.
 */
#include "qm_pages.h"

QM_KernelCalender::QM_KernelCalender() : QM_Kernel("Calender") {}
bool QM_KernelCalender::step() { return StepAndReport(); }

QM_KernelActive::QM_KernelActive() : QM_Kernel("Active") {}
bool QM_KernelActive::step() { return StepAndReport(); }

QM_KernelMap::QM_KernelMap() : QM_Kernel("Map") {}
bool QM_KernelMap::step() { return StepAndReport(); }

QM_KernelPhone::QM_KernelPhone() : QM_Kernel("Phone") {}
bool QM_KernelPhone::step() { return StepAndReport(); }

QM_KernelMinimize::QM_KernelMinimize() : QM_Kernel("Minimize") {}
bool QM_KernelMinimize::step() { return StepAndReport(); }

void QM_KernelMinimize::parkSceneRequest(const char* bookPath, const char* sectionLabel) {
    // Overwrites whatever kind was pending before.
    pendingKind = QM_PENDING_SCENE;
    CopyBounded(parkedBook, sizeof parkedBook, bookPath);
    CopyBounded(parkedSection, sizeof parkedSection, sectionLabel);
}

QM_KernelAlbum::QM_KernelAlbum() : QM_Kernel("Album") {}
bool QM_KernelAlbum::step() { return StepAndReport(); }

QM_PunchBoard::QM_PunchBoard() : QM_Kernel("PunchBoard") {}
bool QM_PunchBoard::step() { return StepAndReport(); }
