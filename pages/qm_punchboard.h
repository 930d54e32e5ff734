// The reel mini-game.
#pragma once

#include "qm_kernel.h"

class QM_PunchBoard : public QM_Kernel {
public:
    QM_PunchBoard();
    bool step() override;
};
