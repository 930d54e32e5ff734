// The town map.
#pragma once

#include "qm_kernel.h"

class QM_KernelMap : public QM_Kernel {
public:
    QM_KernelMap();
    bool step() override;
};
