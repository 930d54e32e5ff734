/*
 * Keeps a project as records in the Vac plus an ordered step list in the host, and turns the two
 * into a file image and back. The list gives the order and names of the steps, the Vac their
 * slots, so both must change together. Save writes FileImage() through a ReplacingFile; Load
 * resets the project and then rebuilds records and list from the file in the order FileImage lays
 * them out. Both finish by taking a new savedImage_, against which Modified() compares the current
 * image.
 */
#include "qs_project.h"

#include "qs_files.h"

#include <commdlg.h>
#include <qm_file.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_set>

const char kProjectMagic[16] = "QM_PB_PRJ v1.00";
// The chooser expects pairs of texts closed by an empty one; the last written zero and the
// literal's own terminator supply that ending.
const char kProjectFilter[] = "Project Files\0*.prj\0All files\0*.*\0";

namespace {

// One default per condition slot, in slot order. Each is also among the entries the condition
// dialog offers for that slot, so a change here needs a matching entry there.
const char* const kDefaultConditions[kConditionSlots] = {"随机", "无限制", "无", "无", "无", "仅执行一次"};

// A damaged file cannot make the list grow without bound.
constexpr int32_t kMaxLoadedSteps = 32767;

}  // namespace

bool ProjectHost::ChooseOpenFile(DWORD flags, const char* filter, char* out) {
    return ShowFileChooser(false, nullptr, flags, filter, out);
}

bool ProjectHost::ChooseSaveFile(DWORD flags, const char* filter, char* out) {
    return ShowFileChooser(true, nullptr, flags, filter, out);
}

void ProjectHost::ShowMessage(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

void MemoryProjectHost::ListGetItemText(int index, char* out) {
    // An index out of range leaves `out` untouched, which is why the callers here pass a zeroed
    // buffer.
    if (index < 0 || index >= (int)items.size()) return;
    size_t n = strnlen(items[(size_t)index].c_str(), 1023);
    memcpy(out, items[(size_t)index].c_str(), n);
    out[n] = 0;
}

bool ShowFileChooser(bool save, HWND owner, DWORD flags, const char* filter, char* out) {
    char cwd[1024];
    // When the path does not fit, this returns the size needed instead, and the n < sizeof cwd
    // test then skips the restore rather than use an unfilled buffer.
    DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    // The chooser reads this buffer as the initial file name, so it has to be a valid text
    // beforehand.
    out[0] = 0;
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = GetModuleHandleA(nullptr);
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = out;
    ofn.nMaxFile = 200;
    ofn.Flags = flags;
    BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    // The chooser may have moved the current directory; every relative path of the tool
    // depends on it.
    if (n > 0 && n < sizeof cwd) SetCurrentDirectoryA(cwd);
    return ok != 0;
}

void Project::Reset() {
    vac_.Delete(kConditionRecord);
    vac_.Delete(kResultRecord);
    VacHandle c = vac_.Create(kConditionRecord, kConditionSlots);
    for (int i = 0; i < kConditionSlots; ++i) vac_.Set(c, i, kDefaultConditions[i]);
    int n = host_.ListGetCount();
    // The list is where the names of the step records come from, so the records must go before
    // ResetContent empties it.
    for (int i = 0; i < n; ++i) {
        char name[1024] = {};
        host_.ListGetItemText(i, name);
        vac_.Delete(name);
    }
    host_.ResetContent();
    nextStep_ = 0;
    currentFile_.clear();
    savedImage_ = FileImage();
}

// Lays out the magic, the conditions, the rewards, the step count and then name and record of each
// listed step. A record is its slot count followed by its slots: two slots "a" and "b" give "2",
// "a", "b", each with a zero byte. A missing record counts 0 and gives just "0".
std::string Project::FileImage() {
    std::string out;
    auto put = [&out](const char* text) { out.append(text).push_back('\0'); };
    auto record = [&](const char* name) {
        int32_t count = vac_.Count(name);
        put(std::to_string(count).c_str());
        VacHandle h = vac_.Find(name);
        for (int32_t i = 0; i < count; ++i) {
            char text[kVacSlotSize] = {};
            vac_.Get(h, i, text);
            put(text);
        }
    };
    put(kProjectMagic);
    record(kConditionRecord);
    record(kResultRecord);
    int n = host_.ListGetCount();
    put(std::to_string(n).c_str());
    for (int i = 0; i < n; ++i) {
        char name[1024] = {};
        host_.ListGetItemText(i, name);
        put(name);
        record(name);
    }
    return out;
}

bool Project::DumpVac(const char* name, HANDLE file) {
    int32_t count = vac_.Count(name);
    bool ok = WriteText(file, std::to_string(count).c_str());
    VacHandle h = vac_.Find(name);
    for (int32_t i = 0; i < count; ++i) {
        char text[kVacSlotSize] = {};
        vac_.Get(h, i, text);
        // WriteText stands left of && so that the remaining slots are still written after one has
        // failed.
        ok = WriteText(file, text) && ok;
    }
    return ok;
}

void Project::ImportVac(const char* name, HANDLE file) {
    // The copy keeps the key usable even if `name` points into the record that Delete frees.
    std::string key = name ? name : "";
    vac_.Delete(key.c_str());
    char text[kVacSlotSize];
    ReadText(file, text);
    int32_t count = ParseCount(text);
    if (count <= 0) return;
    // Every slot takes at least its terminator, so a count beyond what the rest of the
    // file can hold comes from a damaged file; the slots past its end stay empty.
    int64_t room = std::max<int64_t>(BytesLeft(file), kStepSlots);
    if (count > room) count = (int32_t)room;
    VacHandle h = vac_.Create(key.c_str(), count);
    for (int32_t i = 0; i < count; ++i) {
        ReadText(file, text);
        vac_.Set(h, i, text);
    }
}

bool Project::write(HANDLE file) {
    std::string bytes = FileImage();
    DWORD put = 0;
    return WriteFile(file, bytes.data(), (DWORD)bytes.size(), &put, nullptr) && put == bytes.size();
}

bool Project::Save(const char* path) {
    std::string target = path ? path : "";
    // The old file is only replaced once the new one is complete on disk.
    ReplacingFile f;
    // The steps stop at the first failure, and the destructor of `f` then removes a temporary file
    // left behind. currentFile_ and savedImage_ change only after Commit, so a failed save still
    // counts as modified.
    if (target.empty() || !f.Begin(target.c_str()) || !write(f.handle()) || !f.Commit()) {
        host_.ShowMessage("不能创建目标文件！", "保存失败！");
        return false;
    }
    currentFile_ = target;
    savedImage_ = FileImage();
    return true;
}

bool Project::Load(const char* path) {
    std::string source = path ? path : "";
    QM_File f = QM_File::openUpdate(source.c_str());
    if (!f.ok()) {
        host_.ShowMessage("不能打开目标文件！", "读取失败！");
        return false;
    }
    // A file that cannot be opened has already returned with the current project untouched. From
    // here on the old project is gone, and a wrong magic leaves an empty one.
    Reset();
    HANDLE h = f.handle();
    char text[kVacSlotSize];
    if (!ReadText(h, text) || strcmp(text, kProjectMagic) != 0) {
        host_.ShowMessage("无法识别的文件版本！", "读取失败！");
        return false;
    }
    currentFile_ = source;
    ImportVac(kConditionRecord, h);
    ImportVac(kResultRecord, h);
    ReadText(h, text);
    int32_t n = ParseCount(text);
    if (n > kMaxLoadedSteps) n = kMaxLoadedSteps;

    std::unordered_set<std::string> loaded;
    int32_t fresh = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (BytesLeft(h) == 0) break;  // the file ends early: the steps it lacks are not there
        ReadText(h, text);
        std::string name = text;
        // Two steps must never share a record, and a step must not replace the conditions
        // or the rewards: such a step (only in a damaged or hand-made file) is renamed.
        if (name.empty() || name == kConditionRecord || name == kResultRecord || loaded.count(name)) {
            do {
                // With two steps named "0", the second tries "0", finds it loaded and becomes "1".
                // The Vac is asked as well, because ImportVac would delete a record that already
                // has the chosen name.
                name = std::to_string(fresh++);
            } while (loaded.count(name) || vac_.Find(name.c_str()));
        }
        ImportVac(name.c_str(), h);
        // Every step has all its slots, so the editor never stores into a missing one.
        VacHandle r = vac_.Find(name.c_str());
        // ImportVac creates no record for a count of 0 or less.
        if (!r) r = vac_.Create(name.c_str(), kStepSlots);
        vac_.Extend(r, kStepSlots);
        loaded.insert(name);
        host_.ListAddItem(name.c_str());
    }
    // This is a starting point, not a free name: after loading "0", "1" and "5" it is 3, and
    // TakeStepName hands out "3" and "4", then passes over "5" to "6".
    nextStep_ = (int32_t)loaded.size();
    // Taken after renaming and filling up slots, so those repairs do not show as unsaved changes.
    savedImage_ = FileImage();
    return true;
}

bool Project::LoadPrjFile() {
    char path[1024] = {};
    if (!host_.ChooseOpenFile(OFN_FILEMUSTEXIST, kProjectFilter, path)) return false;
    return Load(path);
}

bool Project::SavePrjFile() {
    if (!currentFile_.empty()) return Save(std::string(currentFile_).c_str());
    return SavePrjFileAs();
}

bool Project::SavePrjFileAs() {
    char chosen[1024] = {};
    if (!host_.ChooseSaveFile(OFN_FILEMUSTEXIST, kProjectFilter, chosen)) return false;
    std::string path = chosen;
    // The size test comes first because size() - 4 would wrap around for a shorter path.
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".prj") != 0) path += ".prj";
    return Save(path.c_str());
}

bool Project::stepListed(const std::string& name) {
    int n = host_.ListGetCount();
    for (int i = 0; i < n; ++i) {
        char item[1024] = {};
        host_.ListGetItemText(i, item);
        if (name == item) return true;
    }
    return false;
}

std::string Project::TakeStepName() {
    for (;;) {
        std::string name = std::to_string(nextStep_);
        // The number moves on before the name is tested, so a taken name is not tried again next
        // time; starting over at 0 avoids signed overflow.
        nextStep_ = nextStep_ == INT_MAX ? 0 : nextStep_ + 1;
        if (!vac_.Find(name.c_str()) && !stepListed(name)) return name;
    }
}

void ConsoleProjectHost::ShowMessage(const char* text, const char* caption) {
    PrintError(std::string(caption ? caption : "") + " " + (text ? text : ""));
}

void ConsoleProjectHost::PrintError(const std::string& text) const {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == INVALID_HANDLE_VALUE || !err) return;
    std::string line = std::string(tool_) + ": " + text + "\n";
    DWORD put = 0;
    WriteFile(err, line.c_str(), (DWORD)line.size(), &put, nullptr);
}
