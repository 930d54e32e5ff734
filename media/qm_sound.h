// Sound effects: short .wav files of "Data\Sound\", played when the settings' sound switch is on.
#pragma once

// Plays "Data\Sound\" + fileName asynchronously (cutting off an effect still playing); nothing when the
// sound switch is off or the path would not fit. Never waits, never reports a failure: always true.
bool PlaySoundEffect(const char* fileName);

// The settings live above media: the shell registers how to read the sound switch. Without one (or with
// null) the switch reads as on.
void SetSoundSwitch(bool (*soundOn)());
