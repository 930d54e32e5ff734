#include "qm_context.h"

#include <cstring>

QM_AppContext::QM_AppContext() {
    // Until "SYSTEM.dat" is read the block is all zero, not the first-start defaults.
    std::memset(static_cast<void*>(&settings), 0, sizeof settings);
}

QM_AppContext& AppContext() {
    static QM_AppContext context;
    return context;
}
