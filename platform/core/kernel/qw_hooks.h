// Hooks through which the drivers and the tests reach into the kernel part of the layer.
#pragma once

#include "windows.h"

// Time: GetTickCount, GetLocalTime and Sleep go through these when set (the headless
// driver runs a virtual clock); otherwise the host clock is used.
struct QwTimeHooks {
    DWORD (*tickCount)();
    void (*localTime)(SYSTEMTIME* out);
    void (*sleep)(DWORD ms);
};
void qw_set_time_hooks(const QwTimeHooks* hooks);  // null restores the host clock

// Fault injection for tests: called before every file operation that changes or reads
// data ("open", "read", "write", "seek", "flush", "close", "move", "delete", "setend");
// returning true makes that call fail as an I/O error would.
typedef bool (*QwFileFaultHook)(const char* operation, const char* hostPath);
void qw_set_file_fault_hook(QwFileFaultHook hook);

// Code page 936 <-> UTF-8, used at every edge (file names, console, fonts, widgets).
#include <string>
std::string qw_gbk_to_utf8(const char* gbk, size_t len = (size_t)-1);
std::string qw_utf8_to_gbk(const char* utf8, size_t len = (size_t)-1);

// Path translation: a Windows path as the program gives it -> host path (UTF-8, '/'),
// resolving case-insensitively where the exact name does not exist; and back.
std::string qw_host_path(const char* windowsPath);
std::string qw_windows_path(const std::string& hostPath);  // Z:\... form, GBK
