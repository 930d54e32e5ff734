#include "qm_phone.h"

QM_KernelPhone::QM_KernelPhone() : QM_Kernel("Phone") {}
bool QM_KernelPhone::step() { return StepAndReport(); }
