#include "qm_punchboard.h"

QM_PunchBoard::QM_PunchBoard() : QM_Kernel("PunchBoard") {}
bool QM_PunchBoard::step() { return StepAndReport(); }
