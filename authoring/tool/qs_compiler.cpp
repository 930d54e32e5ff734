/*
 * Turns the open project into two files of zero-terminated text fragments: an index holding the
 * scene's conditions, and a book holding its steps as script statements. A run first settles one
 * target path, then composes and writes the index, then the book, stopping at the first failure.
 * Composing only reads the project, through its record store and the host's step list, and returns
 * the bytes. Writing is kept apart and goes through a replacing file that is committed once all
 * bytes are in.
 */
#include "qs_compiler.h"

#include "qs_files.h"

#include <commdlg.h>

#include <cstring>

// The written \0 ends the pattern and the literal's own terminator adds a second zero, which
// closes the filter list.
const char kBookFilter[] = "剧本文件\0*.book\0";


// The numbers are role slots, not screen order: right is 1 and middle is 2, matching the
// #FblSetRole statements in ComposeBook.
int SpeakerNumber(const char* position, int previous) {
    if (strcmp(position, "无") == 0) return -1;
    if (strcmp(position, "左") == 0) return 0;
    if (strcmp(position, "中") == 0) return 2;
    if (strcmp(position, "右") == 0) return 1;
    return previous;
}

int BuildPlayBook::CheckPath(char* path) {
    if (target_.empty()) {
        char chosen[1024] = {};
        // Cancelling leaves target_ empty, so the next run asks again.
        if (!project_.host().ChooseSaveFile(OFN_FILEMUSTEXIST, kBookFilter, chosen)) return 1;
        setTargetPath(chosen);
    }
    // setTargetPath cuts the path to 1023 characters, so with its zero byte it fits the 1024-byte
    // buffer.
    memcpy(path, target_.c_str(), target_.size() + 1);
    return 0;
}

// The count goes first as decimal text; conditions "a" and "b" give "2", "a", "b", "&START", each
// followed by a zero byte.
std::string ComposeIndex(Project& project) {
    std::string out;
    Vac& vac = project.vac();
    auto put = [&out](const std::string& fragment) { out.append(fragment.c_str(), fragment.size()).push_back('\0'); };
    int32_t count = vac.Count(kConditionRecord);
    put(std::to_string(count));
    VacHandle h = vac.Find(kConditionRecord);
    for (int32_t i = 0; i < count; ++i) {
        char text[kVacSlotSize] = {};
        vac.Get(h, i, text);
        put(text);
    }
    put("&START");
    return out;
}

std::string ComposeBook(Project& project, const std::string& bookFileName) {
    std::string out;
    // Each fragment and its zero byte; slots hold no zero bytes of their own.
    auto put = [&out](const std::string& fragment) { out.append(fragment).push_back('\0'); };
    ProjectHost& host = project.host();
    Vac& vac = project.vac();
    put("&START;");
    int steps = host.ListGetCount();
    // With no steps the book is just "&START;" and "#End", without rewards or a once-only mark.
    if (steps > 0) {
        // Nobody speaks in a first step whose speaker position is none of the four.
        int speaker = -1;
        for (int i = 0; i < steps; ++i) {
            char stepName[1024] = {};
            host.ListGetItemText(i, stepName);
            VacHandle h = vac.Find(stepName);
            std::string S[kStepSlots];
            for (int k = 0; k < kStepSlots; ++k) {
                char text[kVacSlotSize] = {};
                vac.Get(h, k, text);
                S[k] = text;
            }
            // From here to #FblRoleSaid a step yields 13 fragments but 16 statements, as each of
            // the three role fragments holds two. kStatementsPerStep in qs_checker.h must change
            // along with this.
            put("#FblSetGround \"" + S[kStepGround] + "\";\n");
            put("#FblSetBGM \"" + S[kStepMusic] + "\";\n");
            put("#FblSetSE \"" + S[kStepSe] + "\";\n");
            put("#FblSetCG \"" + S[kStepCG] + "\";\n");
            // Relies on the three branch texts, and likewise their three targets, sitting in
            // consecutive slots.
            for (int b = 0; b < 3; ++b)
                put("#FblSetBranch " + std::to_string(b) + " \"" + S[kStepBranchA + b] + "\", \"" +
                    S[kStepBranchATarget + b] + "\";\n");
            put("#FblShowBranch;\n");
            // Role slots: 0 left, 1 right, 2 middle.
            put("#FblSetRole 0 \"" + S[kStepLeftActor] + "\";\n#FblShowRole 0;\n");
            put("#FblSetRole 1 \"" + S[kStepRightActor] + "\";\n#FblShowRole 1;\n");
            put("#FblSetRole 2 \"" + S[kStepMiddleActor] + "\";\n#FblShowRole 2;\n");
            put("#FblSetSpeekerName \"" + S[kStepSpeakerName] + "\";\n");
            // Carries over between steps: after "左" gives 0, a step with an unrecognised position
            // still speaks from slot 0.
            speaker = SpeakerNumber(S[kStepSpeaker].c_str(), speaker);
            put("#FblRoleSaid " + std::to_string(speaker) + ", \"" + S[kStepText] + "\";\n");
        }
        VacHandle rewards = vac.Find(kResultRecord);
        int32_t n = vac.Count(kResultRecord);
        for (int32_t i = 0; i < n; ++i) {
            char text[kVacSlotSize] = {};
            vac.Get(rewards, i, text);
            put(std::string("#FblAcceptReward \"") + text + "\";\n");
        }
        char repeat[kVacSlotSize] = {};
        // The repeat setting is found by position, as entry 5 (from 0) of the condition record.
        vac.Get(vac.Find(kConditionRecord), 5, repeat);
        if (strcmp(repeat, "仅执行一次") == 0) {
            // Marks the scene as played under the book's own file name, the name the game
            // checks a once-only scene against.
            put("#FblAcceptReward \"#L" + bookFileName + "\";\n");
        }
    }
    put("#End");
    return out;
}

namespace {

// Empty input succeeds without a write; a short write counts as failure.
bool WriteAll(HANDLE file, const std::string& bytes) {
    DWORD put = 0;
    return bytes.empty() || (WriteFile(file, bytes.data(), (DWORD)bytes.size(), &put, nullptr) && put == bytes.size());
}

}  // namespace

int BuildPlayBook::BuildTicket(const char* path) {
    std::string name = WithExtension(path, ".idx");
    ProjectHost& host = project_.host();
    ReplacingFile f;
    if (!f.Begin(name.c_str())) {
        host.ShowMessage("无法打开目标索引文件！", "编译失败！");
        return 1;
    }
    // Commit is reached only after a full write.
    if (!WriteAll(f.handle(), ComposeIndex(project_)) || !f.Commit()) {
        host.ShowMessage("无法写入目标索引文件！", "编译失败！");
        return 1;
    }
    return 0;
}

int BuildPlayBook::BuildContent(const char* path) {
    std::string name = WithExtension(path, ".book");
    ProjectHost& host = project_.host();
    ReplacingFile f;
    if (!f.Begin(name.c_str())) {
        host.ShowMessage("无法打开目标剧本文件！", "编译失败！");
        return 1;
    }
    // The name is taken after the extension is set, so the once-only mark matches the file
    // actually written.
    if (!WriteAll(f.handle(), ComposeBook(project_, name.substr(FileNameOffset(name.c_str())))) || !f.Commit()) {
        host.ShowMessage("无法写入目标剧本文件！", "编译失败！");
        return 1;
    }
    return 0;
}

int BuildPlayBook::Run() {
    char path[1024] = {};
    if (CheckPath(path)) return 1;
    if (BuildTicket(path)) return 1;
    if (BuildContent(path)) return 1;
    return 0;
}
