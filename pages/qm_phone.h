// The phone: dialling and contacts.
#pragma once

#include "qm_kernel.h"

class QM_KernelPhone : public QM_Kernel {
public:
    QM_KernelPhone();
    bool step() override;
};
