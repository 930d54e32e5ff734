// The commands that leave the main window: the condition dialog, the list dialog for
// rewards and speaker names, image installation through the converter and the game test.
#include "sw_tool.h"

#include "qs_files.h"

#include <qm_logic.h>

#include <cstring>
#include <string>

namespace {

// CBS_DROPDOWN keeps an editable text field, so the text of a selector is not limited to its
// listed entries.
constexpr DWORD kSelectorStyle = WS_VSCROLL | CBS_DROPDOWN | WS_CHILD | WS_GROUP | WS_TABSTOP;
constexpr DWORD kButtonStyle = WS_CHILD | WS_BORDER;

// Title and content object of the next setting dialog, stored by RememberSettingDialog and read
// when the dialog's methods run.
std::string g_settingTitle;
std::string g_settingObject;
// The selector that receives the installed image's name. InitTargetDir sets it and
// MakeTargetFilename reads it, and both install objects share it, so those two methods must run as
// a pair.
std::string g_installSelector;

// DefineSettingDialog picks these by position, for example [3] for RemoveItem, so reordering the
// rows means changing the indices there as well.
const ControlSpec kSettingControls[] = {
    {"ItemList", "ListBox", "", 14, 14, 217, 312, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE},
    {"NewItemSelector", "ComboBox", "", 243, 98, 228, kDropDown, WS_VSCROLL | CBS_DROPDOWN | WS_CHILD},
    {"AddItem", "Button", "添加", 366, 140, 106, 37, kButtonStyle},
    {"RemoveItem", "Button", "移除", 245, 16, 106, 37, kButtonStyle},
    {"SaveList", "Button", "确定", 250, 276, 106, 37, kButtonStyle},
    {"Cancel", "Button", "取消", 369, 275, 106, 37, kButtonStyle},
};

// Ties a combo box to the slot of the conditions record it edits and to the texts it offers. The
// entries are string literals and live as long as the program.
struct ConditionSelector {
    ControlSpec layout;
    int slot;
    std::vector<const char*> entries;
};

// The table behind the condition dialog, with one selector for each of the slots 0 to 5. It is
// built on the first call and stays in place, which matters because the LoadContent methods keep
// pointers to its elements.
const std::vector<ConditionSelector>& ConditionSelectors() {
    static const std::vector<ConditionSelector> selectors = {
        {{"TimeConditionSelector", "ComboBox", "", 27, 27, 280, kDropDown, kSelectorStyle},
         0,
         {"无限制", "随机", "时段A(0~6)", "时段B(7~12)", "时段C(13~18)", "时段D(19~24)"}},
        {{"OptionConditionSelector", "ComboBox", "", 27, 71, 280, kDropDown, kSelectorStyle},
         1,
         {"无限制", "自宅", "超市", "小桃甜点", "公园", "工科园", "占卜屋"}},
        {{"ActorConditionSelector", "ComboBox", "", 27, 115, 280, kDropDown, kSelectorStyle},
         2,
         {"无", "孟小桃", "王豆妈", "Emily", "夏蓝"}},
        {{"PerEventConditionSelector", "ComboBox", "", 27, 159, 280, kDropDown, kSelectorStyle}, 3, {"无"}},
        {{"ImpressionConditionSelector", "ComboBox", "", 27, 203, 280, kDropDown, kSelectorStyle},
         4,
         {"无",           "路人甲",       "投资爱好者", "股票高手",       "大佬",
          "白面书生",     "准艺术家",     "精神富有者", "大师",           "干干净净",
          "洁癖",         "闲不住",       "野营爱好者", "见多识广",       "经济适用男",
          "工作狂",       "百事通",       "优秀职员",   "商业精英",       "小资情调",
          "游戏高手",     "花花公子",     "爱美青年",   "风度翩翩",       "奶油小生",
          "身强力壮",     "筋肉男",       "早睡早起精神好", "颓废青年",   "猪一样的人生",
          "美少女猎手(暂不开放)", "天才怪叔叔(暂不开放)", "豆妈的梦中情人(暂不开放)",
          "妄想改造人(暂不开放)", "女王的仆从(暂不开放)", "少女救赎者(暂不开放)",
          "风流倜傥(暂不开放)",   "妇女之友(暂不开放)",   "火星人(暂不开放)"}},
        {{"FlagConditionSelector", "ComboBox", "", 27, 247, 280, kDropDown, kSelectorStyle},
         5,
         {"仅执行一次", "无次数限制"}},
    };
    return selectors;
}

const ControlSpec kSaveCondition = {"SaveCondition", "Button", "保存", 308, 287, 78, 28, kButtonStyle};

// What each condition selector holds, beside it.
const ControlSpec kConditionLabels[] = {
    {"TimeConditionLabel", "Static", "时段", 315, 27, 70, 21, SS_SIMPLE | WS_CHILD},
    {"OptionConditionLabel", "Static", "地点", 315, 71, 70, 21, SS_SIMPLE | WS_CHILD},
    {"ActorConditionLabel", "Static", "人物", 315, 115, 70, 21, SS_SIMPLE | WS_CHILD},
    {"PerEventConditionLabel", "Static", "前置事件", 315, 159, 70, 21, SS_SIMPLE | WS_CHILD},
    {"ImpressionConditionLabel", "Static", "称号", 315, 203, 70, 21, SS_SIMPLE | WS_CHILD},
    {"FlagConditionLabel", "Static", "次数", 315, 247, 70, 21, SS_SIMPLE | WS_CHILD},
};

// The reward forms the game knows: a contact per character, an unlock per collection row
// and an event mark per book.
std::vector<std::string> RewardChoices() {
    std::vector<std::string> out;
    // Character names are counted from 1 up to and including kCharacterCount; entry 0 is not
    // offered as a contact.
    for (int i = 1; i <= kCharacterCount; ++i) out.push_back(std::string("#C") + kCharacterNames[i]);
    // The rows are built into a local state just for their names, so the choices do not depend on
    // the project being edited.
    LogicState rows;
    BuildDefaultCollection(rows);
    for (const QM_CollectionRow& row : rows.collection) out.push_back(std::string("#U") + row.name);
    WIN32_FIND_DATAA fd;
    // The path is relative, so the books are found only while the current directory is the tool's
    // own. If nothing matches, the handle is invalid and the list simply has no book marks.
    HANDLE h = FindFirstFileA("Data\\Game\\Books\\*.book", &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            // In a do-while loop `continue` goes on to the condition, so FindNextFileA still moves
            // past the folder.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            fd.cFileName[sizeof fd.cFileName - 1] = 0;
            // The name keeps its extension: a file `a.book` is offered as "#La.book".
            out.push_back(std::string("#L") + fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return out;
}

// Wraps a function without parameters as a Method, for handlers that have no use for the call's
// arguments. The function is copied into the wrapper, so it may be a temporary.
Method Do(const char* name, std::function<int()> f) {
    return Method{name, [f](CallArgs*) { return f(); }};
}

// A dialog's place: a quarter of the main window's width and a sixth of its height in
// from the main window's top-left corner.
void PlaceDialog(int width, int height) {
    // Without a main window the rectangle stays zero and the dialog goes to the screen's corner.
    // For a window from (100, 60) to (900, 660) the dialog starts at x = 100 + 800 / 4 = 300 and y
    // = 60 + 600 / 6 = 160.
    RECT r = {};
    if (WindowObject* m = MainWindowObject(); m && m->handle) GetWindowRect(m->hwnd(), &r);
    SetRect(r.left + (r.right - r.left) / 4, r.top + (r.bottom - r.top) / 6, width, height);
}

// Calls OnInit or OnSave of the configured object; -1 is an internal error.
int CallConfigured(const char* method) {
    // The object is looked up by the name last remembered, so an object can serve the setting
    // dialog by defining OnInit and OnSave. Just kCallUnknown brings up the message; other results
    // go to the caller without comment.
    CallArgs zeros;
    int r = Dispatch(g_settingObject.c_str(), method, &zeros);
    if (r == kCallUnknown) ShowToolMessage("Undefined option!", "Internal Error");
    return r;
}

// Defines one general list dialog and the two objects that give it content: EditResult for the
// rewards and ConfigSpeekerNameSelector for the speaker names. The dialog's own controls edit
// ItemList alone; loading and storing go through CallConfigured. RememberSettingDialog must
// therefore have named one of these objects before SettingDlg is started.
void DefineSettingDialog(Dispatcher& d) {
    d.Define("SettingDlg", {Do("OnInit",
                               [] {
                                   // Read when the dialog opens, not when it is defined, so one
                                   // definition serves both titles.
                                   SetCaption(g_settingTitle.c_str());
                                   PlaceDialog(488, 363);
                                   SetStyle(WS_BORDER | WS_SYSMENU);
                                   SetKind("Dialog");
                                   return kCallGoOn;
                               }),
                            Do("AddSubControls", [] {
                                // The controls have to be started before the configured OnInit,
                                // which fills ItemList and, for rewards, NewItemSelector.
                                for (const ControlSpec& c : kSettingControls) Start(c.name);
                                CallConfigured("OnInit");
                                return kCallGoOn;
                            })});
    d.Define("ItemList", {ControlInit(kSettingControls[0])});
    d.Define("NewItemSelector", {ControlInit(kSettingControls[1])});
    d.Define("AddItem", {ControlInit(kSettingControls[2]), Do("OnClick", [] {
                             char text[kRunBufferSize] = "";
                             // Takes the text of the field rather than a selected entry, so a
                             // typed text can be added too.
                             GetObjectText("NewItemSelector", text);
                             ListAddItem("ItemList", text);
                             return kCallGoOn;
                         })});
    d.Define("RemoveItem", {ControlInit(kSettingControls[3]), Do("OnClick", [] {
                                int sel = ListGetSelection("ItemList");
                                // A negative index means that no row is selected, and the click
                                // then does nothing.
                                if (sel >= 0) ListDeleteItem("ItemList", sel);
                                return kCallGoOn;
                            })});
    d.Define("SaveList", {ControlInit(kSettingControls[4]), Do("OnClick", [] {
                              // OnSave reads its rows from ItemList, so the dialog may be
                              // destroyed only afterwards. With a result other than kCallGoOn, an
                              // unknown object included, it stays open and the edited list is
                              // kept.
                              if (CallConfigured("OnSave") == kCallGoOn) DestroyObject("SettingDlg");
                              return kCallGoOn;
                          })});
    d.Define("Cancel", {ControlInit(kSettingControls[5]), Do("OnClick", [] {
                            // Edits have lived in the list control alone up to here, so closing
                            // without OnSave leaves the stored data as it was.
                            DestroyObject("SettingDlg");
                            return kCallGoOn;
                        })});

    d.Define("EditResult", {Do("OnInit",
                               [] {
                                   Vac& vac = ToolProject().vac();
                                   // A reset project has no rewards record. The handle is then
                                   // null, but the count is 0 as well, so the loop does not run.
                                   VacHandle h = vac.Find(kResultRecord);
                                   int32_t n = vac.Count(kResultRecord);
                                   for (int32_t i = 0; i < n; ++i) {
                                       char text[kVacSlotSize] = "";
                                       vac.Get(h, i, text);
                                       ListAddItem("ItemList", text);
                                   }
                                   // Offered, while any other text may still be typed.
                                   for (const std::string& r : RewardChoices()) ComboAddItem("NewItemSelector", r.c_str());
                                   return kCallGoOn;
                               }),
                            Do("OnSave", [] {
                                Vac& vac = ToolProject().vac();
                                // The record is replaced, not edited, so that its slot count
                                // matches the list: three rewards with one removed give a new
                                // record of two slots. Handles to the old record are invalid from
                                // here on. An empty list leaves a record of no slots, which the
                                // project file writes as "0", just like a missing one.
                                vac.Delete(kResultRecord);
                                int n = ListGetCount("ItemList");
                                VacHandle h = vac.Create(kResultRecord, n);
                                for (int i = 0; i < n; ++i) {
                                    char text[kRunBufferSize] = "";
                                    ListGetItemText("ItemList", i, text);
                                    vac.Set(h, i, text);
                                }
                                return kCallGoOn;
                            })});
    // Works on the speaker list file and not on the Vac, so changing these names does not make the
    // project count as modified. The setting dialog itself calls OnInit and OnSave; OnLoad fills
    // the main window's selector.
    d.Define("ConfigSpeekerNameSelector",
             {Do("OnInit",
                 [] {
                     SelectorFileConfig::ImportToItemList(kSpeakerListFile);
                     return kCallGoOn;
                 }),
              Do("OnLoad",
                 [] {
                     SelectorFileConfig::Import("SpeekerNameEditor", kSpeakerListFile);
                     return kCallGoOn;
                 }),
              Do("OnSave", [] {
                  // The export must come first, because the import below reads the same file back.
                  SelectorFileConfig::Export("ItemList", kSpeakerListFile);
                  // The main window's speaker-name choices follow at once.
                  SelectorFileConfig::Import("SpeekerNameEditor", kSpeakerListFile);
                  return kCallGoOn;
              })});
}

// The conditions record with all its slots: a loaded file may lack it or hold fewer, and
// the dialog's edits must not be dropped.
VacHandle ConditionRecord() {
    Vac& vac = ToolProject().vac();
    VacHandle h = vac.Find(kConditionRecord);
    if (!h) h = vac.Create(kConditionRecord, kConditionSlots);
    // A record loaded with four slots keeps them and gains two empty ones; one that already has
    // six or more is not changed.
    vac.Extend(h, kConditionSlots);
    return h;
}

// Defines the condition dialog, its six selectors with their labels and the save button. Opening
// it copies the record's slots into the selectors, and just the save button copies them back, so
// closing the window another way drops the edits.
void DefineConditionDialog(Dispatcher& d) {
    d.Define("ConditionDlg", {Do("OnInit",
                                 [] {
                                     SetCaption("编辑剧情触发条件");
                                     PlaceDialog(400, 351);
                                     SetStyle(WS_BORDER | WS_SYSMENU);
                                     SetKind("Dialog");
                                     return kCallGoOn;
                                 }),
                              Do("AddSubControls", [] {
                                  // Everything is started before the first LoadContent, since that
                                  // method adds entries and text to a control that must already
                                  // exist.
                                  for (const ConditionSelector& s : ConditionSelectors()) Start(s.layout.name);
                                  Start(kSaveCondition.name);
                                  for (const ControlSpec& l : kConditionLabels) Start(l.name);
                                  CallArgs a;
                                  // A plain lookup leaves the project unchanged. ConditionRecord()
                                  // here could create or extend the record, and Modified() would
                                  // then report a change after merely opening the dialog. A
                                  // missing record gives a null handle, which LoadContent copes
                                  // with.
                                  a.args[0] = ToolProject().vac().Find(kConditionRecord);
                                  for (const ConditionSelector& s : ConditionSelectors())
                                      Dispatch(s.layout.name, "LoadContent", &a);
                                  return kCallGoOn;
                              })});
    for (const ConditionSelector& s : ConditionSelectors()) {
        // The pointer outlives this loop because it refers to an element of the static table.
        const ConditionSelector* sel = &s;
        d.Define(s.layout.name, {ControlInit(s.layout), Method{"LoadContent", [sel](CallArgs* a) {
                                                              for (const char* e : sel->entries)
                                                                  ComboAddItem(sel->layout.name, e);
                                                              // Preset to empty because Get writes nothing for a
                                                              // null handle or for a slot the record does not
                                                              // have; the selector then shows an empty text.
                                                              char text[kVacSlotSize] = "";
                                                              ToolProject().vac().Get(
                                                                  a ? (VacHandle)a->args[0] : nullptr, sel->slot, text);
                                                              // The stored text is set as it is, after the entries
                                                              // are added, so a condition that is not among them
                                                              // is still shown and kept on saving.
                                                              SetObjectText(sel->layout.name, text);
                                                              return kCallGoOn;
                                                          }}});
    }
    for (const ControlSpec& l : kConditionLabels) d.Define(l.name, {ControlInit(l)});
    d.Define(kSaveCondition.name, {ControlInit(kSaveCondition), Do("OnClick", [] {
                                       // Fetched at the click through ConditionRecord(), so that
                                       // all six slots exist; Set would silently ignore a slot
                                       // beyond the record's count.
                                       VacHandle h = ConditionRecord();
                                       for (const ConditionSelector& s : ConditionSelectors()) {
                                           char text[kRunBufferSize] = "";
                                           GetObjectText(s.layout.name, text);
                                           ToolProject().vac().Set(h, s.slot, text);
                                       }
                                       // The selectors' texts must have been read by now, as
                                       // destroying the dialog takes its controls along.
                                       DestroyObject("ConditionDlg");
                                       return kCallGoOn;
                                   })});
}

// Image installation: args[0] holds the chosen bitmap, args[1] the target path.
void DefineInstall(Dispatcher& d, const char* name, const char* folder, const char* selector) {
    // The methods outlive this call, so they capture their own string copies instead of the
    // caller's pointers.
    std::string dir = folder, combo = selector;
    // The four methods build on one another through the arguments: OpenFile fills args[0],
    // InitTargetDir puts the folder into args[1], MakeTargetFilename appends the name, and Exec
    // uses both. They have to run in this order, and args[1] must point to a buffer of
    // kRunBufferSize bytes.
    d.Define(name, {Method{"OpenFile",
                           [](CallArgs* a) {
                               // The path goes straight into the caller's buffer, where the later
                               // methods find it. A cancelled chooser gives kCallStop.
                               char* chosen = (char*)a->args[0];
                               return ChooseOpenFile(0, "bmp files\0*.bmp\0All files\0*.*\0", chosen) ? kCallGoOn
                                                                                                       : kCallStop;
                           }},
                    Method{"InitTargetDir",
                           [dir, combo](CallArgs* a) {
                               // For "Data\Game\Ground" this writes 17 characters and the
                               // terminator. It overwrites what args[1] held before, so a second
                               // installation starts afresh.
                               std::string target = dir + "\\";
                               memcpy(a->args[1], target.c_str(), target.size() + 1);
                               g_installSelector = combo;
                               return kCallGoOn;
                           }},
                    Method{"MakeTargetFilename",
                           [](CallArgs* a) {
                               std::string name = TargetImageName((const char*)a->args[0]);
                               char* target = (char*)a->args[1];
                               // The name is appended behind the folder: with `C:\pics\sky.bmp`
                               // chosen, 17 characters of folder and 7 of `sky.qig` make 24. The
                               // sum must stay below kRunBufferSize to leave room for the
                               // terminator.
                               size_t used = strlen(target);
                               // Nothing to install under an empty name, or one that does not fit.
                               if (name.empty() || used + name.size() >= kRunBufferSize) return kCallStop;
                               memcpy(target + used, name.c_str(), name.size() + 1);
                               // Added only after the checks, so a rejected name does not turn up
                               // in the selector. This happens before the converter runs.
                               ComboAddItem(g_installSelector.c_str(), name.c_str());
                               return kCallGoOn;
                           }},
                    Method{"Exec", [](CallArgs* a) {
                               // Both paths are quoted because a chosen path may contain spaces,
                               // which would otherwise split it into several arguments.
                               std::string cmd = std::string("QuilmarImage.exe I8C \"") + (const char*)a->args[0] +
                                                 "\" \"" + (const char*)a->args[1] + "\"";
                               // WinExec does not wait for the converter to finish, so the image
                               // may not be there yet when this method returns.
                               WinExec(cmd.c_str(), SW_SHOW);
                               return kCallGoOn;
                           }}});
}

}  // namespace

// Must be called before SettingDlg is started, since its caption and its OnInit call use these
// values. Null becomes an empty text, and longer texts are cut to kRunBufferSize - 1 bytes.
void RememberSettingDialog(const char* title, const char* object) {
    g_settingTitle = std::string(title ? title : "").substr(0, kRunBufferSize - 1);
    g_settingObject = std::string(object ? object : "").substr(0, kRunBufferSize - 1);
}

// Derives the installed file's name from the chosen path. In `C:\pics\sky.bmp` the name starts at
// 8, and its 7 bytes become the first 4, "sky.", plus "qig". An empty result means there is
// nothing to install, and MakeTargetFilename stops on it.
std::string TargetImageName(const char* chosenPath) {
    if (!chosenPath) return "";
    size_t at = FileNameOffset(chosenPath);
    // A bare `sky.bmp` gives offset 0 and `\sky.bmp` gives 1; both are turned away.
    if (at <= 1) return "";  // no backslash after the first position
    std::string name = chosenPath + at;
    // A path ending in a separator has its name offset at the terminator.
    if (name.empty()) return "";
    // The extension letters give way to "qig"; a name too short to have them keeps its
    // text and gets a whole extension.
    if (name.size() < 3) return name + ".qig";
    return name.substr(0, name.size() - 3) + "qig";
}

bool TestInGame() {
    // The book is built first, and the game is started only if that succeeded, so a failed build
    // does not lead to a test of older content. The result speaks for the build; whether the game
    // started is not part of it.
    if (ToolCompiler().BuildContent(kStartBookPath) != kCallGoOn) return false;
    WinExec("Quintalis.exe", SW_SHOW);
    return true;
}

// Registers the objects of both dialogs and the two image installers with the dispatcher. They are
// found by name, so this has to run before one of them is started or dispatched to. The installers
// differ just in target folder and in the selector that receives the new name.
void DefineDialogObjects() {
    Dispatcher& d = TheDispatcher();
    DefineSettingDialog(d);
    DefineConditionDialog(d);
    DefineInstall(d, "SetupGround", "Data\\Game\\Ground", "GroundSelector");
    DefineInstall(d, "SetupCG", "Data\\Game\\CG", "CGSelector");
}
