#include "qm_settings.h"

namespace {

// Sizes no skin asks for; beyond them the frame buffers could not be allocated.
constexpr int32_t kMaxWindowSide = 4096;
constexpr int32_t kMaxDialogueSpeed = 16;

void keepWithin(int32_t& value, int32_t low, int32_t high, int32_t fallback) {
    if (value < low || value > high) value = fallback;
}

// A damaged record must not hand absurd sizes or a zoom the output cannot draw to the
// window and the compositor.
void sanitize(SystemSettings& s) {
    const SystemSettings d;
    keepWithin(s.windowWidth, 1, kMaxWindowSide, d.windowWidth);
    keepWithin(s.windowHeight, 1, kMaxWindowSide, d.windowHeight);
    keepWithin(s.clientWidth, 1, kMaxWindowSide, d.clientWidth);
    keepWithin(s.clientHeight, 1, kMaxWindowSide, d.clientHeight);
    keepWithin(s.zoom, 1, 2, d.zoom);
    keepWithin(s.dialogueSpeed, 0, kMaxDialogueSpeed, d.dialogueSpeed);
}

}  // namespace

bool loadSettings(QM_MemoryCard* card, SystemSettings& settings, const RECT& desktop) {
    const QM_CardEntry* e = FindRecord(card, kSettingsRecordName);
    SystemSettings read;
    if (!e || e->length != sizeof read || !ReadRecord(card, e->id, &read, sizeof read)) {
        settings = SystemSettings{};
        return false;
    }
    sanitize(read);
    clampPosition(read, desktop);
    settings = read;
    return true;
}

bool saveSettings(QM_MemoryCard* card, const SystemSettings& settings) {
    return WriteRecord(card, kSettingsRecordName, &settings, sizeof settings) == 1;
}

void clampPosition(SystemSettings& s, const RECT& desktop) {
    if (s.windowX < 1) s.windowX = 0;
    if (s.windowY < 1) s.windowY = 0;
    // 64-bit, so a huge size read from the card cannot overflow the edge.
    if ((int64_t)s.windowY >= (int64_t)desktop.bottom - s.windowHeight) s.windowY = 0;
    if ((int64_t)s.windowX >= (int64_t)desktop.right - s.windowWidth) s.windowX = 0;
}
