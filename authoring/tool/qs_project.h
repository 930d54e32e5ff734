// The project being written: trigger conditions, rewards and the ordered steps, kept in
// the Vac, and its project file (.prj).
#pragma once

#include "qs_vac.h"

#include <windows.h>

#include <string>
#include <vector>

// Names of the project's records in the Vac.
constexpr const char* kConditionRecord = "AcceptCondition";
constexpr const char* kResultRecord = "Result";
constexpr int kConditionSlots = 6;
constexpr int kStepSlots = 16;

// Slots of a step record.
enum StepSlot : int {
    kStepText = 0,
    kStepGround = 1,
    kStepMusic = 2,
    kStepSe = 3,
    kStepCG = 4,
    kStepBranchA = 5,  // 5..7 branch texts, 8..10 their targets
    kStepBranchATarget = 8,
    kStepLeftActor = 11,
    kStepMiddleActor = 12,
    kStepRightActor = 13,
    kStepSpeakerName = 14,
    kStepSpeaker = 15,
};

extern const char kProjectMagic[16];  // "QM_PB_PRJ v1.00" and its terminator
extern const char kProjectFilter[];   // file chooser filter for projects

// What the project needs from the window that shows it: the step list (`ContentList`),
// the reset of the editor controls, the file choosers and the message boxes.
class ProjectHost {
public:
    virtual ~ProjectHost() = default;

    virtual int ListGetCount() = 0;
    // Copies item `index` into a 1024-byte buffer.
    virtual void ListGetItemText(int index, char* out) = 0;
    virtual void ListAddItem(const char* text) = 0;
    // The editor controls return to their defaults and the step list is emptied.
    virtual void ResetContent() = 0;

    // The system's open and save choosers, with no owner; `out` receives the path
    // (at most 199 bytes). False when the writer cancels.
    virtual bool ChooseOpenFile(DWORD flags, const char* filter, char* out);
    virtual bool ChooseSaveFile(DWORD flags, const char* filter, char* out);
    // A message box with an OK button and no owner.
    virtual void ShowMessage(const char* text, const char* caption);
};

// A host whose step list is held in memory: the command-line compiler and the tests.
class MemoryProjectHost : public ProjectHost {
public:
    std::vector<std::string> items;

    int ListGetCount() override { return (int)items.size(); }
    void ListGetItemText(int index, char* out) override;
    void ListAddItem(const char* text) override { items.emplace_back(text ? text : ""); }
    void ResetContent() override { items.clear(); }
};

// A host for command-line tools: no choosers, and every message box is a line on the error
// stream ("tool: caption text"), since nobody is there to answer it.
class ConsoleProjectHost : public MemoryProjectHost {
public:
    explicit ConsoleProjectHost(const char* tool) : tool_(tool) {}
    bool ChooseOpenFile(DWORD, const char*, char*) override { return false; }
    bool ChooseSaveFile(DWORD, const char*, char*) override { return false; }
    void ShowMessage(const char* text, const char* caption) override;
    // One line "tool: text" on the error stream.
    void PrintError(const std::string& text) const;

private:
    const char* tool_;
};

// Shows the system's open or save chooser as the tool does: the current directory is
// restored afterwards, the buffer is 200 bytes and there is no initial folder.
bool ShowFileChooser(bool save, HWND owner, DWORD flags, const char* filter, char* out);

class Project {
public:
    explicit Project(ProjectHost& host, Vac& vac = TheVac()) : host_(host), vac_(vac) {}

    // New empty project: default conditions, no rewards, no steps, no file.
    void Reset();
    // Writes the project file; false (after a message box) when it cannot be written, in
    // which case an existing file at `path` is left as it was.
    bool Save(const char* path);
    // Reads a project file; false (after a message box) when it cannot be opened or is
    // not a project file.
    bool Load(const char* path);
    // One record image: slot count, then every slot, each a zero-terminated text.
    bool DumpVac(const char* name, HANDLE file);
    void ImportVac(const char* name, HANDLE file);

    // The menu commands; false when cancelled or failed.
    bool LoadPrjFile();
    bool SavePrjFile();
    bool SavePrjFileAs();

    // The name for a new step: the next step number, moved on past any name a step or
    // record already has.
    std::string TakeStepName();
    int32_t nextStepNumber() const { return nextStep_; }
    void setNextStepNumber(int32_t n) { nextStep_ = n; }

    // The bytes Save would write now.
    std::string FileImage();
    // Whether the project differs from what was last saved, loaded or reset.
    bool Modified() { return FileImage() != savedImage_; }

    const std::string& currentFile() const { return currentFile_; }
    ProjectHost& host() { return host_; }
    Vac& vac() { return vac_; }

private:
    bool write(HANDLE file);
    bool stepListed(const std::string& name);

    ProjectHost& host_;
    Vac& vac_;
    std::string currentFile_;
    std::string savedImage_;
    int32_t nextStep_ = 0;
};
