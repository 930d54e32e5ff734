// The album of titles, items and actors.
#pragma once

#include "qm_kernel.h"

class QM_KernelAlbum : public QM_Kernel {
public:
    QM_KernelAlbum();
    bool step() override;
};
