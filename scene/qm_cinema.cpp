#include "qm_cinema.h"

QM_KernelCinema::QM_KernelCinema() : QM_Kernel("Cinema") {}

bool QM_KernelCinema::step() { return StepAndReport(); }

void QM_KernelCinema::setSceneBook(const char* book, const char* section) {
    CopyBounded(bookPath, sizeof bookPath, book);
    CopyBounded(sectionLabel, sizeof sectionLabel, section);
}
