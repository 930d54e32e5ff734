// The game's settings, kept on the memory card as the 52-byte record "SYSTEM.dat".
#pragma once

#include <windows.h>

#include <cstdint>

#include "qm_card.h"

// Thirteen 32-bit little-endian fields, stored byte for byte; the initialisers are the
// defaults of a first start.
struct SystemSettings {
    int32_t agreementPending = 1;  // the agreement dialog shows while 1
    int32_t windowWidth = 480;
    int32_t windowHeight = 272;
    int32_t clientWidth = 480;
    int32_t clientHeight = 272;
    int32_t windowX = 100;  // unsigned 16-bit value of the window-move message
    int32_t windowY = 100;
    int32_t zoom = 1;  // 1 or 2
    int32_t soundOn = 1;
    int32_t reserved = 0;
    int32_t transitionOn = 1;
    int32_t autoStart = 1;  // start-with-system / auto-update switch, shown but never changed
    int32_t dialogueSpeed = 8;  // 0 to 16 in steps of 2
};
static_assert(sizeof(SystemSettings) == 52);

inline constexpr char kSettingsRecordName[] = "SYSTEM.dat";

// Reads "SYSTEM.dat" from the card: a record of exactly 52 bytes is taken and its position
// clamped to `desktop`; anything else (no card, no record, another size) gives the defaults.
// True when the record was taken.
bool loadSettings(QM_MemoryCard* card, SystemSettings& settings, const RECT& desktop);
// The same against the desktop window's rectangle.
bool loadSettings(QM_MemoryCard* card, SystemSettings& settings);
// Writes the 52-byte record; false when the card refuses it.
bool saveSettings(QM_MemoryCard* card, const SystemSettings& settings);

// Puts a window that starts left of or above the screen, or at or beyond its right or
// bottom edge, back at 0 on that axis.
void clampPosition(SystemSettings& settings, const RECT& desktop);
// The same against the desktop window's rectangle.
void clampPosition(SystemSettings& settings);
