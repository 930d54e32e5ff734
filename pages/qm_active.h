// The activity page: the six slots of the day's plan.
#pragma once

#include "qm_kernel.h"

class QM_KernelActive : public QM_Kernel {
public:
    QM_KernelActive();
    bool step() override;
};
