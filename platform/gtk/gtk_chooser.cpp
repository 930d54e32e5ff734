// Open and save choosers: GtkFileChooserDialog with the Win32 filter as GtkFileFilters.
#include "gtk_internal.h"

#include "qw_hooks.h"

#include <cctype>
#include <cstring>

std::vector<QwGtkFilter> qw_gtk_parse_filter(const char* filter) {
    std::vector<QwGtkFilter> out;
    if (!filter) return out;
    const char* p = filter;
    // Pairs of strings; an empty description ends the list, a description without
    // pattern is dropped.
    while (*p) {
        const char* name = p;
        p += strlen(p) + 1;
        if (!*p) break;
        const char* patterns = p;
        p += strlen(p) + 1;
        QwGtkFilter f;
        f.name = qw_gbk_to_utf8(name);
        std::string all = qw_gbk_to_utf8(patterns);
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(';', start);
            if (end == std::string::npos) end = all.size();
            std::string one = all.substr(start, end - start);
            while (!one.empty() && isspace((unsigned char)one.front())) one.erase(one.begin());
            while (!one.empty() && isspace((unsigned char)one.back())) one.pop_back();
            if (!one.empty()) f.patterns.push_back(qw_gtk_glob(one));
            start = end + 1;
        }
        if (!f.patterns.empty()) out.push_back(std::move(f));
    }
    return out;
}

std::string qw_gtk_glob(const std::string& pattern) {
    // Windows: "*.*" also matches names without a dot, and names compare without case.
    if (pattern == "*.*" || pattern == "*") return "*";
    std::string out;
    for (char c : pattern) {
        unsigned char u = (unsigned char)c;
        if (isalpha(u) && u < 0x80) {
            out += '[';
            out += (char)tolower(u);
            out += (char)toupper(u);
            out += ']';
        } else if (c == '[') {
            out += "[[]";
        } else {
            out += c;
        }
    }
    return out;
}

namespace qwgtk {

namespace {

// The chooser dialog vetoes its own accept response until it has looked the typed name up,
// so the name taken below ends the dialog with a response of ours.
constexpr gint kTypedNameResponse = 0x5157;

// What Enter in a chooser's text field chose, when the chooser could not take it yet.
struct TypedChoice {
    bool save = false;
    std::string folder;  // host path of the folder it opened in
    std::string path;    // host path
};

// Enter in the name field (the save chooser's name, the open chooser's typed location or
// its search, where typing lands). The toolkit drops an Enter that comes while it is still
// looking the typed name up, so a quick hand's Enter did nothing; a plain name is taken here
// instead: any name in an existing folder to save, an existing file to open. Folders,
// patterns and empty fields stay the chooser's.
gboolean onChooserKey(GtkWidget* dialog, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter)
        return FALSE;
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) return FALSE;
    auto* choice = static_cast<TypedChoice*>(data);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    if (!focus || !GTK_IS_ENTRY(focus) || (choice->save && GTK_IS_SEARCH_ENTRY(focus))) return FALSE;
    std::string text = gtk_entry_get_text(GTK_ENTRY(focus));
    if (text.empty() || text.find_first_of("*?") != std::string::npos || text.back() == '/') return FALSE;
    std::string path = text;
    if (path[0] == '~') return FALSE;
    if (path[0] != '/') {
        // A search has no folder of its own: it looks from where the chooser opened.
        gchar* folder = GTK_IS_SEARCH_ENTRY(focus) ? nullptr : gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
        std::string base = folder ? folder : choice->folder;
        g_free(folder);
        if (base.empty()) return FALSE;
        path = base + "/" + text;
    }
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return FALSE;
    if (choice->save) {
        gchar* parent = g_path_get_dirname(path.c_str());
        bool parentIsFolder = g_file_test(parent, G_FILE_TEST_IS_DIR);
        g_free(parent);
        if (!parentIsFolder) return FALSE;
    } else if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
        return FALSE;
    }
    choice->path = path;
    gtk_dialog_response(GTK_DIALOG(dialog), kTypedNameResponse);
    return TRUE;
}

}  // namespace

bool chooseFile(HWND owner, bool save, const char* filter, char* out, size_t outSize) {
    if (!out || outSize == 0) return false;
    out[0] = 0;
    HWND top = owner;
    while (top && (GetWindowLongA(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    Win* o = top ? find(top) : nullptr;
    // Captions in the system's own language: the literals here are GBK at run time.
    std::string title = utf8(save ? "另存为" : "打开");
    std::string cancel = utf8("取消");
    std::string accept = utf8(save ? "保存(_S)" : "打开(_O)");
    GtkWidget* d = gtk_file_chooser_dialog_new(title.c_str(), o ? GTK_WINDOW(o->window) : nullptr,
                                               save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                               cancel.c_str(), GTK_RESPONSE_CANCEL, accept.c_str(),
                                               GTK_RESPONSE_ACCEPT, nullptr);
    // Enter in the name field chooses, as in the system's own dialogs.
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
    // Enter in the name field confirms, as on Windows; not left to the toolkit's guess of
    // which button accepts.
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    gtk_file_chooser_set_local_only(fc, TRUE);
    TypedChoice typed;
    typed.save = save;
    // Without an initial folder Windows starts in the current directory.
    char cwd[MAX_PATH * 2] = "";
    if (GetCurrentDirectoryA(sizeof cwd, cwd) > 0) {
        std::string host = qw_host_path(cwd);
        gtk_file_chooser_set_current_folder(fc, host.c_str());
        typed.folder = host;
    }
    bool first = true;
    for (const auto& f : qw_gtk_parse_filter(filter)) {
        GtkFileFilter* ff = gtk_file_filter_new();
        gtk_file_filter_set_name(ff, f.name.c_str());
        for (const auto& p : f.patterns) gtk_file_filter_add_pattern(ff, p.c_str());
        gtk_file_chooser_add_filter(fc, ff);  // takes the floating reference
        if (first) gtk_file_chooser_set_filter(fc, ff);
        first = false;
    }
    g_signal_connect(d, "key-press-event", G_CALLBACK(onChooserKey), &typed);
    bool ok = false;
    gint response = gtk_dialog_run(GTK_DIALOG(d));
    if (response == GTK_RESPONSE_ACCEPT || (response == kTypedNameResponse && !typed.path.empty())) {
        gchar* name = response == kTypedNameResponse ? g_strdup(typed.path.c_str()) : gtk_file_chooser_get_filename(fc);
        if (name) {
            std::string win = qw_windows_path(name);
            g_free(name);
            // A name longer than the program's buffer fails, as Windows does.
            if (!win.empty() && win.size() + 1 <= outSize) {
                memcpy(out, win.c_str(), win.size() + 1);
                ok = true;
            }
        }
    }
    gtk_widget_destroy(d);
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); i++) {
    }
    inputArrived();
    return ok;
}

}  // namespace qwgtk
