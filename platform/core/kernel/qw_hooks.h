// Hooks through which the drivers and the tests reach into the kernel part of the layer.
#pragma once

#include "windows.h"

// Time: GetTickCount, GetLocalTime and Sleep go through these when set (the headless
// driver runs a virtual clock); otherwise the host clock is used.
// Each member may be null on its own; that call then uses the host clock. Without
// systemTime, GetSystemTime derives UTC from localTime with the host's time zone.
struct QwTimeHooks {
    DWORD (*tickCount)();
    void (*localTime)(SYSTEMTIME* out);
    void (*sleep)(DWORD ms);
    void (*systemTime)(SYSTEMTIME* out);
};
void qw_set_time_hooks(const QwTimeHooks* hooks);  // copied; null restores the host clock

// Fault injection for tests: called before every file operation that changes or reads
// data ("open", "read", "write", "seek", "flush", "close", "move", "delete", "setend");
// returning true makes that call fail as an I/O error would, changing nothing (last error
// ERROR_READ_FAULT for reads, ERROR_WRITE_FAULT for write/flush/setend, else ERROR_GEN_FAILURE;
// a failed close still releases the handle). "move" and "delete" get the existing name;
// CopyFileA asks "open" for its source and "write" for its target.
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

// Processes: called with the command line of every WinExec, before it is carried out.
void qw_set_process_hook(void (*hook)(const char* cmdline));

// Windows argument rules, exposed for the drivers and tests.
#include <vector>
// Splits a command line as CommandLineToArgvW does (first token: up to a blank or quoted).
std::vector<std::string> qw_split_command_line(const char* cmdline);
// Converts UTF-8 argv strings to GBK in place and records GetCommandLineA's text; runs
// by itself before main.
void qw_convert_args_in_place(int argc, char** argv);
// Windows wildcard match of a GBK name: '*', '?', ASCII case ignored, ".*" at the end
// also matching no extension.
bool qw_wildcard_match(const char* pattern, const char* name);
