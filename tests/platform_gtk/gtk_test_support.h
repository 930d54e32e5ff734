// The X server of the desktop driver's tests: a private Xvfb per test process, XTest
// input and screen reads, and a pump that runs program and display until a condition.
#pragma once

#include "windows.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>

// Last: Xlib defines macros (None, Bool, Status) that clash with what comes before.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern Display* g_x;       // our own connection, for XTest and screen grabs
extern bool g_started;     // the driver runs on the private server
extern std::string g_why;  // why it does not, when it does not

// Starts Xvfb (once per process) and the driver on it; false, with g_why, when impossible.
bool startDisplay();
// Runs the program side (messages) and the display side until done() or the deadline.
bool pumpUntil(const std::function<bool()>& done, int ms = 5000);
void pumpFor(int ms);
COLORREF screenPixel(int x, int y);
void click(int x, int y);
void key(KeySym sym, bool withShift = false);
// Registers a window class of the tests once per process, with the common controls.
bool registerTestClass(const char* name, WNDPROC proc, HBRUSH background = nullptr);
