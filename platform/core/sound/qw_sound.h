// Sound in the core: PlaySoundA and the filter graph run on GStreamer. What the window
// core, the drivers and the tests reach besides the Win32 calls themselves.
#pragma once

#include "windows.h"

#include <string>

// Headless sound: every pipeline ends in a fake sink that does not wait for the clock,
// files are still decoded in full, and playing time runs on GetTickCount (the virtual
// clock of the headless driver). Defaults to QUILMAR_DRIVER=headless; the driver
// selection may set it once at start (tests switch it to exercise the real path).
void qw_sound_set_headless(bool headless);
bool qw_sound_headless();

// Delivers what the pipelines have to report (completion and errors of the filter
// graphs, the end of a sound effect). Every sound call polls too; a message loop calls
// this when its queue is empty so notify windows get their messages without the program
// calling into the graph.
void qw_sound_poll();

// How long a message loop may wait before qw_sound_poll has something to deliver: the
// milliseconds until a headless graph completes (virtual time), a short interval while a
// real graph runs, INFINITE when no graph is running.
DWORD qw_sound_wait_hint();

// Every "sound" and "music" line of the event log is also handed here (null: none), so
// tests can read them without a driver.
void qw_sound_set_log_observer(void (*observer)(const char* line));

// The sound effect being heard now: the name PlaySoundA was given (GBK), empty when
// nothing plays.
std::string qw_sound_current();

// Hundredths of a decibel (IBasicAudio volume, -10000..0) -> linear gain; -10000 is silence.
double qw_sound_db100_to_gain(long db100);

// UTF-16 (WCHAR, NUL-terminated) -> UTF-8; unpaired surrogates become U+FFFD.
std::string qw_utf16_to_utf8(const WCHAR* text);
