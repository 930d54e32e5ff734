#include "qm_active.h"

QM_KernelActive::QM_KernelActive() : QM_Kernel("Active") {}
bool QM_KernelActive::step() { return StepAndReport(); }
