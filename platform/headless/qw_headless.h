// The headless driver: windows live in memory, a virtual clock, scripted input,
// screenshots and a log of what the user would have seen or heard.
// The same functions serve the script runner (QUILMAR_SCRIPT) and GoogleTest.
#pragma once

#include "windows.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace qw_headless {

struct Options {
    std::string clock = "2010-01-01T08:00:00";  // virtual local time at start
    std::string script;                         // script text, lines as in a script file
    DWORD timeoutMs = 0;                        // virtual time after the script's end; 0 = none
};

// Installs the driver and the virtual clock. Calling it again resets the clock, the
// script and the logs (windows stay). false with a message when the clock is malformed.
bool start(const Options& options, std::string* error = nullptr);
// Start from QUILMAR_CLOCK, QUILMAR_SCRIPT and QUILMAR_TIMEOUT_MS (default 60000).
bool startFromEnvironment(std::string* error);
// After WinMain returned: the remaining lines that need no program (shot, log, texts).
void finish();

// A parsed script line.
struct Command {
    std::string verb;         // clock run move down up click rclick dblclick type key menu tray
                              // choose-file cancel-file button select shot texts log
    int x = 0, y = 0;         // position (screen, or client of the active window when relative)
    bool relative = false;    // written @X Y
    long number = 0;          // run MS, select INDEX
    std::string text;         // the rest: text, key, file, item, tray action
    SYSTEMTIME time{};        // clock
};
bool parseLine(const std::string& line, Command* out, std::string* error);

// Runs one line now, as the script would. false with a message when it cannot be done.
bool runLine(const std::string& line, std::string* error = nullptr);
// Replaces the pending script; its lines run whenever the program waits for input.
void setScript(const std::string& text);
bool scriptDone();

// Virtual time.
void advance(DWORD ms);
DWORD now();  // milliseconds since start

// The screen as the user would see it (caller destroys), one pixel, and the logs.
cairo_surface_t* screen();
COLORREF pixel(int x, int y);
std::vector<std::string> log();  // event log, UTF-8
void clearLog();
struct TextRecord {
    std::string text;  // UTF-8
    RECT rect;         // screen coordinates (DC coordinates for memory DCs)
    COLORREF colour;
    UINT format;
};
std::vector<TextRecord> texts();  // since the last `texts` line or clearTexts
void clearTexts();

// The desktop's size (1920 x 1080 unless set), for programs that place windows by it.
void setDesktopSize(int width, int height);

}  // namespace qw_headless
