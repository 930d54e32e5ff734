// The window framework of the authoring tool on the headless driver: dispatcher results,
// runs, the creation protocol, the message router, dialogs, operations by name, choosers.
#include "wmf_fixture.h"

#include <qw_driver.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

TEST_F(FrameworkTest, DispatchResults) {
    Define("Stopper", {Method{"Halt", [](CallArgs*) { return kCallStop; }}});
    struct Case {
        const char* object;
        const char* method;
        int result;
    } cases[] = {
        {"NoSuchObject", "OnInit", kCallUnknown},
        {"WinFramework", "OnClick", kCallUnknown},      // not declared by that model
        {"ButtonFramework", "OnClick", kCallGoOn},      // declared, does nothing
        {"ComboBoxFramework", "OnEditUpdate", kCallGoOn},
        {"buttonframework", "OnClick", kCallUnknown},   // names are case-sensitive
        {"ButtonFramework", "onclick", kCallUnknown},
        {"Stopper", "Halt", kCallStop},
        {"Stopper", "Go", kCallUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dispatch(c.object, c.method), c.result) << c.object << "." << c.method;
}

// Steps run in the order they are declared and share the buffers in args, which is how First hands
// its two texts to Second. A method without a function counts as "go on", so Declared does not end
// the run, while the stop returned by Second keeps Third out of `seen`.
TEST_F(FrameworkTest, RunStopsAtFirstStepAskingToStopAndSharesBuffers) {
    std::vector<std::string> seen;
    Define("Chain", {Method{"First",
                            [&](CallArgs* a) {
                                seen.push_back(std::string("First:") + (char*)a->args[0]);
                                strcpy((char*)a->args[0], "Z:\\a\\path");
                                strcpy((char*)a->args[1], "second");
                                return kCallGoOn;
                            }},
                     Method{"Declared", nullptr},
                     Method{"Second",
                            [&](CallArgs* a) {
                                seen.push_back(std::string("Second:") + (char*)a->args[0] + "|" + (char*)a->args[1]);
                                return kCallStop;
                            }},
                     Method{"Third", [&](CallArgs*) {
                                seen.push_back("Third");
                                return kCallGoOn;
                            }}});
    EXPECT_EQ(RunObject("Chain"), kCallStop);
    EXPECT_THAT(seen, ElementsAre("First:", "Second:Z:\\a\\path|second"));

    // An empty method name runs the object too, but reports 0; each run starts with empty buffers.
    seen.clear();
    EXPECT_EQ(Dispatch("Chain", ""), kCallGoOn);
    EXPECT_THAT(seen, ElementsAre("First:", "Second:Z:\\a\\path|second"));

    // A run that gets past its last method reports kCallGoOn, even when that method has no
    // function to return anything.
    Define("Straight", {Method{"One", [](CallArgs*) { return kCallGoOn; }}, Method{"Two", nullptr}});
    EXPECT_EQ(RunObject("Straight"), kCallGoOn);
    EXPECT_EQ(RunObject("Missing"), kCallUnknown);
}

TEST_F(FrameworkTest, ModelsApplyTheDefaultsOfTheirKind) {
    struct Case {
        const char* model;
        ObjectKind kind;
        const char* cls;
        DWORD style;
    } cases[] = {
        {"WinFramework", ObjectKind::Window, "QUILMAR", WS_BORDER | WS_SYSMENU},
        {"DialogFramework", ObjectKind::Dialog, "QUILMAR", WS_BORDER | WS_SYSMENU},
        {"ListBoxFramework", ObjectKind::ListBox, "LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE},
        {"ButtonFramework", ObjectKind::Button, "BUTTON", WS_CHILD | WS_BORDER},
        {"TreeViewFramework", ObjectKind::TreeView, "SysTreeView32", 0},
        {"EditFramework", ObjectKind::Edit, "EDIT", ES_AUTOHSCROLL | ES_OEMCONVERT | WS_CHILD | WS_BORDER},
        {"StaticFramework", ObjectKind::Static, "STATIC", SS_SIMPLE | WS_CHILD},
        {"ComboBoxFramework", ObjectKind::ComboBox, "COMBOBOX",
         WS_VSCROLL | CBS_DROPDOWN | WS_CHILD | WS_GROUP | WS_TABSTOP},
        {"MenuFramework", ObjectKind::Menu, "MENU", 0},  // last: it replaces the window's menu
    };
    DefineMainWindow();
    Start("Main");
    // Kept for the Menu row, which puts another bar on the window. Windows frees a menu along with
    // its window only while it is attached, so the replaced one has to be destroyed by hand after
    // the loop.
    HMENU replaced = GetMenu(FindObject("Main")->hwnd());
    for (const Case& c : cases) {
        WindowObject seen;
        std::string model = c.model;
        // The model's OnInit is called from inside Probe's own OnInit because the defaults go to
        // the object under construction. The copy is taken at that moment, before creation can
        // change the object.
        Define("Probe", {Method{"OnInit", [&seen, model](CallArgs*) {
                                    Dispatch(model.c_str(), "OnInit");
                                    seen = *ConstructingObject();
                                    return kCallGoOn;
                                }}});
        StartUnder("Main", "Probe");
        EXPECT_EQ(seen.kind, c.kind) << c.model;
        EXPECT_STREQ(seen.className, c.cls) << c.model;
        EXPECT_EQ(seen.style, c.style) << c.model;
        EXPECT_STREQ(seen.name, "Probe");
        WindowObject* made = FindObject("Probe");
        ASSERT_NE(made, nullptr) << c.model;
        EXPECT_EQ(made->kind, c.kind) << c.model;
        // The next row defines and starts Probe again, so this row's object has to be gone first.
        // A menu is not a window and DestroyObject refuses it; it also has to survive for the
        // check after the loop.
        if (c.kind != ObjectKind::Menu) {
            DestroyObject("Probe");
            EXPECT_EQ(FindObject("Probe"), nullptr) << c.model;
        }
    }
    EXPECT_EQ(GetMenu(FindObject("Main")->hwnd()), FindObject("Probe")->hmenu());
    DestroyMenu(replaced);  // no longer attached to any window

    // Any other kind name is a plain window; outside construction SetKind refuses.
    WindowObject seen;
    Define("Odd", {Method{"OnInit", [&seen](CallArgs*) {
                             SetKind("Gizmo");
                             seen = *ConstructingObject();
                             return kCallGoOn;
                         }}});
    Start("Odd");
    EXPECT_EQ(seen.kind, ObjectKind::Window);
    EXPECT_STREQ(seen.className, "QUILMAR");
    EXPECT_EQ(SetKind("Button"), kCallStop);
}

TEST_F(FrameworkTest, RootObjectIsTheDesktop) {
    WindowObject* root = RootObject();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TheRegistry().head(), root);
    EXPECT_EQ(CurrentObject(), root);
    EXPECT_EQ(root->hwnd(), GetDesktopWindow());
    EXPECT_STREQ(root->caption, "Desktop");
    // This empty name is the "" that opens the RegistryNames() lists in the tests below.
    EXPECT_STREQ(root->name, "");
    RECT r;
    GetWindowRect(GetDesktopWindow(), &r);
    EXPECT_EQ(root->x, r.left);
    // The right and bottom edges are taken as width and height, which equals the size as long as
    // the desktop starts at 0,0.
    EXPECT_EQ(root->width, r.right);
    EXPECT_EQ(root->height, r.bottom);
}

TEST_F(FrameworkTest, StartCreatesTheWindowThenItsChildrenUnderIt) {
    DefineMainWindow();
    ASSERT_EQ(Start("Main"), kCallGoOn);
    WindowObject* main = FindObject("Main");
    ASSERT_TRUE(main && main->handle);
    EXPECT_EQ(MainWindowObject(), main);
    // The registry keeps the order of creation: the root first, then the window, then its
    // children, so a parent stands before what was made under it.
    EXPECT_THAT(RegistryNames(), ElementsAre("", "Main", "Menu", "Btn", "Box", "List"));
    EXPECT_EQ(main->parent, GetDesktopWindow());

    char text[64];
    GetWindowTextA(main->hwnd(), text, sizeof text);
    EXPECT_STREQ(text, "主窗口");
    RECT r;
    GetWindowRect(main->hwnd(), &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    // GetWindowRect includes the frame, so the size given for an object is its outer size and not
    // that of its client area.
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);

    for (const char* child : {"Menu", "Btn", "Box", "List"}) EXPECT_EQ(FindObject(child)->parent, main->hwnd()) << child;
    EXPECT_EQ(GetMenu(main->hwnd()), FindObject("Menu")->hmenu());
    HWND btn = FindObject("Btn")->hwnd();
    EXPECT_EQ(GetParent(btn), main->hwnd());
    EXPECT_TRUE(IsWindowVisible(btn));  // shown although its style lacks WS_VISIBLE
    GetWindowTextA(btn, text, sizeof text);
    EXPECT_STREQ(text, "按钮");
    EXPECT_EQ(CurrentObject(), RootObject());

    // A second window is not the main window.
    Define("Other", {WindowInit("别的", ObjectKind::Window, 0, 0, 100, 100)});
    Start("Other");
    EXPECT_EQ(MainWindowObject(), main);
}

// The order of the steps matters. The first chooser has to run while no window exists, to see an
// empty owner, and Loose has to start before Main, because the first window made becomes the main
// window and a menu must not take that place.
TEST_F(FrameworkTest, MenuIsNeverTheMainWindowAndChoosersBeforeAnyWindowHaveNoOwner) {
    ChooserSpy spy;
    spy.answer = "Z:\\tmp\\one.prj";
    char out[kRunBufferSize];
    memset(out, 'x', sizeof out);
    EXPECT_TRUE(ChooseOpenFile(0, "Project Files\0*.prj\0", out));
    EXPECT_STREQ(out, "Z:\\tmp\\one.prj");
    EXPECT_EQ(spy.owner, (HWND)nullptr);
    EXPECT_FALSE(spy.save);

    Define("Loose", {Method{"OnInit", [](CallArgs*) { return SetKind("Menu"); }}});
    Start("Loose");
    EXPECT_EQ(MainWindowObject(), nullptr);

    DefineMainWindow();
    Start("Main");
    spy.answer = "";  // cancelled
    // Filled again so that the check shows a write: a cancelled chooser leaves an empty text, not
    // the old bytes.
    memset(out, 'x', sizeof out);
    EXPECT_FALSE(ChooseSaveFile(0, "All files\0*.*\0", out));
    EXPECT_STREQ(out, "");
    EXPECT_EQ(spy.owner, FindObject("Main")->hwnd());
    EXPECT_TRUE(spy.save);

    // The buffer holds 199 bytes and the terminator: a longer path is refused, not cut.
    spy.answer = "Z:\\" + std::string(196, 'n');
    EXPECT_TRUE(ChooseSaveFile(0, "All files\0*.*\0", out));
    spy.answer = "Z:\\" + std::string(197, 'n');
    EXPECT_FALSE(ChooseSaveFile(0, "All files\0*.*\0", out));
    EXPECT_STREQ(out, "");
}

TEST_F(FrameworkTest, ChooserKeepsTheCurrentDirectory) {
    char before[MAX_PATH], after[MAX_PATH];
    // The tool names its data by relative paths such as Data\Game\Ground. If a chooser left the
    // current directory changed, later reads and writes would go to the wrong folder.
    GetCurrentDirectoryA(sizeof before, before);
    ChooserSpy spy;
    spy.answer = "Z:\\tmp\\pic.bmp";  // the chooser moves into the chosen file's folder
    char out[kRunBufferSize];
    EXPECT_TRUE(ChooseOpenFile(0, "bmp files\0*.bmp\0", out));
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before);
}

TEST_F(FrameworkTest, ControlEventsGoToTheControlThenToItsWindow) {
    std::vector<std::string> calls;
    WindowObject* currentInHandler = nullptr;
    // Makes a handler that logs "who:args[0]:args[1]". For a control event these are the text of
    // the object that handles it and the name of the event, hence "Btn:按钮:OnClick". The current
    // object is noted during the call because it is back at the root once the click is over.
    auto record = [&](const char* who) {
        return [&calls, &currentInHandler, who](CallArgs* a) {
            currentInHandler = CurrentObject();
            calls.push_back(std::string(who) + ":" + (const char*)a->args[0] + ":" + (const char*)a->args[1]);
            return kCallGoOn;
        };
    };
    struct Case {
        bool buttonHandles, windowHandles;
        const char* expected;
    } cases[] = {
        {true, true, "Btn:按钮:OnClick"},
        {false, true, "Main:主窗口:OnClick"},
        {false, false, nullptr},
    };
    for (const Case& c : cases) {
        // Leaving OnClick out of a list leaves it undeclared. The event then passes from the
        // button to its window, and when neither declares it, it is dropped without any call.
        DefineMainWindow(c.windowHandles ? std::vector<Method>{Method{"OnClick", record("Main")}}
                                         : std::vector<Method>{},
                         c.buttonHandles ? std::vector<Method>{Method{"OnClick", record("Btn")}}
                                         : std::vector<Method>{});
        Start("Main");
        calls.clear();
        ClickCentre(FindObject("Btn")->hwnd());
        if (c.expected) {
            EXPECT_THAT(calls, ElementsAre(c.expected));
            // The control's own handler runs with it as the current object; the window's
            // handler leaves the current object alone.
            EXPECT_EQ(currentInHandler, c.buttonHandles ? FindObject("Btn") : RootObject());
        } else {
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_EQ(CurrentObject(), RootObject());
        DestroyObject("Main");
        EXPECT_EQ(FindObject("Main"), nullptr);
    }
}

TEST_F(FrameworkTest, ListAndComboNotificationsBecomeTheirEvents) {
    std::vector<std::string> calls;
    auto record = [&calls](const char* who) {
        return [&calls, who](CallArgs* a) {
            calls.push_back(std::string(who) + "." + (const char*)a->args[1]);
            return kCallGoOn;
        };
    };
    // The four lists are extra methods for the window, the button, the list box and the combo box,
    // in that order.
    DefineMainWindow({}, {}, {Method{"OnChangeSelect", record("List")}},
                     {Method{"OnSelChange", record("Box")}, Method{"OnEditUpdate", record("Box")}});
    Start("Main");
    ListAddItem("List", "零");
    ListAddItem("List", "一");
    ComboAddItem("Box", "甲");
    ComboAddItem("Box", "乙");

    // Select has to act as a user would, since LB_SETCURSEL and CB_SETCURSEL change the selection
    // without sending the parent a notification, and no event would follow.
    Select("List", 1);
    EXPECT_THAT(calls, ElementsAre("List.OnChangeSelect"));
    EXPECT_EQ(ListGetSelection("List"), 1);

    calls.clear();
    Select("Box", 1);
    // One action may raise several events, so the test pins only the first one after a choice and
    // the last one after typing.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "Box.OnSelChange");
    char text[kRunBufferSize] = "";
    ComboGetSelectionText("Box", text);
    EXPECT_STREQ(text, "乙");

    calls.clear();
    ClickCentre(FindObject("Box")->hwnd(), 10);
    Type(u8"丙");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Box.OnEditUpdate");
}

TEST_F(FrameworkTest, MenuCommandStartsDialogUnderTheMenusWindow) {
    uint32_t command = 0;
    WindowObject* currentInHandler = nullptr;
    DefineMainWindow();
    // Replaces the Menu that DefineMainWindow declared. It has to come before Start, because
    // OnInit and OnSetup run while the main window is being built.
    Define("Menu", {Method{"OnInit", [](CallArgs*) { return SetKind("Menu"); }},
                    Method{"OnSetup",
                           [](CallArgs* a) {
                               // args[0] points to the handle of the menu bar, so it is
                               // dereferenced once. The items are then added to the popup that
                               // AddPopupMenu returns, not to the bar.
                               HMENU bar = *(HMENU*)a->args[0];
                               HMENU file = AddPopupMenu("文件", 0, bar);
                               AddMenuItem("打开对话框", file, 0, 100);
                               AddMenuItem("无用", file, 1, 101);
                               return kCallGoOn;
                           }},
                    Method{"OnCommand", [&](CallArgs* a) {
                               // For a menu command args[0] points to a 32-bit id and not to a
                               // text, unlike in control events.
                               command = *(uint32_t*)a->args[0];
                               currentInHandler = CurrentObject();
                               if (command == 100) Start("Dlg");
                               return kCallGoOn;
                           }}});
    DefineDialog();
    Start("Main");
    HWND main = FindObject("Main")->hwnd();

    ChooseMenu(u8"打开对话框");
    EXPECT_EQ(command, 100u);
    EXPECT_EQ(currentInHandler, FindObject("Menu"));
    WindowObject* dlg = FindObject("Dlg");
    ASSERT_TRUE(dlg && dlg->handle);
    // The menu's handler started the dialog without naming a parent. As a menu is not a window and
    // cannot own one, the dialog goes under the window the menu belongs to.
    EXPECT_EQ(dlg->parent, main);
    EXPECT_EQ(FindObject("DlgBtn")->parent, dlg->hwnd());
    EXPECT_FALSE(IsWindowEnabled(main));  // modal from here on
    EXPECT_EQ(CurrentObject(), RootObject());

    // Menu items are not window objects: nothing else was added.
    EXPECT_THAT(RegistryNames(), ElementsAre("", "Main", "Menu", "Btn", "Box", "List", "Dlg", "DlgBtn"));
}

TEST_F(FrameworkTest, DestroyingDialogFreesItAndItsChildrenOnly) {
    std::vector<std::string> closed;
    DefineMainWindow();
    DefineDialog({Method{"OnClose", [&closed](CallArgs*) {
        closed.push_back("Dlg");
        return kCallGoOn;
    }}});
    Start("Main");
    HWND main = FindObject("Main")->hwnd();
    StartUnder("Main", "Dlg");
    ASSERT_FALSE(IsWindowEnabled(main));
    // Another window put over the main one: the main window must come back on top.
    Define("Other", {WindowInit("别的", ObjectKind::Window, 600, 0, 100, 100)});
    Start("Other");
    HWND other = FindObject("Other")->hwnd();
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);

    DestroyObject("Dlg");
    // OnClose runs once, and its "go on" lets the destruction continue.
    EXPECT_THAT(closed, ElementsAre("Dlg"));
    EXPECT_TRUE(IsWindowEnabled(main));
    // Other was raised above Main, so enabling Main again is not enough: the destroy also has to
    // bring it to the front.
    EXPECT_EQ(GetTopWindow(nullptr), main);
    // DlgBtn goes with its dialog, while Other, made later, stays: what is removed follows from
    // the parent and not from the place in the list.
    EXPECT_THAT(RegistryNames(), ElementsAre("", "Main", "Menu", "Btn", "Box", "List", "Other"));
    EXPECT_STREQ(TheRegistry().tail()->name, "Other");

    // Closing a window that is its registry's tail moves the tail back.
    DestroyObject("Other");
    // New records are appended after the tail. A tail still pointing at a destroyed window's
    // record would break the next creation.
    EXPECT_STREQ(TheRegistry().tail()->name, "List");
}

TEST_F(FrameworkTest, DestroyingAControlAloneDropsItsRecord) {
    DefineMainWindow();
    Start("Main");
    DestroyObject("Btn");
    EXPECT_EQ(FindObject("Btn"), nullptr);
    // Started again under the same name, the new control is the one found by name.
    StartUnder("Main", "Btn");
    WindowObject* again = FindObject("Btn");
    ASSERT_TRUE(again && again->handle);
    EXPECT_TRUE(IsWindow(again->hwnd()));
    // The new Btn stands last, as its record is appended and does not return to the old place
    // between Menu and Box.
    EXPECT_THAT(RegistryNames(), ElementsAre("", "Main", "Menu", "Box", "List", "Btn"));
}

TEST_F(FrameworkTest, ClosingTheMainWindowEndsTheLoop) {
    int closes = 0;
    DefineMainWindow({Method{"OnClose", [&closes](CallArgs*) {
        ++closes;
        PostQuitMessage(0);
        return kCallStop;
    }}});
    Start("Main");
    // SendMessageA returns after the handler has run, so the quit message is already there when
    // MsgLoop starts. Without it the loop would have nothing to end it.
    SendMessageA(FindObject("Main")->hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(MsgLoop(), kCallGoOn);  // returns: the quit message came
    // The records of the window and its children are gone by now, although OnClose returned
    // kCallStop.
    EXPECT_THAT(RegistryNames(), ElementsAre(""));
}

TEST_F(FrameworkTest, MessageLoopHandlesWhatWasPostedBeforeTheQuit) {
    std::vector<uint32_t> ids;
    DefineMainWindow();
    Define("Menu", {Method{"OnInit", [](CallArgs*) { return SetKind("Menu"); }}, Method{"OnSetup", nullptr},
                    Method{"OnCommand", [&ids](CallArgs* a) {
                               ids.push_back(*(uint32_t*)a->args[0]);
                               return kCallGoOn;
                           }}});
    Start("Main");
    HWND main = FindObject("Main")->hwnd();
    // Windows hands out the quit message after the posted ones, so both commands reach the menu,
    // in the order posted, before the loop ends. An lParam of 0 marks them as coming from a menu
    // and not from a control.
    PostMessageA(main, WM_COMMAND, 16476, 0);
    PostMessageA(main, WM_COMMAND, 16484, 0);
    PostQuitMessage(0);
    MsgLoop();
    EXPECT_THAT(ids, ElementsAre(16476u, 16484u));
}

TEST_F(FrameworkTest, RefusedDestroyShowsMessageAndKeepsRecord) {
    DefineMainWindow();
    Start("Main");
    // The refusal opens a message box that waits for an answer, so the answer has to be in the
    // script before the call.
    qw_headless::setScript("button 1\n");
    DestroyObject("Menu");  // a menu is no window
    EXPECT_NE(FindObject("Menu"), nullptr);
    EXPECT_TRUE(LogHas("messagebox caption=\"WMF ERROR\" text=\"Failed at destory window!\""));
}

TEST_F(FrameworkTest, FailedCreationLeavesNoRecordAndParentEnabled) {
    bool childrenStarted = false;
    DefineMainWindow();
    Define("Broken", {Method{"OnInit",
                             [](CallArgs*) {
                                 SetKind("Dialog");
                                 SetRect(0, 0, 100, 100);
                                 // SetKind fills in a default class name, so the name that makes
                                 // creation fail has to be written after it. In the other order
                                 // the default would be put back and the window would be created.
                                 strcpy(ConstructingObject()->className, "NoSuchClass");
                                 return kCallGoOn;
                             }},
                      Method{"AddSubControls", [&childrenStarted](CallArgs*) {
                                 childrenStarted = true;
                                 return kCallGoOn;
                             }}});
    Start("Main");
    EXPECT_EQ(StartUnder("Main", "Broken"), kCallStop);
    EXPECT_EQ(FindObject("Broken"), nullptr);
    EXPECT_FALSE(childrenStarted);
    // A dialog disables its parent. If that outlasted a failed creation, the user could no longer
    // reach the main window.
    EXPECT_TRUE(IsWindowEnabled(FindObject("Main")->hwnd()));
}

TEST_F(FrameworkTest, ListOperations) {
    DefineMainWindow();
    Start("Main");
    ListAddItem("List", "a");
    ListAddItem("List", "c");
    // The new item goes in before the given index: "b" takes index 1 and "c" moves to 2.
    ListInsertItem("List", 1, "b");
    ListInsertItem("List", -1, "d");  // appends
    EXPECT_EQ(ListItems("List"), (std::vector<std::string>{"a", "b", "c", "d"}));
    ListDeleteItem("List", 0);
    EXPECT_EQ(ListItems("List"), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(ListGetSelection("List"), -1);
    ListSetSelection("List", 2);
    EXPECT_EQ(ListGetSelection("List"), 2);
    ListSetSelection("List", -1);
    EXPECT_EQ(ListGetSelection("List"), -1);

    // Missing objects and objects of another kind: nothing happens, outputs stay.
    for (const char* name : {"Nobody", "Box", "Btn"}) {
        char out[kRunBufferSize] = "keep";
        ListAddItem(name, "x");
        ListGetItemText(name, 0, out);
        EXPECT_STREQ(out, "keep") << name;
        EXPECT_EQ(ListGetCount(name), 0) << name;
        EXPECT_EQ(ListGetSelection(name), -1) << name;
    }
    EXPECT_EQ(ComboGetCount("Box"), 0);
    char out[kRunBufferSize] = "keep";
    GetObjectText("Nobody", out);
    EXPECT_STREQ(out, "keep");
    ComboGetSelectionText("Box", out);  // nothing selected
    EXPECT_STREQ(out, "keep");
}

TEST_F(FrameworkTest, LongTextsAreCutToTheBuffer) {
    DefineMainWindow();
    Start("Main");
    // Longer than a kRunBufferSize buffer, so each read below has to stop after 1023 bytes and the
    // terminator.
    std::string longText(1500, 'q');
    ListAddItem("List", longText.c_str());
    ComboAddItem("Box", longText.c_str());
    SendMessageA(FindObject("Box")->hwnd(), CB_SETCURSEL, 0, 0);
    SetObjectText("Btn", longText.c_str());
    // Exactly the size the operations are given, so an overrun is caught by the sanitizer.
    std::vector<char> out(kRunBufferSize, 'x');
    ListGetItemText("List", 0, out.data());
    EXPECT_EQ(std::string(out.data()), longText.substr(0, 1023));
    // Without the refill, a read that wrote nothing would still pass on the text of the previous
    // one.
    std::fill(out.begin(), out.end(), 'x');
    ComboGetSelectionText("Box", out.data());
    EXPECT_EQ(std::string(out.data()), longText.substr(0, 1023));
    std::fill(out.begin(), out.end(), 'x');
    GetObjectText("Btn", out.data());
    EXPECT_EQ(std::string(out.data()), longText.substr(0, 1023));
}

TEST_F(FrameworkTest, ComboFindItemIsCaseInsensitivePrefixSearchFromTheStart) {
    DefineMainWindow();
    Start("Main");
    for (const char* t : {"无", ".", "..", "Emily", "emma"}) ComboAddItem("Box", t);
    struct Case {
        const char* prefix;
        int index;
    } cases[] = {{".", 1}, {"..", 2}, {"EM", 3}, {"emm", 4}, {"无", 0}, {"x", -1}};
    // "." gives 1 because the exact item stands before "..", which also begins with a dot. "EM"
    // stops at Emily (3) although emma matches too, and "emm" passes Emily and gives 4.
    for (const Case& c : cases) EXPECT_EQ(ComboFindItem("Box", c.prefix), c.index) << c.prefix;
    EXPECT_EQ(ComboFindItem("List", "."), -1);  // not a combo box

    // Each index is looked up just before its deletion, because removing item 1 moves ".." from 2
    // to 1. The exact "." goes first; once it was gone, a search for "." would find "..".
    ComboDeleteItem("Box", ComboFindItem("Box", "."));
    ComboDeleteItem("Box", ComboFindItem("Box", ".."));
    EXPECT_EQ(ComboItems("Box"), (std::vector<std::string>{"无", "Emily", "emma"}));

    // The text in the edit part need not be one of the items: it is read back as it was set.
    SetObjectText("Box", "自己打的");
    char out[kRunBufferSize] = "";
    GetObjectText("Box", out);
    EXPECT_STREQ(out, "自己打的");
}

TEST_F(FrameworkTest, CloseFreesEverythingAndUnregistersTheClass) {
    DefineMainWindow();
    Start("Main");
    HWND main = FindObject("Main")->hwnd();
    // A window class cannot be unregistered while a window of it exists, so the check of the class
    // below also shows that no such window is left.
    DestroyWindow(main);
    Close();
    EXPECT_EQ(TheRegistry().head(), nullptr);
    EXPECT_EQ(RootObject(), nullptr);
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "QUILMAR", &wc));

    // The framework can be set up again.
    InitFramework();
    EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "QUILMAR", &wc));
    EXPECT_EQ(wc.style, (UINT)CS_CLASSDC);
    EXPECT_EQ(wc.hbrBackground, (HBRUSH)1);
    // Main is started without being defined again: the definitions outlive Close, while the
    // records and windows do not.
    EXPECT_EQ(Start("Main"), kCallGoOn);
    EXPECT_EQ(MainWindowObject(), FindObject("Main"));
}

}  // namespace
