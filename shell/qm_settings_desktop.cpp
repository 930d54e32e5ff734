// The settings calls that measure the real desktop (user32).
#include "qm_settings.h"

namespace {

// Without a desktop rectangle only the left and top edges can be checked.
RECT desktopRect() {
    RECT r{0, 0, 0, 0};
    if (!GetWindowRect(GetDesktopWindow(), &r)) r = RECT{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    return r;
}

}  // namespace

bool loadSettings(QM_MemoryCard* card, SystemSettings& settings) {
    return loadSettings(card, settings, desktopRect());
}

void clampPosition(SystemSettings& settings) { clampPosition(settings, desktopRect()); }
