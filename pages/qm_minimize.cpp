#include "qm_minimize.h"

QM_KernelMinimize::QM_KernelMinimize() : QM_Kernel("Minimize") {}
bool QM_KernelMinimize::step() { return StepAndReport(); }

void QM_KernelMinimize::parkSceneRequest(const char* bookPath, const char* sectionLabel) {
    pendingKind = QM_PENDING_SCENE;
    CopyBounded(parkedBook, sizeof parkedBook, bookPath);
    CopyBounded(parkedSection, sizeof parkedSection, sectionLabel);
}
