// The authoring tool's own objects on the window framework: the main window and its
// editor, the menu commands, the dialogs, image installation and the game test.
#pragma once

#include "qs_checker.h"
#include "qs_compiler.h"
#include "qs_project.h"

#include <string>
#include <vector>

#include <wmf.h>

// Menu command identifiers.
enum ToolCommand : UINT {
    kCmdNewProject = 16476,
    kCmdLoadProject = 16477,
    kCmdSaveProject = 16478,
    kCmdSaveProjectAs = 16479,
    kCmdExit = 16480,
    kCmdEditConditions = 16481,
    kCmdEditRewards = 16482,
    kCmdEditSpeakerNames = 16483,
    kCmdCompile = 16484,
    kCmdTestInGame = 16485,
    kCmdInstallGround = 16486,
    kCmdInstallCG = 16487,
};

// Height given to every combo box when it is created.
constexpr int kStartupDropDownHeight = 16475;
constexpr int kDialogDropDownHeight = 120;

extern const char kSpeakerListFile[];  // "Config\SpeekerName.lst"
extern const char kStartBookPath[];    // the game's start book, without ".book"

// Defines every object of the tool in the dispatcher (again after a test removed some).
void DefineToolObjects();

// The project and the compiler the tool's objects work on.
Project& ToolProject();
BuildPlayBook& ToolCompiler();

// The height the next combo box is created with.
int DropDownHeight();
void SetDropDownHeight(int height);

// The editor controls and the step slot each one edits.
struct EditorControl {
    const char* name;
    int slot;
};
extern const EditorControl kEditorControls[16];

// The menu command with that identifier, as the main menu runs it; 1 for the exit command.
int RunToolCommand(UINT id);

// Test of the scene in the game: writes the start book and starts the game; false when
// the book could not be written (the game is then not started).
bool TestInGame();

// The converted file name for a chosen bitmap path: its name after the last backslash
// with the last three bytes replaced by "qig"; empty when the path has no name.
std::string TargetImageName(const char* chosenPath);

// Asks "剧本已修改，是否保存？" when the project has unsaved changes; true when the caller may
// go on (saved, or the writer chose not to), false when the writer cancelled.
bool SettleUnsavedWork();
// The checker's problems in the book and index the last compile wrote.
std::vector<CheckProblem> CheckCompiledScene();
// Shows them in one message box; nothing when there are none.
void ShowCompiledProblems();
// The step names in list order (the list itself shows each with its first words).
std::vector<std::string> StepNames();

// The whole tool: Main's run, as WinMain calls it.
int RunScenewick();

// ---- Dialogs, image installation (sw_dialogs.cpp) ----
void DefineDialogObjects();
// The title and the configured object (`EditResult` or `ConfigSpeekerNameSelector`) of the
// list dialog started next.
void RememberSettingDialog(const char* title, const char* object);

// The list files and folder scans that fill the choice lists.
struct SelectorFileConfig {
    // Replaces the items of a combo box with the texts of a list file (left empty when the
    // file cannot be opened for reading and writing).
    static void Import(const char* combo, const char* file);
    // Appends the names of a folder's entries matching `pattern`, in the system's order.
    static void ScanFiles(const char* folder, const char* combo, const char* pattern);
    // Replaces the items of `ItemList` with the texts of a list file.
    static void ImportToItemList(const char* file);
    // Writes every item of a list box as a zero-terminated text; nothing when the file
    // cannot be written, and then the old file stays as it was.
    static void Export(const char* list, const char* file);
};

// ---- Building blocks of the tool's objects ----

// Geometry of a child control; a height of kDropDown takes the drop-down height at the
// moment the control is created.
constexpr int kDropDown = -1;
struct ControlSpec {
    const char* name;
    const char* kind;
    const char* caption;
    int x, y, width, height;
    DWORD style;
};
// OnInit of a control: caption, rectangle, style and kind.
Method ControlInit(const ControlSpec& layout);
// A message box with an OK button and no owner.
void ShowToolMessage(const char* text, const char* caption);
