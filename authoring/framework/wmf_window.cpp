/*
 * Creates Win32 windows and menus for named objects and turns their messages into method calls by
 * name. Start runs OnInit with the new record as the constructing object, creates the window, then
 * runs AddSubControls with it as the current object, so that nested starts become its children.
 * MessageRouter goes the other way, from window handle to record to method. Handlers may destroy
 * windows and free records at any moment, so names are copied before a call and records are looked
 * up again after it. InitFramework comes first and Close last; both reset the shared state.
 */
#include "wmf.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char kClassName[] = "QUILMAR";

// The registry owns the records; the four pointers only refer to them. Code that frees a record
// must also clear or reset the pointers that may name it, with current falling back to root.
struct FrameworkState {
    ObjectRegistry registry;
    WindowObject* constructing = nullptr;
    WindowObject* current = nullptr;
    WindowObject* mainWindow = nullptr;
    WindowObject* root = nullptr;
    bool classRegistered = false;
};

FrameworkState& State() {
    static FrameworkState s;
    return s;
}

// Copies at most size - 1 bytes and terminates.
void CopyText(char* out, size_t size, const char* text) {
    if (!text) text = "";
    // With size 260 at most 259 bytes are copied and the terminator lands at index 259 at the
    // latest. A size of 0 would wrap around, so size must be at least 1.
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = 0;
}

// Saves the current object and restores it when the nested call is over.
class CurrentScope {
public:
    explicit CurrentScope(WindowObject* now) : saved_(State().current) { State().current = now; }
    ~CurrentScope() {
        // The saved record may have been freed meanwhile (its window destroyed by a handler).
        FrameworkState& s = State();
        // Contains compares addresses without reading the saved record, so the test also works
        // after that record was freed.
        s.current = s.registry.Contains(saved_) ? saved_ : s.root;
    }
    // A copy would restore the current object a second time, at the wrong moment.
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    WindowObject* saved_;
};

// Demands the right kind and an existing handle, since list and combo messages mean something else
// to other window classes. Null turns the calling operation into a no-op.
WindowObject* Find(const char* name, ObjectKind kind) {
    WindowObject* o = FindObject(name);
    return o && o->kind == kind && o->handle ? o : nullptr;
}

WindowObject* FindLive(const char* name) {
    WindowObject* o = FindObject(name);
    return o && o->handle ? o : nullptr;
}

// An item text of a list or combo box into a kRunBufferSize-byte buffer; an item too long
// for the buffer is cut instead of overrunning it.
void ItemText(HWND h, UINT lenMsg, UINT textMsg, int index, char* out) {
    LRESULT len = SendMessageA(h, lenMsg, (WPARAM)index, 0);
    // A bad index gives -1 and leaves the caller's buffer as it was.
    if (len < 0) return;
    // The length excludes the terminator: 1023 bytes still fit, with the zero at out[1023], while
    // 1024 take the detour through a larger buffer.
    if (len < kRunBufferSize) {
        out[0] = 0;
        SendMessageA(h, textMsg, (WPARAM)index, (LPARAM)out);
        out[len] = 0;
        return;
    }
    std::string whole((size_t)len + 1, '\0');
    SendMessageA(h, textMsg, (WPARAM)index, (LPARAM)whole.data());
    CopyText(out, kRunBufferSize, whole.c_str());
}

// Notification codes repeat between control classes (LBN_SELCHANGE and CBN_SELCHANGE are both 1),
// so the kind has to be looked at before the code. Null leaves the message to the default
// procedure.
const char* EventName(ObjectKind kind, WORD code) {
    switch (kind) {
    case ObjectKind::ListBox:
        return code == LBN_SELCHANGE ? "OnChangeSelect" : nullptr;
    case ObjectKind::ComboBox:
        if (code == CBN_SELCHANGE) return "OnSelChange";
        if (code == CBN_EDITUPDATE) return "OnEditUpdate";
        return nullptr;
    case ObjectKind::Button:
        return code == BN_CLICKED ? "OnClick" : nullptr;
    case ObjectKind::Edit:
        // Edits report each change of their text, so a count can follow the typing.
        return code == EN_CHANGE ? "OnUpdate" : nullptr;
    default:
        return nullptr;
    }
}

struct KindName {
    const char* name;
    ObjectKind kind;
    const char* cls;  // null: the class stays as it is
};

// Window is missing here because SetKind falls back to it. Dialog names no class, so it stays in
// the framework's own class and its messages reach MessageRouter.
const KindName kKinds[] = {
    {"ListBox", ObjectKind::ListBox, "LISTBOX"},   {"TreeView", ObjectKind::TreeView, "SysTreeView32"},
    {"Button", ObjectKind::Button, "BUTTON"},      {"Menu", ObjectKind::Menu, "MENU"},
    {"Edit", ObjectKind::Edit, "EDIT"},            {"Dialog", ObjectKind::Dialog, nullptr},
    {"Static", ObjectKind::Static, "STATIC"},      {"ComboBox", ObjectKind::ComboBox, "COMBOBOX"},
};

LRESULT OnCommand(HWND hwnd, WindowObject* self, WPARAM wp, LPARAM lp) {
    FrameworkState& s = State();
    // A control puts its window handle in lp; menu commands arrive with 0 there.
    if (lp) {
        WindowObject* control = s.registry.FindByHandle((const void*)lp);
        if (!control) return DefWindowProcA(hwnd, WM_COMMAND, wp, lp);
        const char* event = EventName(control->kind, HIWORD(wp));
        if (!event) return DefWindowProcA(hwnd, WM_COMMAND, wp, lp);
        // The names are copied: the handler may destroy the control and free its record.
        std::string controlName = control->name, controlCaption = control->caption;
        int r;
        {
            CurrentScope scope(control);
            CallArgs a;
            // The handler gets a pointer to the copied caption; changes made through it do not
            // reach the record.
            a.args[0] = controlCaption.data();
            a.args[1] = (void*)event;
            r = Dispatch(controlName.c_str(), event, &a);
        }
        // Both 0 and 1 count as handled, and so does a method declared without a handler. Only an
        // unknown object or method falls through to the receiving window.
        if (r != kCallUnknown) return 0;
        // Nobody asked for it at the control: the window that received it may want it.
        self = s.registry.FindByHandle(hwnd);
        if (self) {
            std::string parentName = self->name, parentCaption = self->caption;
            CallArgs a;
            a.args[0] = parentCaption.data();
            a.args[1] = (void*)event;
            if (Dispatch(parentName.c_str(), event, &a) != kCallUnknown) return 0;
        }
        return DefWindowProcA(hwnd, WM_COMMAND, wp, lp);
    }
    // Commands from popups also belong to the object that owns the window's menu bar, so the bar's
    // handle is enough to find it.
    HMENU bar = GetMenu(hwnd);
    WindowObject* menu = bar ? s.registry.FindByHandle(bar) : nullptr;
    if (!menu) return DefWindowProcA(hwnd, WM_COMMAND, wp, lp);
    std::string menuName = menu->name;
    // Only the low 16 bits carry the id: a command 0x12345 would arrive as 0x2345. The handler
    // gets the address of this local, valid during the call alone.
    uint32_t id = LOWORD(wp);
    int r;
    {
        CurrentScope scope(menu);
        CallArgs a;
        a.args[0] = &id;
        r = Dispatch(menuName.c_str(), "OnCommand", &a);
    }
    if (r != kCallUnknown) return 0;
    return DefWindowProcA(hwnd, WM_COMMAND, wp, lp);
}

void OnDestroy(HWND hwnd, WindowObject* self) {
    FrameworkState& s = State();
    std::string name = self->name;
    {
        // OnClose runs before any record is dropped and while the child controls still exist, so
        // it can still read their texts by name.
        CurrentScope scope(self);
        Dispatch(name.c_str(), "OnClose");
    }
    // OnClose may have destroyed more; look the record up again.
    self = s.registry.FindByHandle(hwnd);
    if (!self) return;
    if (self->kind == ObjectKind::Dialog && self->parent) {
        // Undoes the disabling done by Start; without it the parent would accept no input after
        // the dialog is gone.
        EnableWindow(self->parent, TRUE);
        SetWindowPos(self->parent, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    }
    // Standard controls receive WM_DESTROY in their own class procedure, not in MessageRouter, so
    // their records have to go here. The record of a menu started under this window has the same
    // parent and goes too.
    s.registry.FreeChildrenOf(hwnd);
    if (s.mainWindow == self) s.mainWindow = nullptr;
    if (s.constructing == self) s.constructing = nullptr;
    s.registry.Free(self);
    // Checked after the records are freed, since the current object may have been this one or one
    // of its children.
    if (!s.registry.Contains(s.current)) s.current = s.root;
}

}  // namespace

// ---- ObjectRegistry ----

void ObjectRegistry::Append(WindowObject* o) {
    // The list takes ownership; a record must not be appended twice, or the chain would break.
    o->next = nullptr;
    if (tail_) tail_->next = o;
    else head_ = o;
    tail_ = o;
}

// A pointer that is not in the list is ignored. The framework pointers are not touched, so callers
// clear them.
void ObjectRegistry::Free(WindowObject* o) {
    WindowObject* before = nullptr;
    for (WindowObject* p = head_; p; before = p, p = p->next) {
        if (p != o) continue;
        if (before) before->next = p->next;
        else head_ = p->next;
        // When the last record goes, the tail moves back to its predecessor, or to null for a list
        // of one.
        if (tail_ == p) tail_ = before;
        delete p;
        return;
    }
}

// Takes direct children only. Unlike Free it clears the main and constructing pointers itself, but
// current is left for the caller to check.
void ObjectRegistry::FreeChildrenOf(HWND parent) {
    FrameworkState& s = State();
    WindowObject* before = nullptr;
    for (WindowObject* p = head_; p;) {
        // Read before the record may be deleted.
        WindowObject* next = p->next;
        if (p->parent == parent && p != s.root) {
            if (before) before->next = next;
            else head_ = next;
            if (tail_ == p) tail_ = before;
            if (s.mainWindow == p) s.mainWindow = nullptr;
            if (s.constructing == p) s.constructing = nullptr;
            delete p;
        } else {
            before = p;
        }
        p = next;
    }
}

// Leaves the framework pointers dangling; InitFramework and Close reset them right afterwards.
void ObjectRegistry::Clear() {
    for (WindowObject* p = head_; p;) {
        WindowObject* next = p->next;
        delete p;
        p = next;
    }
    head_ = tail_ = nullptr;
}

// The oldest record wins when names repeat. The root's name is empty and it is the first record,
// so an empty name finds the root.
WindowObject* ObjectRegistry::FindByName(const char* name) const {
    if (!name) return nullptr;
    for (WindowObject* p = head_; p; p = p->next)
        if (strcmp(p->name, name) == 0) return p;
    return nullptr;
}

WindowObject* ObjectRegistry::FindByHandle(const void* handle) const {
    // Records are linked before their window exists and have a null handle until then; a null
    // search would hit one of those.
    if (!handle) return nullptr;
    for (WindowObject* p = head_; p; p = p->next)
        if (p->handle == handle) return p;
    return nullptr;
}

bool ObjectRegistry::Contains(const WindowObject* o) const {
    if (!o) return false;
    for (WindowObject* p = head_; p; p = p->next)
        if (p == o) return true;
    return false;
}

int ObjectRegistry::size() const {
    int n = 0;
    for (WindowObject* p = head_; p; p = p->next) ++n;
    return n;
}

ObjectRegistry& TheRegistry() { return State().registry; }
WindowObject* ConstructingObject() { return State().constructing; }
WindowObject* CurrentObject() { return State().current; }
WindowObject* MainWindowObject() { return State().mainWindow; }
WindowObject* RootObject() { return State().root; }

// ---- WinMsgFramework ----

int InitFramework() {
    FrameworkState& s = State();
    InitCommonControls();
    // The class survives a repeated call, since registering the same name twice fails. After a
    // failed registration the flag stays false and the next call tries again.
    if (!s.classRegistered) {
        WNDCLASSA wc = {};
        wc.style = CS_CLASSDC;
        wc.lpfnWndProc = MessageRouter;
        wc.hInstance = GetModuleHandleA(nullptr);
        // Win32 takes a system colour index plus one in place of a brush.
        wc.hbrBackground = (HBRUSH)(COLOR_SCROLLBAR + 1);
        wc.lpszClassName = kClassName;
        s.classRegistered = RegisterClassA(&wc) != 0;
    }
    s.registry.Clear();
    s.mainWindow = s.constructing = nullptr;
    auto* root = new WindowObject;
    CopyText(root->caption, sizeof root->caption, "Desktop");
    HWND desktop = GetDesktopWindow();
    root->handle = desktop;
    RECT r = {};
    GetWindowRect(desktop, &r);
    // The rectangle's edges as the system gives them, not its size.
    root->x = r.left;
    root->y = r.top;
    root->width = r.right;
    root->height = r.bottom;
    s.registry.Append(root);
    // With the root as current object, the first Start gets the desktop as its parent.
    s.root = s.current = root;
    return kCallGoOn;
}

int Start(const char* name) {
    FrameworkState& s = State();
    if (!s.root) InitFramework();
    auto* o = new WindowObject;
    CopyText(o->name, sizeof o->name, name);
    WindowObject* cur = s.current ? s.current : s.root;
    // A menu has no window of its own, so an object started while a menu is current goes under the
    // menu's parent.
    o->parent = cur->kind == ObjectKind::Menu ? cur->parent : cur->hwnd();

    // OnInit may start another object, so the outer one is put back afterwards instead of null.
    WindowObject* outer = s.constructing;
    s.constructing = o;
    // Taken from the record, so a name longer than 259 bytes is dispatched in its cut form, and
    // usable after the record is freed.
    std::string key = o->name;
    // The result is ignored: an object without OnInit keeps the record's defaults, class QUILMAR
    // with no caption and no size.
    Dispatch(key.c_str(), "OnInit");
    s.constructing = outer;
    // From here on the object can be found by name; during its own OnInit it cannot.
    s.registry.Append(o);

    if (o->kind == ObjectKind::Menu) {
        o->handle = CreateMenu();
        {
            CurrentScope scope(o);
            CallArgs a;
            // The handler receives the address of the handle, not the handle itself.
            a.args[0] = &o->handle;
            Dispatch(key.c_str(), "OnSetup", &a);
        }
        // Attached only after OnSetup has filled it. From then on the window owns the menu and
        // destroys it with itself.
        if (o->parent && o->handle) SetMenu(o->parent, o->hmenu());
        return kCallGoOn;
    }

    // Messages sent during creation reach MessageRouter before the handle is stored, find no
    // record and get default handling. Controls receive no id, so OnCommand tells them apart by
    // window handle.
    HWND h = CreateWindowExA(0, o->className, o->caption, o->style, o->x, o->y, o->width, o->height, o->parent,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!h) {
        // Nothing can be shown or started under a window that does not exist; a dialog
        // must not leave its parent disabled for good.
        s.registry.Free(o);
        return kCallStop;
    }
    o->handle = h;
    // The first window created becomes the main one, which later owns the file choosers.
    if (!s.mainWindow) s.mainWindow = o;
    // Disabling the parent is what makes the dialog modal; OnDestroy enables it again.
    if (o->kind == ObjectKind::Dialog && o->parent) EnableWindow(o->parent, FALSE);
    {
        CurrentScope scope(o);
        Dispatch(key.c_str(), "AddSubControls");
    }
    if (!s.registry.Contains(o)) return kCallGoOn;  // destroyed while its children were started
    // Also shows objects whose style lacks WS_VISIBLE, and does so after their children exist.
    ShowWindow(h, SW_SHOWDEFAULT);
    UpdateWindow(h);
    return kCallGoOn;
}

int MsgLoop() {
    // Zeroed because the loop condition reads it even when the first look finds an empty queue.
    MSG msg = {};
    do {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            // Nothing else runs between messages, so waiting for the next one (or the next
            // due timer) instead of polling every millisecond changes nothing but the cost.
            WaitMessage();
        }
    } while (msg.message != WM_QUIT);
    return kCallGoOn;
}

int Close() {
    FrameworkState& s = State();
    // Windows still open (the exit command leaves the main window) are closed first: their
    // menus go with them, and a class that still has windows cannot be unregistered.
    std::vector<HWND> open;
    // Handles are collected first, because destroying a window frees records and would break a
    // walk over the list.
    for (WindowObject* p = s.registry.head(); p; p = p->next)
        if (p != s.root && p->handle && (p->kind == ObjectKind::Window || p->kind == ObjectKind::Dialog))
            open.push_back(p->hwnd());
    // Destroying one window may already have taken down a later one in the list.
    for (HWND h : open)
        if (IsWindow(h)) DestroyWindow(h);
    s.registry.Clear();
    s.root = s.current = s.constructing = s.mainWindow = nullptr;
    if (s.classRegistered) {
        UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
        s.classRegistered = false;
    }
    return kCallGoOn;
}

LRESULT CALLBACK MessageRouter(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Null while a window is being created and after its record was dropped; such messages mostly
    // get default handling.
    WindowObject* self = State().registry.FindByHandle(hwnd);
    if (msg == WM_COMMAND) return OnCommand(hwnd, self, wp, lp);
    if (self && msg == WM_DESTROY) {
        OnDestroy(hwnd, self);
        return 0;
    }
    // Before the close box destroys the window, its object may keep it (result 1), for
    // instance while the writer decides about unsaved work.
    if (self && msg == WM_CLOSE) {
        WindowObject* saved = State().current;
        State().current = self;
        // Dispatch reads the name only before it calls the handler, so the handler may free this
        // record.
        int r = TheDispatcher().Dispatch(self->name, "OnQueryClose");
        if (State().registry.Contains(saved)) State().current = saved;
        else State().current = State().root;
        // Any other result, including -1 for a missing method, lets the default procedure destroy
        // the window, which then arrives here as WM_DESTROY.
        if (r == kCallStop) return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- The constructing object ----

void SetCaption(const char* text) {
    // Changes the record alone; the window gets the text when Start creates it.
    if (WindowObject* o = State().constructing) CopyText(o->caption, sizeof o->caption, text);
}

void SetRect(int x, int y, int width, int height) {
    if (WindowObject* o = State().constructing) {
        o->x = x;
        o->y = y;
        o->width = width;
        o->height = height;
    }
}

void SetStyle(DWORD style) {
    if (WindowObject* o = State().constructing) o->style = style;
}

int SetKind(const char* kindName) {
    WindowObject* o = State().constructing;
    if (!o) return kCallStop;
    // An unknown name resets the kind but not the class name, which keeps the value of an earlier
    // call.
    o->kind = ObjectKind::Window;
    for (const KindName& k : kKinds) {
        if (kindName && strcmp(kindName, k.name) == 0) {
            o->kind = k.kind;
            if (k.cls) CopyText(o->className, sizeof o->className, k.cls);
            break;
        }
    }
    return kCallGoOn;
}

namespace {

// Menus are built in the menu object's OnSetup, where it is the current object (and was
// the constructing one just before).
bool BuildingMenu() {
    FrameworkState& s = State();
    // The test goes by class name, which SetKind("Menu") sets. During OnSetup, Start has already
    // restored the constructing pointer, so the match comes from the current object.
    for (WindowObject* o : {s.constructing, s.current})
        if (o && strcmp(o->className, "MENU") == 0) return true;
    return false;
}

}  // namespace

HMENU AddPopupMenu(const char* text, UINT position, HMENU menuBar) {
    if (!BuildingMenu() || !menuBar) return nullptr;
    HMENU popup = CreatePopupMenu();
    if (!popup) return nullptr;
    // On success the bar owns the popup. On failure nobody does, so it is destroyed here.
    if (!InsertMenuA(menuBar, position, MF_BYPOSITION | MF_POPUP, (UINT_PTR)popup, text)) {
        DestroyMenu(popup);
        return nullptr;
    }
    return popup;
}

void AddMenuItem(const char* text, HMENU popup, UINT position, UINT commandId) {
    if (!BuildingMenu() || !popup) return;
    // The id comes back in 16 bits through OnCommand, so it must not exceed 65535.
    InsertMenuA(popup, position, MF_BYPOSITION, commandId, text);
}

// ---- By name ----

WindowObject* FindObject(const char* name) { return State().registry.FindByName(name); }

void GetObjectText(const char* name, char* out) {
    WindowObject* o = FindLive(name);
    // A missing object leaves the caller's buffer untouched, so callers should initialise it.
    if (!o) return;
    out[0] = 0;
    GetWindowTextA(o->hwnd(), out, kRunBufferSize);
    out[kRunBufferSize - 1] = 0;
}

void SetObjectText(const char* name, const char* text) {
    if (WindowObject* o = FindLive(name)) SetWindowTextA(o->hwnd(), text ? text : "");
}

void ListGetItemText(const char* name, int index, char* out) {
    if (WindowObject* o = Find(name, ObjectKind::ListBox)) ItemText(o->hwnd(), LB_GETTEXTLEN, LB_GETTEXT, index, out);
}

// The item goes to the end, or to its sorted place if the list box has the sort style.
void ListAddItem(const char* name, const char* text) {
    if (WindowObject* o = Find(name, ObjectKind::ListBox)) SendMessageA(o->hwnd(), LB_ADDSTRING, 0, (LPARAM)(text ? text : ""));
}

void ListInsertItem(const char* name, int index, const char* text) {
    // Index -1 appends.
    if (WindowObject* o = Find(name, ObjectKind::ListBox))
        SendMessageA(o->hwnd(), LB_INSERTSTRING, (WPARAM)index, (LPARAM)(text ? text : ""));
}

// Later items move down by one, so deleting several is done from the last to the first.
void ListDeleteItem(const char* name, int index) {
    if (WindowObject* o = Find(name, ObjectKind::ListBox)) SendMessageA(o->hwnd(), LB_DELETESTRING, (WPARAM)index, 0);
}

int ListGetCount(const char* name) {
    WindowObject* o = Find(name, ObjectKind::ListBox);
    if (!o) return 0;
    LRESULT n = SendMessageA(o->hwnd(), LB_GETCOUNT, 0, 0);
    return n < 0 ? 0 : (int)n;
}

int ListGetSelection(const char* name) {
    WindowObject* o = Find(name, ObjectKind::ListBox);
    if (!o) return -1;
    // With nothing selected the list box answers -1, the same value as for a missing object.
    return (int)SendMessageA(o->hwnd(), LB_GETCURSEL, 0, 0);
}

void ListSetSelection(const char* name, int index) {
    // Index -1 clears the selection.
    if (WindowObject* o = Find(name, ObjectKind::ListBox)) SendMessageA(o->hwnd(), LB_SETCURSEL, (WPARAM)index, 0);
}

void ComboAddItem(const char* name, const char* text) {
    if (WindowObject* o = Find(name, ObjectKind::ComboBox))
        SendMessageA(o->hwnd(), CB_ADDSTRING, 0, (LPARAM)(text ? text : ""));
}

void ComboDeleteItem(const char* name, int index) {
    if (WindowObject* o = Find(name, ObjectKind::ComboBox)) SendMessageA(o->hwnd(), CB_DELETESTRING, (WPARAM)index, 0);
}

int ComboGetCount(const char* name) {
    WindowObject* o = Find(name, ObjectKind::ComboBox);
    if (!o) return 0;
    LRESULT n = SendMessageA(o->hwnd(), CB_GETCOUNT, 0, 0);
    return n < 0 ? 0 : (int)n;
}

int ComboFindItem(const char* name, const char* prefix) {
    WindowObject* o = Find(name, ObjectKind::ComboBox);
    if (!o) return -1;
    // Starting at -1 searches the whole list from the top. The match ignores case and needs only
    // the beginning of the item; -1 means none.
    return (int)SendMessageA(o->hwnd(), CB_FINDSTRING, (WPARAM)-1, (LPARAM)(prefix ? prefix : ""));
}

void ComboGetSelectionText(const char* name, char* out) {
    WindowObject* o = Find(name, ObjectKind::ComboBox);
    if (!o) return;
    LRESULT sel = SendMessageA(o->hwnd(), CB_GETCURSEL, 0, 0);
    // Without a selection the output buffer stays as it was.
    if (sel < 0) return;
    ItemText(o->hwnd(), CB_GETLBTEXTLEN, CB_GETLBTEXT, (int)sel, out);
}

void DestroyObject(const char* name) {
    WindowObject* o = FindObject(name);
    if (!o) return;
    // Copied first: for a window of the framework's class, DestroyWindow runs OnDestroy before it
    // returns, and the record is gone by then.
    HWND h = o->hwnd();
    if (!DestroyWindow(h)) {
        MessageBoxA(nullptr, "Failed at destory window!", "WMF ERROR", MB_OK);
        return;
    }
    // A control's own destruction never reaches the router: drop its record here, or the
    // stale record would hide a later object of the same name.
    FrameworkState& s = State();
    if (WindowObject* left = s.registry.FindByHandle(h)) {
        s.registry.FreeChildrenOf(h);
        s.registry.Free(left);
        if (!s.registry.Contains(s.current)) s.current = s.root;
    }
}

// ---- File choosers ----

namespace {

bool Choose(bool save, DWORD flags, const char* filter, char* out, const char* initialDir) {
    // The chooser can change the process's current directory, which would redirect every relative
    // path used later.
    char cwd[MAX_PATH * 4];
    DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    // The chooser reads this buffer as the proposed file name, so it must start out empty.
    out[0] = 0;
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    WindowObject* owner = State().mainWindow;
    ofn.hwndOwner = owner ? owner->hwnd() : nullptr;
    ofn.hInstance = GetModuleHandleA(nullptr);
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = out;
    // Matches the terminator written at out[199]; the caller's buffer must hold at least 200
    // bytes.
    ofn.nMaxFile = 200;
    ofn.Flags = flags;
    ofn.lpstrInitialDir = initialDir && *initialDir ? initialDir : nullptr;
    BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    // 0 means the query failed, and a value beyond the buffer is the size needed; in both cases
    // cwd holds no usable path.
    if (n > 0 && n < sizeof cwd) SetCurrentDirectoryA(cwd);
    // A refused answer (a path too long for the buffer) may leave a size in the buffer.
    if (!ok) out[0] = 0;
    out[199] = 0;
    return ok != 0;
}

}  // namespace

bool ChooseOpenFile(DWORD flags, const char* filter, char* out, const char* initialDir) {
    return Choose(false, flags, filter, out, initialDir);
}
bool ChooseSaveFile(DWORD flags, const char* filter, char* out, const char* initialDir) {
    return Choose(true, flags, filter, out, initialDir);
}
