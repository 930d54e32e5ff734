// The game's spine: the entry steps, the main loop and the shutdown save.
#pragma once

#include <windows.h>

class PageRegistry;

// Cuts a path at its last backslash (the backslash becomes the end); the first character
// is never taken as one. A path without a backslash stays as it is.
void CutAtLastBackslash(char* path);

// One main-loop pass: the current page's step and, when it reports a new frame, that same
// page's present; then `tick` (the game clock), a tick count into the page's seed pool and
// the 10 ms sleep.
void RunIteration(PageRegistry& pages, void (*tick)());
// Iterations while quitRequested is not 1, then the current page is left for "BIOS".
void RunMainLoop(PageRegistry& pages, void (*tick)());

// Settings, player and logic records to the memory card (nothing without a card, nothing when
// the start never loaded the records); the start book is deleted when it was played.
void ShutdownSave(bool startBookPlayed, bool recordsLoaded);

// The whole game: folder, seams, loop, save. Returns the process's exit code.
int RunQuintalis(HINSTANCE instance);
