// The main window of the tool: the step list, the controls that edit one step, the menu
// and the filling of the choice lists from the game's data folders.
#include "sw_tool.h"

#include "qs_checker.h"
#include "qs_files.h"

#include <qm_file.h>
#include <qm_scene_commands.h>

#include <cstring>
#include <string>

const char kSpeakerListFile[] = "Config\\SpeekerName.lst";
const char kStartBookPath[] = "Data\\Game\\Books\\Start";

const EditorControl kEditorControls[16] = {
    {"Content", kStepText},
    {"GroundSelector", kStepGround},
    {"MusicSelector", kStepMusic},
    {"SeSelector", kStepSe},
    {"CGSelector", kStepCG},
    {"BranchAEdit", 5},
    {"BranchBEdit", 6},
    {"BranchCEdit", 7},
    {"BranchATargetEdit", 8},
    {"BranchBTargetEdit", 9},
    {"BranchCTargetEdit", 10},
    {"LeftActorSelector", kStepLeftActor},
    {"MiddleActorSelector", kStepMiddleActor},
    {"RightActorSelector", kStepRightActor},
    {"SpeekerNameEditor", kStepSpeakerName},
    {"SpeekerSelector", kStepSpeaker},
};

namespace {

constexpr DWORD kSelectorStyle = WS_VSCROLL | CBS_DROPDOWN | WS_CHILD | WS_GROUP | WS_TABSTOP;
constexpr DWORD kLineEditStyle = ES_AUTOHSCROLL | ES_OEMCONVERT | WS_CHILD | WS_BORDER;
constexpr DWORD kButtonStyle = WS_CHILD | WS_BORDER;
constexpr DWORD kLabelStyle = SS_SIMPLE | WS_CHILD;
constexpr int kContentLimit = 92;  // 46 Chinese characters
// The label column beside the Parts' right-hand labels; the window is widened for it.
constexpr int kLabelColumn = 697;
constexpr int kLabelWidth = 110;
constexpr int kMainWidth = 693 + kLabelWidth + 12;

// The main window's children in creation order (the menu comes first, on its own).
const ControlSpec kMainControls[] = {
    {"ContentList", "ListBox", "", 11, 10, 269, 441, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE},
    {"Content", "Edit", "", 302, 316, 278, 121, ES_OEMCONVERT | ES_MULTILINE | WS_CHILD | WS_BORDER},
    {"GroundSelector", "ComboBox", "", 302, 10, 280, kDropDown, kSelectorStyle},
    {"MusicSelector", "ComboBox", "", 302, 43, 280, kDropDown, kSelectorStyle},
    {"SeSelector", "ComboBox", "", 302, 75, 280, kDropDown, kSelectorStyle},
    {"CGSelector", "ComboBox", "", 302, 111, 280, kDropDown, kSelectorStyle},
    {"BranchAEdit", "Edit", "", 302, 146, 109, 21, kLineEditStyle},
    {"BranchBEdit", "Edit", "", 302, 181, 109, 21, kLineEditStyle},
    {"BranchCEdit", "Edit", "", 302, 217, 109, 21, kLineEditStyle},
    {"BranchATargetEdit", "Edit", "", 422, 146, 160, 21, kLineEditStyle},
    {"BranchBTargetEdit", "Edit", "", 422, 181, 160, 21, kLineEditStyle},
    {"BranchCTargetEdit", "Edit", "", 422, 217, 160, 21, kLineEditStyle},
    {"LeftActorSelector", "ComboBox", "", 302, 247, 87, kDropDown, kSelectorStyle},
    {"MiddleActorSelector", "ComboBox", "", 397, 247, 87, kDropDown, kSelectorStyle},
    {"RightActorSelector", "ComboBox", "", 493, 247, 87, kDropDown, kSelectorStyle},
    {"SaveContent", "Button", "保存", 593, 408, 78, 28, kButtonStyle},
    {"ResetContent", "Button", "重置", 593, 364, 78, 28, kButtonStyle},
    {"AddContent", "Button", "添加", 593, 275, 78, 28, kButtonStyle},
    {"RemoveContent", "Button", "移除", 593, 319, 78, 28, kButtonStyle},
    {"SpeekerNameEditor", "ComboBox", "", 302, 283, 87, kDropDown, kSelectorStyle},
    {"SpeekerSelector", "ComboBox", "", 397, 283, 87, kDropDown, kSelectorStyle},
    {"TextBkGround", "Static", "背景", 607, 10, 60, 21, kLabelStyle},
    {"TextMusic", "Static", "音乐", 607, 43, 60, 21, kLabelStyle},
    {"TextSe", "Static", "音效", 607, 75, 60, 21, kLabelStyle},
    {"TextCG", "Static", "CG", 607, 111, 60, 21, kLabelStyle},
    {"TextBranchA", "Static", "分支选项A", 607, 146, 80, 21, kLabelStyle},
    {"TextBranchB", "Static", "分支选项B", 607, 181, 80, 21, kLabelStyle},
    {"TextBranchC", "Static", "分支选项C", 607, 217, 80, 21, kLabelStyle},
    // What each unlabelled control edits, in a column of its own to the right.
    {"LabelBranchA", "Static", "分支文字/目标", kLabelColumn, 146, kLabelWidth, 21, kLabelStyle},
    {"LabelBranchB", "Static", "分支文字/目标", kLabelColumn, 181, kLabelWidth, 21, kLabelStyle},
    {"LabelBranchC", "Static", "分支文字/目标", kLabelColumn, 217, kLabelWidth, 21, kLabelStyle},
    {"LabelActors", "Static", "演员左/中/右", kLabelColumn, 247, kLabelWidth, 21, kLabelStyle},
    {"LabelSpeaker", "Static", "说话者/位置", kLabelColumn, 283, kLabelWidth, 21, kLabelStyle},
    {"ContentCounter", "Static", "台词 0/92", kLabelColumn, 316, kLabelWidth, 21, kLabelStyle},
};

// Texts of the editor controls after a reset, in the order of kEditorControls.
const char* const kDefaultTexts[16] = {"", "", "NONE", "NONE", "", "", "", "", "", "", "", "无", "无", "无", "????", "无"};

const char* const kActorSelectors[3] = {"LeftActorSelector", "MiddleActorSelector", "RightActorSelector"};

int g_dropDownHeight = kStartupDropDownHeight;

// Names of the steps, in list order: `ContentList` shows each as its number and the first
// words of its text, while the project works with the names.
std::vector<std::string> g_stepNames;

std::string StepCaption(const std::string& name) {
    char text[kVacSlotSize] = "";
    Vac& vac = ToolProject().vac();
    vac.Get(vac.Find(name.c_str()), kStepText, text);
    std::string words;
    int32_t n = (int32_t)strlen(text);
    // At most 16 bytes, never half a character; line breaks read as blanks.
    int32_t keep = 0;
    while (keep < n) {
        int32_t step = ((uint8_t)text[keep] >= 0x81 && (uint8_t)text[keep] <= 0xFE && keep + 1 < n) ? 2 : 1;
        if (keep + step > 16) break;
        keep += step;
    }
    for (int32_t i = 0; i < keep; ++i) words += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    if (keep < n) words += "…";
    return words.empty() ? name : name + " · " + words;
}

void InsertStep(int position, const std::string& name) {
    if (position < 0 || position > (int)g_stepNames.size()) position = (int)g_stepNames.size();
    g_stepNames.insert(g_stepNames.begin() + position, name);
    ListInsertItem("ContentList", position, StepCaption(name).c_str());
}

void DeleteStep(int index) {
    if (index < 0 || index >= (int)g_stepNames.size()) return;
    g_stepNames.erase(g_stepNames.begin() + index);
    ListDeleteItem("ContentList", index);
}

// The item of step `index` shows its text as stored now.
void RefreshCaption(int index) {
    if (index < 0 || index >= (int)g_stepNames.size()) return;
    int sel = ListGetSelection("ContentList");
    ListDeleteItem("ContentList", index);
    ListInsertItem("ContentList", index, StepCaption(g_stepNames[(size_t)index]).c_str());
    ListSetSelection("ContentList", sel);
}

std::string CurrentFolder() {
    char cwd[kRunBufferSize] = "";
    DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    return n > 0 && n < sizeof cwd ? std::string(cwd) : std::string();
}

std::string g_projectFolder;  // folder of the project last chosen

class ToolProjectHost : public ProjectHost {
public:
    int ListGetCount() override { return (int)g_stepNames.size(); }
    void ListGetItemText(int index, char* out) override {
        out[0] = 0;
        if (index < 0 || index >= (int)g_stepNames.size()) return;
        CopyBounded(out, kRunBufferSize, g_stepNames[(size_t)index]);
    }
    void ListAddItem(const char* text) override { InsertStep(-1, text ? text : ""); }
    void ResetContent() override { Dispatch("MainWindow", "ResetContent"); }
    bool ChooseOpenFile(DWORD flags, const char* filter, char* out) override {
        return remember(filter, ::ChooseOpenFile(flags, filter, out, folderFor(filter).c_str()), out);
    }
    bool ChooseSaveFile(DWORD flags, const char* filter, char* out) override {
        return remember(filter, ::ChooseSaveFile(flags, filter, out, folderFor(filter).c_str()), out);
    }

private:
    static void CopyBounded(char* out, size_t size, const std::string& s) {
        size_t n = s.size() < size - 1 ? s.size() : size - 1;
        memcpy(out, s.data(), n);
        out[n] = 0;
    }
    // The books go where the game looks for them; projects where the last one was.
    static std::string folderFor(const char* filter) {
        if (filter == kBookFilter) return CurrentFolder() + "\\Data\\Game\\Books";
        return filter == kProjectFilter ? g_projectFolder : std::string();
    }
    static bool remember(const char* filter, bool chosen, const char* path) {
        if (chosen && filter == kProjectFilter) {
            std::string p = path;
            size_t at = FileNameOffset(p.c_str());
            if (at > 1) g_projectFolder = p.substr(0, at - 1);
        }
        return chosen;
    }
};

const char* Text(CallArgs* a, int i) { return a && a->args[i] ? (const char*)a->args[i] : ""; }

// The record of the step selected in `ContentList`, or none.
VacHandle SelectedStep() {
    int sel = ListGetSelection("ContentList");
    if (sel < 0 || sel >= (int)g_stepNames.size()) return nullptr;
    return ToolProject().vac().Find(g_stepNames[(size_t)sel].c_str());
}

// The spoken text the controls hold fits the dialog box; otherwise the writer is told and
// nothing is stored.
bool SpokenTextFits() {
    char text[kRunBufferSize] = "";
    GetObjectText("Content", text);
    size_t n = strlen(text);
    if (n <= (size_t)QM_SPOKEN_TEXT_MAX) return true;
    std::string msg = "台词有 " + std::to_string(n) + " 字节，对话框两行只显示 92 字节。\n请缩短后再保存。";
    ShowToolMessage(msg.c_str(), "操作提示");
    return false;
}

// "台词 N/92", marked once the text is longer than the box shows.
void UpdateCounter() {
    char text[kRunBufferSize] = "";
    GetObjectText("Content", text);
    size_t n = strlen(text);
    std::string counter = "台词 " + std::to_string(n) + "/92";
    if (n > (size_t)QM_SPOKEN_TEXT_MAX) counter += " 超长!";
    SetObjectText("ContentCounter", counter.c_str());
}

void SaveContentToVac(VacHandle h) {
    if (!h) return;
    for (const EditorControl& c : kEditorControls) {
        char text[kRunBufferSize] = "";
        GetObjectText(c.name, text);
        ToolProject().vac().Set(h, c.slot, text);
    }
}

void LoadContentFromVac(VacHandle h) {
    if (!h) return;
    for (const EditorControl& c : kEditorControls) {
        char text[kVacSlotSize] = "";
        ToolProject().vac().Get(h, c.slot, text);
        SetObjectText(c.name, text);
    }
    UpdateCounter();
}

void ResetEditor() {
    for (int i = 0; i < 16; ++i) SetObjectText(kEditorControls[i].name, kDefaultTexts[i]);
    for (int i = ListGetCount("ContentList") - 1; i >= 0; --i) ListDeleteItem("ContentList", i);
    g_stepNames.clear();
    ToolProject().setNextStepNumber(0);
    UpdateCounter();
}

int LoadSelectedStep() {
    LoadContentFromVac(SelectedStep());
    return kCallGoOn;
}

int AddStep() {
    if (!SpokenTextFits()) return kCallGoOn;
    Project& p = ToolProject();
    std::string name = p.TakeStepName();
    VacHandle h = p.vac().Create(name.c_str(), kStepSlots);
    // The new step starts as a copy of what the controls show.
    SaveContentToVac(h);
    int sel = ListGetSelection("ContentList");
    int position = sel >= 0 ? sel + 1 : -1;
    InsertStep(position, name);
    ListSetSelection("ContentList", position);
    return kCallGoOn;
}

int RemoveStep() {
    int sel = ListGetSelection("ContentList");
    if (sel < 0 || sel >= (int)g_stepNames.size()) return kCallGoOn;
    ToolProject().vac().Delete(g_stepNames[(size_t)sel].c_str());
    DeleteStep(sel);
    return kCallGoOn;
}

// Whether the controls hold edits that the selected step has not stored.
bool SelectedStepEdited() {
    VacHandle h = SelectedStep();
    if (!h) return false;
    for (const EditorControl& c : kEditorControls) {
        char shown[kRunBufferSize] = "", stored[kVacSlotSize] = "";
        GetObjectText(c.name, shown);
        ToolProject().vac().Get(h, c.slot, stored);
        if (strcmp(shown, stored) != 0) return true;
    }
    return false;
}

int SaveStep() {
    VacHandle h = SelectedStep();
    if (!h || !SpokenTextFits()) return kCallGoOn;
    SaveContentToVac(h);
    RefreshCaption(ListGetSelection("ContentList"));
    return kCallGoOn;
}

int CheckTarget(const char* actorSelector) {
    char text[kRunBufferSize] = "";
    GetObjectText(actorSelector, text);
    if (strcmp(text, "无") == 0) ShowToolMessage("所选择的位置没有对应角色！", "操作提示");
    return kCallGoOn;
}

int CheckSpeaker() {
    char chosen[kRunBufferSize] = "";
    ComboGetSelectionText("SpeekerSelector", chosen);
    const char* target = strcmp(chosen, "左") == 0   ? "LeftActorSelector"
                         : strcmp(chosen, "中") == 0 ? "MiddleActorSelector"
                         : strcmp(chosen, "右") == 0 ? "RightActorSelector"
                                                    : nullptr;
    if (!target) return kCallGoOn;
    CallArgs a;
    a.args[0] = (void*)target;
    return Dispatch("SpeekerSelector", "CheckTarget", &a);
}

void BuildMenu(HMENU bar) {
    struct Item {
        const char* text;
        UINT id;
    };
    struct Popup {
        const char* text;
        std::initializer_list<Item> items;
    };
    const Popup popups[] = {
        {"文件",
         {{"新建剧本", kCmdNewProject},
          {"读取剧本", kCmdLoadProject},
          {"保存剧本", kCmdSaveProject},
          {"剧本另存为", kCmdSaveProjectAs},
          {"退出", kCmdExit}}},
        {"编辑", {{"编辑触发条件", kCmdEditConditions}, {"编辑奖励内容", kCmdEditRewards}}},
        {"设置", {{"设置说话者列表", kCmdEditSpeakerNames}}},
        {"编译", {{"编译剧本", kCmdCompile}, {"调试剧本", kCmdTestInGame}}},
        {"工具", {{"安装背景", kCmdInstallGround}, {"安装CG", kCmdInstallCG}}},
    };
    UINT position = 0;
    for (const Popup& p : popups) {
        HMENU popup = AddPopupMenu(p.text, position++, bar);
        UINT itemPosition = 0;
        for (const Item& it : p.items) AddMenuItem(it.text, popup, itemPosition++, it.id);
    }
}

int CallSettingDialog(const char* title, const char* object) {
    CallArgs a;
    a.args[0] = (void*)title;
    a.args[1] = (void*)object;
    return Dispatch("MainMenu", "CallSettingDld", &a);
}

// Main's start-up: the main window, the choice lists, an empty project.
int StartUp() {
    SetDropDownHeight(kStartupDropDownHeight);
    if (Start("MainWindow") != kCallGoOn) {
        // Without its window the tool could only wait for a quit that never comes.
        ShowToolMessage("无法创建主窗口！", "严重错误");
        return kCallStop;
    }
    Dispatch("ConfigGroundSelector", "OnLoad");
    Dispatch("ConfigMusicSelector", "OnLoad");
    Dispatch("ConfigSeSelector", "OnLoad");
    Dispatch("ConfigCGSelector", "OnLoad");
    Dispatch("ConfigActorSelector", "OnLoad");
    Dispatch("ConfigSpeekerNameSelector", "OnLoad");
    Dispatch("ConfigSpeekerSelector", "OnLoad");
    Dispatch("Project", "Reset");
    SetDropDownHeight(kDialogDropDownHeight);
    return kCallGoOn;
}

Method Do(const char* name, std::function<int()> f) {
    return Method{name, [f](CallArgs*) { return f(); }};
}

Method Nothing(const char* name) { return Method{name, nullptr}; }

// A Config object whose OnLoad fills one kind of selector.
void DefineConfig(Dispatcher& d, const char* name, std::function<void()> load) {
    d.Define(name, {Nothing("OnInit"), Do("OnLoad",
                                          [load] {
                                              load();
                                              return kCallGoOn;
                                          }),
                    Nothing("OnSave")});
}

void DefineProjectObjects(Dispatcher& d) {
    d.Define("Project",
             {Do("Reset",
                 [] {
                     ToolProject().Reset();
                     return kCallGoOn;
                 }),
              Method{"Save",
                     [](CallArgs* a) {
                         ToolProject().Save(Text(a, 0));
                         return kCallGoOn;
                     }},
              Method{"Load",
                     [](CallArgs* a) {
                         ToolProject().Load(Text(a, 0));
                         return kCallGoOn;
                     }},
              Method{"DumpVac",
                     [](CallArgs* a) {
                         if (a && a->args[1]) ToolProject().DumpVac(Text(a, 0), (HANDLE)a->args[1]);
                         return kCallGoOn;
                     }},
              Method{"ImportVac",
                     [](CallArgs* a) {
                         if (a && a->args[1]) ToolProject().ImportVac(Text(a, 0), (HANDLE)a->args[1]);
                         return kCallGoOn;
                     }},
              Do("LoadPrjFile",
                 [] {
                     ToolProject().LoadPrjFile();
                     return kCallGoOn;
                 }),
              Do("SavePrjFile",
                 [] {
                     ToolProject().SavePrjFile();
                     return kCallGoOn;
                 }),
              Do("SavePrjFileAs", [] {
                  ToolProject().SavePrjFileAs();
                  return kCallGoOn;
              })});
    // Running it: CheckPath, BuildTicket and BuildContent on one path buffer.
    d.Define("BuildPlayBook",
             {Method{"CheckPath",
                     [](CallArgs* a) { return a && a->args[0] ? ToolCompiler().CheckPath((char*)a->args[0]) : kCallStop; }},
              Method{"BuildTicket", [](CallArgs* a) { return ToolCompiler().BuildTicket(Text(a, 0)); }},
              Method{"BuildContent", [](CallArgs* a) { return ToolCompiler().BuildContent(Text(a, 0)); }}});
}

void DefineMainWindow(Dispatcher& d) {
    d.Define("Main", {Do("InitFramework", [] { return InitFramework(); }), Do("Start", StartUp),
                      Do("MsgLoop", [] { return MsgLoop(); }), Do("Close", [] { return Close(); })});
    d.Define("MainWindow",
             {Do("OnInit",
                 [] {
                     SetCaption("QUILMAR SOFT-《雾铃》剧本编写工具");
                     SetRect(100, 100, kMainWidth, 501);
                     SetStyle(WS_BORDER | WS_SYSMENU);
                     SetKind("Window");
                     ToolProject().setNextStepNumber(0);
                     return kCallGoOn;
                 }),
              Do("AddSubControls",
                 [] {
                     Start("MainMenu");
                     for (const ControlSpec& c : kMainControls) {
                         Start(c.name);
                         if (strcmp(c.name, "Content") == 0) {
                             if (WindowObject* o = FindObject("Content"); o && o->handle)
                                 SendMessageA(o->hwnd(), EM_LIMITTEXT, kContentLimit, 0);
                         }
                     }
                     return kCallGoOn;
                 }),
              Method{"SaveContentToVac",
                     [](CallArgs* a) {
                         SaveContentToVac(a ? (VacHandle)a->args[0] : nullptr);
                         return kCallGoOn;
                     }},
              Method{"LoadContentFromVac",
                     [](CallArgs* a) {
                         LoadContentFromVac(a ? (VacHandle)a->args[0] : nullptr);
                         return kCallGoOn;
                     }},
              Do("ResetContent",
                 [] {
                     ResetEditor();
                     return kCallGoOn;
                 }),
              // The close box asks about unsaved work first; 1 keeps the window.
              Do("OnQueryClose", [] { return SettleUnsavedWork() ? kCallGoOn : kCallStop; }),
              Do("OnClose", [] {
                  PostQuitMessage(0);
                  return kCallStop;
              })});
    d.Define("MainMenu", {Do("OnInit", [] { return SetKind("Menu"); }),
                          Method{"OnSetup",
                                 [](CallArgs* a) {
                                     if (a && a->args[0]) BuildMenu(*(HMENU*)a->args[0]);
                                     return kCallGoOn;
                                 }},
                          Method{"OnCommand",
                                 [](CallArgs* a) {
                                     if (!a || !a->args[0]) return kCallGoOn;
                                     return RunToolCommand(*(const uint32_t*)a->args[0]);
                                 }},
                          Method{"CallSettingDld", [](CallArgs* a) {
                                     RememberSettingDialog(Text(a, 0), Text(a, 1));
                                     Start("SettingDlg");
                                     return kCallGoOn;
                                 }}});

    for (const ControlSpec& c : kMainControls) d.Define(c.name, {ControlInit(c)});
    // Controls with behaviour of their own: their geometry first, then their events.
    auto withInit = [&d](const char* name, std::vector<Method> events) {
        for (const ControlSpec& c : kMainControls) {
            if (strcmp(c.name, name) != 0) continue;
            events.insert(events.begin(), ControlInit(c));
            d.Define(name, std::move(events));
            return;
        }
    };
    withInit("ContentList", {Do("OnChangeSelect", LoadSelectedStep)});
    withInit("SaveContent", {Do("OnClick", SaveStep)});
    withInit("Content", {Do("OnUpdate", [] {
                             UpdateCounter();
                             return kCallGoOn;
                         })});
    withInit("ResetContent", {Do("OnClick", LoadSelectedStep)});
    withInit("AddContent", {Do("OnClick", AddStep)});
    withInit("RemoveContent", {Do("OnClick", RemoveStep)});
    withInit("SpeekerSelector", {Do("OnSelChange", CheckSpeaker), Method{"CheckTarget", [](CallArgs* a) {
                                                                            return CheckTarget(Text(a, 0));
                                                                        }}});
}

void DefineSelectorConfig(Dispatcher& d) {
    d.Define("SelectorFileConfig", {Method{"Import",
                                           [](CallArgs* a) {
                                               SelectorFileConfig::Import(Text(a, 0), Text(a, 1));
                                               return kCallGoOn;
                                           }},
                                    Method{"ScanFiles",
                                           [](CallArgs* a) {
                                               SelectorFileConfig::ScanFiles(Text(a, 0), Text(a, 1), Text(a, 2));
                                               return kCallGoOn;
                                           }},
                                    Method{"ImportToItemList",
                                           [](CallArgs* a) {
                                               SelectorFileConfig::ImportToItemList(Text(a, 0));
                                               return kCallGoOn;
                                           }},
                                    Method{"Export", [](CallArgs* a) {
                                               SelectorFileConfig::Export(Text(a, 0), Text(a, 1));
                                               return kCallGoOn;
                                           }}});
    DefineConfig(d, "ConfigGroundSelector",
                 [] { SelectorFileConfig::ScanFiles("Data\\Game\\Ground", "GroundSelector", "*.qig"); });
    DefineConfig(d, "ConfigMusicSelector", [] {
        ComboAddItem("MusicSelector", "NONE");
        SelectorFileConfig::ScanFiles("Data\\Game\\BGM", "MusicSelector", "*.mp3");
        // The default game's music is WAV, which the player plays as well.
        SelectorFileConfig::ScanFiles("Data\\Game\\BGM", "MusicSelector", "*.wav");
    });
    DefineConfig(d, "ConfigSeSelector", [] {
        ComboAddItem("SeSelector", "NONE");
        SelectorFileConfig::ScanFiles("Data\\Game\\SE", "SeSelector", "*.mp3");
        SelectorFileConfig::ScanFiles("Data\\Game\\SE", "SeSelector", "*.wav");
    });
    DefineConfig(d, "ConfigCGSelector", [] { SelectorFileConfig::ScanFiles("Data\\Game\\CG", "CGSelector", "*.qig"); });
    DefineConfig(d, "ConfigActorSelector", [] {
        for (const char* s : kActorSelectors) ComboAddItem(s, "无");
        for (const char* s : kActorSelectors) SelectorFileConfig::ScanFiles("Data\\Game\\Role", s, "*.*");
        // The folder's own and parent entries are not roles.
        for (const char* s : kActorSelectors) {
            ComboDeleteItem(s, ComboFindItem(s, "."));
            ComboDeleteItem(s, ComboFindItem(s, ".."));
        }
    });
    DefineConfig(d, "ConfigSpeekerSelector", [] {
        for (const char* t : {"无", "左", "中", "右"}) ComboAddItem("SpeekerSelector", t);
    });
}

}  // namespace

Method ControlInit(const ControlSpec& layout) {
    ControlSpec s = layout;
    return Method{"OnInit", [s](CallArgs*) {
                      SetCaption(s.caption);
                      SetRect(s.x, s.y, s.width, s.height == kDropDown ? DropDownHeight() : s.height);
                      SetStyle(s.style);
                      SetKind(s.kind);
                      return kCallGoOn;
                  }};
}

void ShowToolMessage(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

bool SettleUnsavedWork() {
    Project& p = ToolProject();
    const bool stepEdited = SelectedStepEdited();
    if (!stepEdited && !p.Modified()) return true;
    WindowObject* main = FindObject("MainWindow");
    HWND owner = main && main->handle ? main->hwnd() : nullptr;
    int answer = MessageBoxA(owner, "剧本已修改，是否保存？", "保存剧本", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES) return answer == IDNO;
    // The edits of the selected step are part of what is saved.
    if (stepEdited) {
        if (!SpokenTextFits()) return false;
        SaveStep();
    }
    return p.SavePrjFile();
}

std::vector<CheckProblem> CheckCompiledScene() {
    std::string book = WithExtension(ToolCompiler().targetPath().c_str(), ".book");
    std::vector<uint8_t> bytes;
    SceneChecker checker;
    if (!QM_File::readAll(book.c_str(), bytes)) return {};
    std::vector<std::string> steps;
    for (const std::string& name : g_stepNames)
        for (int k = 0; k < kStatementsPerStep; ++k) steps.push_back(name);
    std::string shown = book.substr(FileNameOffset(book.c_str()));
    checker.CheckBook(shown, shown, std::string(bytes.begin(), bytes.end()), steps);
    std::string idx = WithExtension(book.c_str(), ".idx");
    std::vector<uint8_t> idxBytes;
    if (QM_File::readAll(idx.c_str(), idxBytes)) {
        std::string bookBytes(bytes.begin(), bytes.end());
        checker.CheckIndex(idx.substr(FileNameOffset(idx.c_str())), idx.substr(FileNameOffset(idx.c_str())),
                           std::string(idxBytes.begin(), idxBytes.end()), &bookBytes, true);
    }
    return checker.problems();
}

void ShowCompiledProblems() {
    std::vector<CheckProblem> problems = CheckCompiledScene();
    if (problems.empty()) return;
    std::string text = "检查编译出的剧本时发现 " + std::to_string(problems.size()) + " 个问题：\n";
    const size_t shown = problems.size() < 20 ? problems.size() : 20;
    for (size_t i = 0; i < shown; ++i) text += problems[i].Text() + "\n";
    if (shown < problems.size()) text += "……另有 " + std::to_string(problems.size() - shown) + " 个问题\n";
    MessageBoxA(nullptr, text.c_str(), "剧本检查", MB_OK | MB_ICONWARNING);
}

std::vector<std::string> StepNames() { return g_stepNames; }

Project& ToolProject() {
    static ToolProjectHost host;
    static Project project(host);
    return project;
}

BuildPlayBook& ToolCompiler() {
    static BuildPlayBook compiler(ToolProject());
    return compiler;
}

int DropDownHeight() { return g_dropDownHeight; }
void SetDropDownHeight(int height) { g_dropDownHeight = height; }

int RunToolCommand(UINT id) {
    switch (id) {
    case kCmdNewProject:
        if (SettleUnsavedWork()) Dispatch("Project", "Reset");
        return kCallGoOn;
    case kCmdLoadProject:
        if (SettleUnsavedWork()) Dispatch("Project", "LoadPrjFile");
        return kCallGoOn;
    case kCmdSaveProject:
        Dispatch("Project", "SavePrjFile");
        return kCallGoOn;
    case kCmdSaveProjectAs:
        Dispatch("Project", "SavePrjFileAs");
        return kCallGoOn;
    case kCmdExit:
        if (!SettleUnsavedWork()) return kCallGoOn;
        PostQuitMessage(0);
        return kCallStop;
    case kCmdEditConditions:
        Start("ConditionDlg");
        return kCallGoOn;
    case kCmdEditRewards:
        CallSettingDialog("设置剧情奖励", "EditResult");
        return kCallGoOn;
    case kCmdEditSpeakerNames:
        CallSettingDialog("设置说话者名称候选列表", "ConfigSpeekerNameSelector");
        return kCallGoOn;
    case kCmdCompile:
        if (RunObject("BuildPlayBook") == kCallGoOn) {
            ShowCompiledProblems();
            ShowToolMessage("已完成目标文件的编译！", "操作成功！");
        }
        return kCallGoOn;
    case kCmdTestInGame:
        TestInGame();
        return kCallGoOn;
    case kCmdInstallGround:
        RunObject("SetupGround");
        return kCallGoOn;
    case kCmdInstallCG:
        RunObject("SetupCG");
        return kCallGoOn;
    default:
        return kCallGoOn;
    }
}

void SelectorFileConfig::Import(const char* combo, const char* file) {
    for (int i = ComboGetCount(combo) - 1; i >= 0; --i) ComboDeleteItem(combo, i);
    QM_File f = QM_File::openUpdate(file);
    if (!f.ok()) return;
    char text[kVacSlotSize];
    while (ReadText(f.handle(), text)) ComboAddItem(combo, text);
}

void SelectorFileConfig::ScanFiles(const char* folder, const char* combo, const char* pattern) {
    char saved[kRunBufferSize];
    DWORD n = GetCurrentDirectoryA(sizeof saved, saved);
    if (n == 0 || n >= sizeof saved) return;
    if (!SetCurrentDirectoryA(folder)) return;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            fd.cFileName[sizeof fd.cFileName - 1] = 0;
            ComboAddItem(combo, fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    SetCurrentDirectoryA(saved);
}

void SelectorFileConfig::ImportToItemList(const char* file) {
    for (int i = ListGetCount("ItemList") - 1; i >= 0; --i) ListDeleteItem("ItemList", i);
    QM_File f = QM_File::openUpdate(file);
    if (!f.ok()) return;
    char text[kVacSlotSize];
    while (ReadText(f.handle(), text)) ListAddItem("ItemList", text);
}

void SelectorFileConfig::Export(const char* list, const char* file) {
    ReplacingFile f;
    if (!f.Begin(file)) return;
    bool ok = true;
    int n = ListGetCount(list);
    for (int i = 0; i < n && ok; ++i) {
        char text[kRunBufferSize] = "";
        ListGetItemText(list, i, text);
        ok = WriteText(f.handle(), text);
    }
    if (ok) f.Commit();
}

void DefineToolObjects() {
    Dispatcher& d = TheDispatcher();
    DefineProjectObjects(d);
    DefineMainWindow(d);
    DefineSelectorConfig(d);
    DefineDialogObjects();
}

int RunScenewick() {
    DefineToolObjects();
    RunObject("Main");
    return 0;
}
