// storyc: compiles a scene written as plain text into the trigger index and book that the
// authoring tool's compiler writes, so the default story is kept readable and diff-able.
//   storyc SCENE.scene OUTDIR   ->  OUTDIR\SCENE.idx and OUTDIR\SCENE.book
//
// The scene file is read as bytes (the build hands it over already in the game's code page).
// One line per entry, "key value"; '#' at the start of a line is a comment:
//   time / place / actor / event / title / repeat   the six trigger conditions
//   reward TEXT                                      one reward, in order
//   ground, music, left, middle, right, name, speaker  kept from step to step
//   se, cg, branch CAPTION TARGET (up to three)       only for the next step
//   album NAME, switch PAGE                           only for the next step: the picture noted in the
//                                                     album's list, the page handed the screen before
//                                                     the step speaks (the book goes on there on return)
//   say TEXT                                          ends a step with its spoken text
//   index none                                        a book reached only by branches: no trigger index
//                                                     and no once-only mark
#include "qs_compiler.h"
#include "qs_files.h"
#include "qm_file.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

void printError(const std::string& text) { ConsoleProjectHost("storyc").PrintError(text); }

// Book names the scene player can still take with the books folder in front of them.
constexpr size_t kMaxBookName = 33;

struct Step {
    std::string slots[kStepSlots];
    // Statements the tool's steps cannot hold, written just before the step's speech.
    std::vector<std::string> extra;
};

struct Scene {
    std::string conditions[kConditionSlots];
    std::vector<std::string> rewards;
    std::vector<Step> steps;
    bool bookOnly = false;
};

bool Parse(const std::string& file, const std::vector<uint8_t>& bytes, Scene& scene) {
    static const std::map<std::string, int> conditionKeys = {
        {"time", 0}, {"place", 1}, {"actor", 2}, {"event", 3}, {"title", 4}, {"repeat", 5}};
    static const std::map<std::string, int> stepKeys = {
        {"ground", kStepGround}, {"music", kStepMusic}, {"se", kStepSe}, {"cg", kStepCG},
        {"left", kStepLeftActor}, {"middle", kStepMiddleActor}, {"right", kStepRightActor},
        {"name", kStepSpeakerName}, {"speaker", kStepSpeaker}};
    Step current;
    current.slots[kStepMusic] = "NONE";
    current.slots[kStepSe] = "NONE";
    // "无" is how the compiler's game reads an empty actor place and a silent narrator.
    current.slots[kStepLeftActor] = current.slots[kStepMiddleActor] = current.slots[kStepRightActor] = "无";
    current.slots[kStepSpeaker] = "无";
    int branches = 0;
    std::string text(bytes.begin(), bytes.end());
    size_t at = 0;
    for (int lineNo = 1; at <= text.size(); ++lineNo) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t blank = line.find(' ');
        std::string key = line.substr(0, blank);
        std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        auto fail = [&](const std::string& why) {
            printError(file + ":" + std::to_string(lineNo) + ": " + why);
            return false;
        };
        // The game reads every text into a 1024-byte buffer.
        if (value.size() >= (size_t)kVacSlotSize) return fail("text too long");
        if (value.find('"') != std::string::npos) return fail("a double quote would end the text early");
        if (auto c = conditionKeys.find(key); c != conditionKeys.end()) {
            // The index reader takes 255 bytes and the terminator.
            if (value.size() > 255) return fail("condition too long");
            scene.conditions[c->second] = value;
        } else if (key == "reward") {
            scene.rewards.push_back(value);
        } else if (auto s = stepKeys.find(key); s != stepKeys.end()) {
            current.slots[s->second] = value;
        } else if (key == "branch") {
            size_t split = value.rfind(' ');
            if (split == std::string::npos || split == 0) return fail("branch needs a caption and a target");
            if (branches == 3) return fail("a step has at most three branches");
            std::string target = value.substr(split + 1);
            if (target.size() + 5 > kMaxBookName) return fail("branch target name too long");
            current.slots[kStepBranchA + branches] = value.substr(0, split);
            current.slots[kStepBranchATarget + branches] = target;
            ++branches;
        } else if (key == "album" || key == "switch") {
            if (value.empty()) return fail(key + " needs a name");
            current.extra.push_back(std::string(key == "album" ? "#FblAddCgToAlbum \"" : "#FblSwitchStuff \"") +
                                    value + "\";\n");
        } else if (key == "index") {
            if (value != "none") return fail("index takes only none");
            scene.bookOnly = true;
        } else if (key == "say") {
            current.slots[kStepText] = value;
            scene.steps.push_back(current);
            current.extra.clear();
            current.slots[kStepSe] = "NONE";
            current.slots[kStepCG].clear();
            for (int b = 0; b < 3; ++b) {
                current.slots[kStepBranchA + b].clear();
                current.slots[kStepBranchATarget + b].clear();
            }
            branches = 0;
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    if (scene.steps.empty()) {
        printError(file + ": no step says anything");
        return false;
    }
    if (branches || !current.extra.empty()) {
        printError(file + ": branches, album or switch after the last step");
        return false;
    }
    return true;
}

// Puts each step's extra statements in front of its speech: the compiled book is a run of
// zero-terminated fragments, and every step ends in exactly one "#FblRoleSaid" fragment.
bool AddExtras(const std::string& path, const Scene& scene) {
    bool any = false;
    for (const Step& st : scene.steps) any |= !st.extra.empty();
    if (!any) return true;
    std::vector<uint8_t> bytes;
    if (!QM_File::readAll(path.c_str(), bytes)) return false;
    std::string out;
    size_t step = 0;
    const std::string said = "#FblRoleSaid ";
    for (size_t at = 0; at < bytes.size();) {
        size_t end = at;
        while (end < bytes.size() && bytes[end]) ++end;
        std::string fragment(bytes.begin() + (long)at, bytes.begin() + (long)end);
        if (fragment.compare(0, said.size(), said) == 0 && step < scene.steps.size()) {
            for (const std::string& x : scene.steps[step].extra) out += x + '\0';
            ++step;
        }
        out += fragment;
        if (end < bytes.size()) out += '\0';
        at = end + 1;
    }
    QM_File f = QM_File::create(path.c_str());
    return f.ok() && f.write(out.data(), (uint32_t)out.size()) && f.close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        printError("usage: storyc SCENE.scene OUTDIR");
        return 2;
    }
    std::string source = argv[1];
    std::string folder = argv[2];
    std::vector<uint8_t> bytes;
    if (!QM_File::readAll(source.c_str(), bytes)) {
        printError("cannot read " + source);
        return 1;
    }
    Scene scene;
    ConsoleProjectHost host("storyc");
    Project p(host);
    p.Reset();
    // Conditions not given keep the tool's defaults for a new project.
    Vac& vac = p.vac();
    VacHandle conditions = vac.Find(kConditionRecord);
    for (int i = 0; i < kConditionSlots; ++i) {
        char text[kVacSlotSize] = {};
        vac.Get(conditions, i, text);
        scene.conditions[i] = text;
    }
    if (!Parse(source, bytes, scene)) return 1;

    std::string base = WithExtension(source.c_str() + FileNameOffset(source.c_str()), "");
    if (base.empty() || base.size() + 5 > kMaxBookName) {
        printError("the book name of " + source + " is empty or too long");
        return 1;
    }
    // A branch's book is never chosen by the index, so nothing needs to mark it played.
    if (scene.bookOnly) scene.conditions[kConditionSlots - 1] = "无次数限制";
    for (int i = 0; i < kConditionSlots; ++i) vac.Set(conditions, i, scene.conditions[i].c_str());
    if (!scene.rewards.empty()) {
        VacHandle r = vac.Create(kResultRecord, (int32_t)scene.rewards.size());
        for (size_t i = 0; i < scene.rewards.size(); ++i) vac.Set(r, (int32_t)i, scene.rewards[i].c_str());
    }
    for (const Step& st : scene.steps) {
        std::string name = p.TakeStepName();
        VacHandle h = vac.Create(name.c_str(), kStepSlots);
        for (int k = 0; k < kStepSlots; ++k) vac.Set(h, k, st.slots[k].c_str());
        host.ListAddItem(name.c_str());
    }

    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (!folder.empty() && GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !CreateDirectoryA(folder.c_str(), nullptr)) {
        printError("cannot create the folder " + folder);
        return 1;
    }
    BuildPlayBook compiler(p);
    compiler.setTargetPath(folder.empty() ? base : folder + "\\" + base);
    char path[1024] = {};
    if (compiler.CheckPath(path) || (!scene.bookOnly && compiler.BuildTicket(path)) || compiler.BuildContent(path))
        return 1;
    if (!AddExtras(WithExtension(path, ".book"), scene)) {
        printError("cannot add the extra statements to the book of " + source);
        return 1;
    }
    return 0;
}
