/*
 * Keeps the table of named objects and calls their methods by string, singly or as one chain. Both
 * ways of calling work on copies, because a handler may change the table while it runs. The first
 * use of the dispatcher fills the table with the framework's models, whose OnInit entries set
 * style and kind on the object under construction and so do nothing useful outside Start.
 */
#include "wmf.h"

#include <commctrl.h>

#include <cstring>

// A redefined object keeps its place in the table. A null name is stored as the empty name, which
// find reaches through "" but not through null.
void Dispatcher::Define(const char* name, std::vector<Method> methods) {
    std::string key = name ? name : "";
    for (Object& o : objects_) {
        if (o.name == key) {
            o.methods = std::move(methods);
            return;
        }
    }
    objects_.push_back(Object{key, std::move(methods)});
}

void Dispatcher::Remove(const char* name) {
    if (!name) return;
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->name == name) {
            objects_.erase(it);
            return;
        }
    }
}

bool Dispatcher::Has(const char* name) const { return find(name) != nullptr; }

// The result points into the vector, so the next Define or Remove may invalidate it.
const Dispatcher::Object* Dispatcher::find(const char* name) const {
    if (!name) return nullptr;
    for (const Object& o : objects_)
        if (o.name == name) return &o;
    return nullptr;
}

int Dispatcher::Dispatch(const char* object, const char* method, CallArgs* args) {
    const Object* o = find(object);
    if (!o) return kCallUnknown;
    // The object is known to exist here, so a missing object gives -1 even with an empty method
    // name.
    if (!method || !*method) {
        Run(object);
        return kCallGoOn;
    }
    for (const Method& m : o->methods) {
        if (m.name != method) continue;
        // Copied: a handler may redefine the object it belongs to.
        MethodHandler h = m.handler;
        // A declared method without a handler counts as handled. OnCommand relies on this: only -1
        // passes a notification on to the parent window.
        return h ? h(args) : kCallGoOn;
    }
    return kCallUnknown;
}

int Dispatcher::Run(const char* object) {
    const Object* o = find(object);
    if (!o) return kCallUnknown;
    // A copy of the step list: the steps may define or remove objects while they run.
    std::vector<Method> steps = o->methods;
    // Both buffers start zeroed and live until the run ends. Text left by one step is what the
    // next one finds, and no step may keep the pointers.
    std::vector<char> first(kRunBufferSize, 0), second(kRunBufferSize, 0);
    CallArgs args;
    args.args[0] = first.data();
    args.args[1] = second.data();
    for (const Method& m : steps) {
        // Only a result of exactly 1 ends the chain; -1 from a step lets it go on.
        if (m.handler && m.handler(&args) == kCallStop) return kCallStop;
    }
    return kCallGoOn;
}

namespace {

Method Nothing(const char* name) { return Method{name, nullptr}; }

// OnInit of a framework model: the defaults of one kind for the object being constructed.
Method Defaults(DWORD style, const char* kind, bool setStyle = true) {
    // The pointer to the kind name is captured, not its text, so it must outlive the table; string
    // literals do.
    return Method{"OnInit", [style, kind, setStyle](CallArgs*) {
                      if (setStyle) SetStyle(style);
                      SetKind(kind);
                      return kCallGoOn;
                  }};
}

void DefineFramework(Dispatcher& d) {
    d.Define("WinMsgFramework",
             {Method{"InitFramework", [](CallArgs*) { return InitFramework(); }},
              Method{"Start",
                     [](CallArgs* a) {
                         // The result is dropped, so a window that could not be created does not
                         // stop a run.
                         Start(a ? (const char*)a->args[0] : nullptr);
                         return kCallGoOn;
                     }},
              Method{"MsgLoop", [](CallArgs*) { return MsgLoop(); }},
              Method{"Close", [](CallArgs*) { return Close(); }}});
    d.Define("WinFramework", {Defaults(WS_BORDER | WS_SYSMENU, "Window"), Nothing("AddSubControls"),
                              Method{"OnClose", [](CallArgs*) {
                                         // Ends MsgLoop once the window is destroyed; the dialog
                                         // model leaves OnClose empty, so closing a dialog keeps
                                         // the loop running.
                                         PostQuitMessage(0);
                                         return kCallStop;
                                     }}});
    d.Define("DialogFramework",
             {Defaults(WS_BORDER | WS_SYSMENU, "Dialog"), Nothing("AddSubControls"), Nothing("OnClose")});
    d.Define("ListBoxFramework", {Defaults(LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE, "ListBox"),
                                  Nothing("OnChangeSelect")});
    d.Define("ButtonFramework", {Defaults(WS_CHILD | WS_BORDER, "Button"), Nothing("OnClick")});
    d.Define("TreeViewFramework", {Defaults(0, "TreeView", false)});
    d.Define("MenuFramework", {Defaults(0, "Menu", false), Nothing("OnSetup"), Nothing("OnCommand")});
    d.Define("EditFramework",
             {Defaults(ES_AUTOHSCROLL | ES_OEMCONVERT | WS_CHILD | WS_BORDER, "Edit"), Nothing("OnUpdate")});
    d.Define("StaticFramework", {Defaults(SS_SIMPLE | WS_CHILD, "Static")});
    d.Define("ComboBoxFramework",
             {Defaults(WS_VSCROLL | CBS_DROPDOWN | WS_CHILD | WS_GROUP | WS_TABSTOP, "ComboBox"), Nothing("OnUpdate"),
              Nothing("OnEditUpdate"), Nothing("OnSelChange")});
}

}  // namespace

Dispatcher& TheDispatcher() {
    // Built on first use and never deleted, so it does not depend on the order of static
    // construction or destruction.
    static Dispatcher* d = [] {
        auto* made = new Dispatcher;
        DefineFramework(*made);
        return made;
    }();
    return *d;
}

int Dispatch(const char* object, const char* method, CallArgs* args) {
    return TheDispatcher().Dispatch(object, method, args);
}

int RunObject(const char* object) { return TheDispatcher().Run(object); }
