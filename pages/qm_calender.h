// The calendar page: the month with Gregorian and lunar dates.
#pragma once

#include "qm_kernel.h"

class QM_KernelCalender : public QM_Kernel {
public:
    QM_KernelCalender();
    bool step() override;
};
