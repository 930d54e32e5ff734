// The game's process-wide context: main window, instance, client origin, settings,
// folders and the quit flag. Every part of the game reaches it through AppContext().
#pragma once

#include <windows.h>

#include <cstdint>

#include "qm_settings.h"

struct QM_AppContext {
    HWND mainWindow = nullptr;
    HINSTANCE instance = nullptr;
    int32_t clientX = 0;  // top-left of the client area inside the window (skin's ClientPos)
    int32_t clientY = 0;
    SystemSettings settings;
    char executableDir[MAX_PATH] = {};
    char skinDir[MAX_PATH] = "Skin\\Default\\";
    int32_t quitRequested = 0;  // 1 ends the main loop

    // A fresh context: the settings block zeroed as at construction (loading fills it).
    QM_AppContext();
};

// The single context, constructed on first use.
QM_AppContext& AppContext();
