#include "qm_calender.h"

QM_KernelCalender::QM_KernelCalender() : QM_Kernel("Calender") {}
bool QM_KernelCalender::step() { return StepAndReport(); }
