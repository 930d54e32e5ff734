#include "qm_album.h"

QM_KernelAlbum::QM_KernelAlbum() : QM_Kernel("Album") {}
bool QM_KernelAlbum::step() { return StepAndReport(); }
