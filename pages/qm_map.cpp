#include "qm_map.h"

QM_KernelMap::QM_KernelMap() : QM_Kernel("Map") {}
bool QM_KernelMap::step() { return StepAndReport(); }
