// Native widgets over the core's controls. List boxes are mirrored by a GtkTreeView in a
// scrolled window (wheel, touchpad and keyboard scrolling as the desktop does it); the
// user's choice goes through the list hook, the same path as scripted input, so the
// program gets the same LBN_SELCHANGE. Other controls are the core's own, drawn in the
// window surface, and take real mouse, keyboard and input-method input.
#include "gtk_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qwgtk {

struct Native {
    HWND hwnd = nullptr;
    Win* top = nullptr;
    GtkWidget* scroll = nullptr;
    GtkWidget* view = nullptr;
    GtkListStore* store = nullptr;
    GtkCellRenderer* cell = nullptr;
    std::vector<std::string> items;  // GBK, as last read from the control
    int selection = -1;
    int rowHeight = 0;
    bool syncing = false;  // changes made here are not the user's
    bool resyncQueued = false;
    ~Native() {
        if (scroll) gtk_widget_destroy(scroll);
        if (store) g_object_unref(store);
    }
};

namespace {

HWND toplevelOf(HWND h) {
    while (h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
    return h;
}

Native* findNative(HWND child, Win** owner = nullptr) {
    Win* w = find(toplevelOf(child));
    if (!w) return nullptr;
    auto it = w->natives.find(child);
    if (it == w->natives.end()) return nullptr;
    if (owner) *owner = w;
    return it->second;
}

// Plain single-selection lists of text items; owner-drawn and multi-selection lists keep
// the core's drawing, which does all of it.
bool mirrorable(HWND h) {
    char cls[32] = "";
    GetClassNameA(h, cls, sizeof cls);
    if (strcasecmp(cls, "LISTBOX") != 0) return false;
    DWORD s = (DWORD)GetWindowLongA(h, GWL_STYLE);
    if (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_NOSEL |
             LBS_MULTICOLUMN | LBS_NODATA))
        return false;
    Win* w = find(toplevelOf(h));
    return w && !w->transientKind;
}

void place(Native* n) {
    RECT r;
    GetWindowRect(n->hwnd, &r);
    POINT o = contentOrigin(n->top);
    int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
    gtk_fixed_move(GTK_FIXED(n->top->fixed), n->scroll, r.left - o.x, r.top - o.y);
    gtk_widget_set_size_request(n->scroll, width, height);
    gtk_widget_set_visible(n->scroll, IsWindowVisible(n->hwnd) != 0);
    bool enabled = true;
    for (HWND h = n->hwnd; h; h = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
        enabled = enabled && IsWindowEnabled(h);
    gtk_widget_set_sensitive(n->scroll, enabled);
}

void applySelection(Native* n) {
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(n->view));
    n->syncing = true;
    if (n->selection >= 0 && n->selection < (int)n->items.size()) {
        GtkTreePath* p = gtk_tree_path_new_from_indices(n->selection, -1);
        gtk_tree_selection_select_path(sel, p);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(n->view), p, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(p);
    } else {
        gtk_tree_selection_unselect_all(sel);
    }
    n->syncing = false;
}

// Reads items and selection back from the control (public LB_ messages).
void resync(Native* n) {
    int count = (int)SendMessageA(n->hwnd, LB_GETCOUNT, 0, 0);
    if (count < 0) count = 0;
    std::vector<std::string> items;
    items.reserve((size_t)count);
    for (int i = 0; i < count; i++) {
        LRESULT len = SendMessageA(n->hwnd, LB_GETTEXTLEN, (WPARAM)i, 0);
        if (len < 0 || len > 1 << 20) len = 0;
        std::string s((size_t)len + 1, '\0');
        LRESULT got = SendMessageA(n->hwnd, LB_GETTEXT, (WPARAM)i, (LPARAM)s.data());
        s.resize(got > 0 && got <= len ? (size_t)got : 0);
        items.push_back(std::move(s));
    }
    int selection = (int)SendMessageA(n->hwnd, LB_GETCURSEL, 0, 0);
    int rowHeight = (int)SendMessageA(n->hwnd, LB_GETITEMHEIGHT, 0, 0);
    if (rowHeight > 0 && rowHeight != n->rowHeight) {
        // Rows as high as the core's items, so item rectangles the program computes match.
        n->rowHeight = rowHeight;
        gint sep = 0;
        gtk_widget_style_get(n->view, "vertical-separator", &sep, nullptr);
        gtk_cell_renderer_set_padding(n->cell, 2, 0);
        gtk_cell_renderer_set_fixed_size(n->cell, -1, std::max(1, rowHeight - sep));
        PangoFontDescription* f = pango_font_description_new();
        pango_font_description_set_absolute_size(f, std::max(6, rowHeight * 2 / 3) * PANGO_SCALE);
        g_object_set(n->cell, "font-desc", f, nullptr);
        pango_font_description_free(f);
    }
    if (items != n->items) {
        n->syncing = true;
        gtk_list_store_clear(n->store);
        for (const auto& s : items) {
            GtkTreeIter it;
            gtk_list_store_append(n->store, &it);
            gtk_list_store_set(n->store, &it, 0, utf8(s.c_str()).c_str(), -1);
        }
        n->syncing = false;
        n->items = std::move(items);
        n->selection = -2;  // apply below
    }
    if (selection != n->selection) {
        n->selection = selection;
        applySelection(n);
    }
}

void queueResync(Native* n) {
    if (n->resyncQueued) return;
    n->resyncQueued = true;
    HWND h = n->hwnd;
    toCore([h] {
        if (Native* n = findNative(h)) {
            n->resyncQueued = false;
            if (IsWindow(h)) resync(n);
        }
    });
}

void onSelectionChanged(GtkTreeSelection* sel, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing) return;
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    if (!gtk_tree_selection_get_selected(sel, &model, &it)) return;
    GtkTreePath* p = gtk_tree_model_get_path(model, &it);
    int index = p ? gtk_tree_path_get_indices(p)[0] : -1;
    if (p) gtk_tree_path_free(p);
    if (index < 0 || index == n->selection) return;
    n->selection = index;
    HWND h = n->hwnd;
    toCore([h, index] {
        const QwListHooks* hooks = qw_list_hooks();
        if (IsWindow(h) && hooks && hooks->selectItem) hooks->selectItem(h, index);
        if (Native* n = findNative(h)) resync(n);
    });
}

gboolean onNativeFocus(GtkWidget*, GdkEvent*, gpointer data) {
    // The core's focus follows, so dialogs know which control is current.
    HWND h = static_cast<Native*>(data)->hwnd;
    toCore([h] {
        if (IsWindow(h) && GetFocus() != h) SetFocus(h);
    });
    return FALSE;
}

void create(HWND h) {
    Win* w = find(toplevelOf(h));
    if (!w || w->natives.count(h)) return;
    auto* n = new Native;
    n->hwnd = h;
    n->top = w;
    n->store = gtk_list_store_new(1, G_TYPE_STRING);
    n->view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(n->store));
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(n->view), FALSE);
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(n->view), FALSE);
    n->cell = gtk_cell_renderer_text_new();
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(n->view), -1, "", n->cell, "text", 0, nullptr);
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(n->view), FALSE);
    n->scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(n->scroll), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(n->scroll), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(n->scroll), n->view);
    gtk_fixed_put(GTK_FIXED(w->fixed), n->scroll, 0, 0);
    gtk_widget_show_all(n->scroll);
    g_object_ref(n->scroll);  // the Native holds it until it is dropped
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(n->view));
    gtk_tree_selection_set_mode(sel, GTK_SELECTION_SINGLE);
    g_signal_connect(sel, "changed", G_CALLBACK(onSelectionChanged), n);
    g_signal_connect(n->view, "focus-in-event", G_CALLBACK(onNativeFocus), n);
    w->natives[h] = n;
    place(n);
    resync(n);
}

void destroy(HWND h) {
    Win* w = nullptr;
    Native* n = findNative(h, &w);
    if (!n) return;
    w->natives.erase(h);
    g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(n->view)), n);
    g_signal_handlers_disconnect_by_data(n->view, n);
    gtk_widget_destroy(n->scroll);
    g_object_unref(n->scroll);
    n->scroll = nullptr;
    delete n;
}

}  // namespace

void childChanged(HWND child, QwChildChange change) {
    switch (change) {
        case QW_CHILD_CREATED:
            if (mirrorable(child)) create(child);
            return;
        case QW_CHILD_DESTROYED:
            destroy(child);
            return;
        case QW_CHILD_MOVED:
        case QW_CHILD_SHOWN:
        case QW_CHILD_ENABLED: {
            // A change of a parent (group, dialog page) moves or hides the mirrored lists inside it.
            HWND top = toplevelOf(child);
            Win* w = find(top);
            if (!w) return;
            for (auto& [h, n] : w->natives)
                if (h == child || IsChild(child, h)) place(n);
            return;
        }
        case QW_CHILD_TEXT:
            return;
        case QW_CHILD_STATE:
            if (Native* n = findNative(child)) resync(n);
            return;
    }
}

void nativesRepainted(Win* w, const RECT* rectInWindow) {
    // Item and selection changes end in a repaint of the control: read it again then.
    for (auto& [h, n] : w->natives) {
        RECT r;
        GetWindowRect(h, &r);
        OffsetRect(&r, -w->wr.left, -w->wr.top);
        RECT x;
        if (!rectInWindow || IntersectRect(&x, &r, rectInWindow)) queueResync(n);
    }
}

void dropNatives(Win* w) {
    for (auto& [h, n] : w->natives) {
        g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(n->view)), n);
        g_signal_handlers_disconnect_by_data(n->view, n);
        if (n->scroll) g_object_unref(n->scroll);
        n->scroll = nullptr;  // goes with the window
        delete n;
    }
    w->natives.clear();
}

bool nativeHasFocus(Win* w) {
    GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(w->window));
    return f && f != w->area && gtk_widget_is_ancestor(f, w->fixed);
}

}  // namespace qwgtk

int qw_gtk_native_selection(HWND control) {
    qwgtk::Native* n = qwgtk::findNative(control);
    if (!n) return -2;
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(n->view));
    if (!gtk_tree_selection_get_selected(sel, &model, &it)) return -1;
    GtkTreePath* p = gtk_tree_model_get_path(model, &it);
    int index = gtk_tree_path_get_indices(p)[0];
    gtk_tree_path_free(p);
    return index;
}
