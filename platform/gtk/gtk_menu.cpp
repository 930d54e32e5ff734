// A real GtkMenuBar for a decorated window's menu, read from the core's menu tree.
#include "gtk_internal.h"

#include <set>

namespace {

struct ItemData {
    HWND hwnd;
    UINT id;
    HMENU sub;
};

void freeItem(gpointer p) { delete static_cast<ItemData*>(p); }

bool g_filling = false;  // check items set while building are no choice

void onActivate(GtkMenuItem*, gpointer p) {
    if (g_filling) return;
    auto* d = static_cast<ItemData*>(p);
    // A menu choice arrives as a posted WM_COMMAND with lParam 0.
    if (IsWindow(d->hwnd) && IsWindowEnabled(d->hwnd)) PostMessageA(d->hwnd, WM_COMMAND, MAKEWPARAM((WORD)d->id, 0), 0);
    qwgtk::inputArrived();
}

void fill(GtkMenuShell* shell, HWND hwnd, HMENU menu, int depth) {
    int n = GetMenuItemCount(menu);
    if (n < 0 || depth > 16) return;  // a menu holding itself must not recurse forever
    for (int i = 0; i < n; i++) {
        char text[512] = "";
        GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
        text[sizeof text - 1] = 0;
        HMENU sub = GetSubMenu(menu, i);
        UINT id = GetMenuItemID(menu, i);
        if (!sub && !text[0] && id == 0) {
            gtk_menu_shell_append(shell, gtk_separator_menu_item_new());
            continue;
        }
        UINT state = qw_menu_item_state(menu, i);
        if (state == 0xFFFFFFFFu) state = 0;
        std::string label = qwgtk::mnemonic(qwgtk::utf8(text));
        GtkWidget* item = (state & MF_CHECKED) && !sub ? gtk_check_menu_item_new_with_mnemonic(label.c_str())
                                                       : gtk_menu_item_new_with_mnemonic(label.c_str());
        if (GTK_IS_CHECK_MENU_ITEM(item)) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
        gtk_widget_set_sensitive(item, !(state & (MF_GRAYED | MF_DISABLED)));
        auto* d = new ItemData{hwnd, id, sub};
        g_object_set_data_full(G_OBJECT(item), "qw-item", d, freeItem);
        if (sub) {
            GtkWidget* popup = gtk_menu_new();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), popup);
            fill(GTK_MENU_SHELL(popup), hwnd, sub, depth + 1);
        } else {
            g_signal_connect(item, "activate", G_CALLBACK(onActivate), d);
        }
        gtk_menu_shell_append(shell, item);
    }
}

void onBarAllocate(GtkWidget* bar, GdkRectangle* a, gpointer p) {
    auto* w = static_cast<qwgtk::Win*>(p);
    int* last = static_cast<int*>(g_object_get_data(G_OBJECT(bar), "qw-height"));
    if (!last || *last == a->height) return;
    *last = a->height;
    // The client moved down by the bar's real height: put it back where the core has it.
    qwgtk::relayout(w);
}

}  // namespace

namespace qwgtk {

// "&File" -> "_File", "&&" -> "&", literal "_" doubled; text after a tab (the shortcut)
// is set off by spaces.
std::string mnemonic(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                i++;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else if (c == '\t') {
            out += "    ";
        } else {
            out += c;
        }
    }
    return out;
}


namespace {

std::set<HWND> g_rebuildQueued;

void rebuild(Win* w) {
    // Undecorated windows show the core's own menu bar as part of their pixels.
    HMENU m = w->decorated ? GetMenu(w->hwnd) : nullptr;
    if (m && !IsMenu(m)) m = nullptr;
    w->menu = m;
    bool had = w->menubar != nullptr;
    if (w->menubar) {
        gtk_widget_destroy(w->menubar);
        w->menubar = nullptr;
    }
    if (!m) {
        if (had) relayout(w);  // the client moves up where the bar was
        return;
    }
    w->menubar = gtk_menu_bar_new();
    g_filling = true;
    fill(GTK_MENU_SHELL(w->menubar), w->hwnd, m, 0);
    g_filling = false;
    g_object_set_data_full(G_OBJECT(w->menubar), "qw-height", new int(0), [](gpointer p) { delete static_cast<int*>(p); });
    g_signal_connect(w->menubar, "size-allocate", G_CALLBACK(onBarAllocate), w);
    gtk_box_pack_start(GTK_BOX(w->box), w->menubar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(w->box), w->menubar, 0);
    gtk_widget_show_all(w->menubar);
}

}  // namespace

void syncMenu(Win* w, bool itemsChanged) {
    if (itemsChanged) {
        // Edits come in runs (a menu built item by item): rebuild once they are done.
        HWND h = w->hwnd;
        if (!g_rebuildQueued.insert(h).second) return;
        toCore([h] {
            g_rebuildQueued.erase(h);
            if (Win* w = find(h)) rebuild(w);
        });
        return;
    }
    HMENU m = w->decorated ? GetMenu(w->hwnd) : nullptr;
    if (m && !IsMenu(m)) m = nullptr;
    if (m == w->menu && (w->menubar != nullptr) == (m != nullptr)) return;
    rebuild(w);
}

}  // namespace qwgtk

GtkWidget* qw_gtk_menubar(HWND top) {
    qwgtk::Win* w = qwgtk::find(top);
    return w ? w->menubar : nullptr;
}
