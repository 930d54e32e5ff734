/*
 * Builds the path of a sound file and hands it to PlaySoundA, unless the registered switch reads
 * as off.
 */
#include "qm_sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

namespace {
bool (*g_soundOn)() = nullptr;
constexpr const char* kSoundFolder = "Data\\Sound\\";
}  // namespace

void SetSoundSwitch(bool (*soundOn)()) { g_soundOn = soundOn; }

bool PlaySoundEffect(const char* fileName) {
    if (g_soundOn && !g_soundOn()) return true;
    if (!fileName) return true;
    char path[MAX_PATH];
    size_t folder = std::strlen(kSoundFolder);
    size_t name = std::strlen(fileName);
    // A cut path would name some other file.
    if (folder + name >= sizeof path) return true;
    // The folder takes 11 characters, so names up to 248 fit in 260 bytes with the NUL that name +
    // 1 copies.
    std::memcpy(path, kSoundFolder, folder);
    std::memcpy(path + folder, fileName, name + 1);
    PlaySoundA(path, nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC);
    return true;
}
