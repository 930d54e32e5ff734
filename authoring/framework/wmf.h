// The named-object window framework of the authoring tool: every part of the tool is an
// object with a unique name and an ordered list of named methods, reached through one
// dispatcher; window objects own one Win32 window or menu, and the notifications of that
// window come back as method calls on the object that owns it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// ---- Dispatcher ----

// Untyped arguments of one call; what they point to is fixed per method (nearly every
// method uses at most the first two).
struct CallArgs {
    void* args[3] = {nullptr, nullptr, nullptr};
};

// Results of a call.
constexpr int kCallGoOn = 0;
constexpr int kCallStop = 1;
constexpr int kCallUnknown = -1;

// Size of each working text buffer that the steps of one run share.
constexpr int kRunBufferSize = 1024;

// `args` is null for methods that take nothing.
using MethodHandler = std::function<int(CallArgs* args)>;

struct Method {
    std::string name;
    MethodHandler handler;  // empty: declared, does nothing, returns 0
};

class Dispatcher {
public:
    // Defines an object with its methods in declaration order (the step order of a run).
    // An object of the same name is replaced, so names stay unique.
    void Define(const char* name, std::vector<Method> methods);
    void Remove(const char* name);
    bool Has(const char* name) const;

    // 0 or 1 from the method, -1 when the object or the method does not exist. An empty
    // method name runs the object and gives 0 whatever the run gave.
    int Dispatch(const char* object, const char* method, CallArgs* args = nullptr);
    // Calls every method as one chain, stopping at the first that returns 1; the steps
    // share two working text buffers (args[0], args[1]). 1 when a step stopped the run,
    // 0 when all ran, -1 when there is no such object.
    int Run(const char* object);

private:
    struct Object {
        std::string name;
        std::vector<Method> methods;
    };
    const Object* find(const char* name) const;

    std::vector<Object> objects_;
};

// The tool's one dispatcher; it starts with the framework's own ten objects.
Dispatcher& TheDispatcher();
int Dispatch(const char* object, const char* method, CallArgs* args = nullptr);
int RunObject(const char* object);

// ---- Window objects ----

enum class ObjectKind : int {
    ListBox = 0,
    TreeView = 1,
    Button = 2,
    Menu = 3,
    Edit = 4,
    Dialog = 5,
    Static = 6,
    ComboBox = 7,
    Window = 8,
};

constexpr int kObjectTextSize = 260;  // up to 259 bytes and the terminator

struct WindowObject {
    char className[kObjectTextSize] = "QUILMAR";
    char caption[kObjectTextSize] = "";
    char name[kObjectTextSize] = "";
    void* handle = nullptr;  // HWND, or HMENU for a Menu
    HWND parent = nullptr;
    DWORD style = 0;
    ObjectKind kind = ObjectKind::Window;
    int32_t x = 0, y = 0, width = 0, height = 0;
    WindowObject* next = nullptr;

    HWND hwnd() const { return (HWND)handle; }
    HMENU hmenu() const { return (HMENU)handle; }
};

// The live window objects in creation order; the first is the root object.
class ObjectRegistry {
public:
    ~ObjectRegistry() { Clear(); }
    void Append(WindowObject* o);
    // Unlinks and frees one record.
    void Free(WindowObject* o);
    // Unlinks and frees every record whose parent is `parent`.
    void FreeChildrenOf(HWND parent);
    void Clear();

    WindowObject* FindByName(const char* name) const;
    // Never matches a null handle.
    WindowObject* FindByHandle(const void* handle) const;
    bool Contains(const WindowObject* o) const;

    WindowObject* head() const { return head_; }
    WindowObject* tail() const { return tail_; }
    int size() const;

private:
    WindowObject* head_ = nullptr;
    WindowObject* tail_ = nullptr;
};

ObjectRegistry& TheRegistry();

// The framework-wide pointers.
WindowObject* ConstructingObject();
WindowObject* CurrentObject();
WindowObject* MainWindowObject();
WindowObject* RootObject();

// ---- WinMsgFramework ----

// Common controls, the class "QUILMAR" and the root object; 0.
int InitFramework();
// Creates the window object `name`: 0, or 1 when its window could not be created (the
// record is then dropped and nothing is started under it).
int Start(const char* name);
// Runs until the quit message; 0.
int MsgLoop();
// Frees every record and unregisters the class; 0.
int Close();

// The window procedure of the class "QUILMAR".
LRESULT CALLBACK MessageRouter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Operations on the constructing object (inside OnInit) ----

void SetCaption(const char* text);
void SetRect(int x, int y, int width, int height);
void SetStyle(DWORD style);
// 1 when nothing is being constructed, else 0. Unknown names give Window.
int SetKind(const char* kindName);
// Only while a Menu is being set up; null otherwise.
HMENU AddPopupMenu(const char* text, UINT position, HMENU menuBar);
void AddMenuItem(const char* text, HMENU popup, UINT position, UINT commandId);

// ---- Operations addressed by object name ----
// A missing object (or one of the wrong kind) makes them do nothing; text outputs are
// buffers of kRunBufferSize bytes and always end up terminated when written to.

WindowObject* FindObject(const char* name);
void GetObjectText(const char* name, char* out);
void SetObjectText(const char* name, const char* text);
void ListGetItemText(const char* name, int index, char* out);
void ListAddItem(const char* name, const char* text);
void ListInsertItem(const char* name, int index, const char* text);
void ListDeleteItem(const char* name, int index);
int ListGetCount(const char* name);
int ListGetSelection(const char* name);
void ListSetSelection(const char* name, int index);
void ComboAddItem(const char* name, const char* text);
void ComboDeleteItem(const char* name, int index);
int ComboGetCount(const char* name);
int ComboFindItem(const char* name, const char* prefix);
void ComboGetSelectionText(const char* name, char* out);
void DestroyObject(const char* name);

// ---- File choosers ----
// Owned by the main window object (none before it exists); `out` takes up to 199 bytes;
// the current directory is restored afterwards. True when the user confirmed. `initialDir`
// (null: none) is the folder the chooser opens in.
bool ChooseOpenFile(DWORD flags, const char* filter, char* out, const char* initialDir = nullptr);
bool ChooseSaveFile(DWORD flags, const char* filter, char* out, const char* initialDir = nullptr);
