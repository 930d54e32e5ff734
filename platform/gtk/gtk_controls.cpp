// Native widgets over the core's controls where a person types or picks: list boxes
// (GtkTreeView), edits (GtkEntry, or GtkTextView when multi-line), combo boxes
// (GtkComboBoxText, with an entry when editable), push buttons and check boxes (GtkButton,
// GtkCheckButton) and track bars (GtkScale). The core keeps the state and the widgets show
// it; what the user does goes back through the controls' own input paths (qw_user_*, the
// list hook), so the program gets the same notifications as from the core-drawn controls.
// Group boxes, statics, radio buttons and owner-drawn styles stay core-drawn.
#include "gtk_internal.h"

#include "commctrl.h"
#include "qw_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace qwgtk {

enum class Kind { List, Entry, Text, Combo, Button, Check, Scale };

struct Native {
    HWND hwnd = nullptr;
    Win* top = nullptr;
    Kind kind = Kind::List;
    GtkWidget* outer = nullptr;   // in the window's GtkFixed; we hold one reference
    GtkWidget* widget = nullptr;  // takes the focus
    GtkWidget* entry = nullptr;   // GtkEntry of an edit or an editable combo
    GtkTextBuffer* buffer = nullptr;  // multi-line edits
    HWND edit = nullptr;          // the EDIT whose text the entry or text view shows
    std::vector<gpointer> connected;  // instances our handlers are connected to
    // lists and combo boxes
    GtkListStore* store = nullptr;
    GtkCellRenderer* cell = nullptr;
    std::vector<std::string> items;  // GBK, as last read from the control
    int selection = -1;
    int rowHeight = 0;
    // edits
    size_t limit = 0;
    int pending = 0;  // the user's texts queued for the core, not yet applied
    long typedCaret = -1;  // where the caret goes after the insertion or deletion under way
    // track bars
    bool dragging = false;
    int fontPx = 0;
    int syncing = 0;  // changes made here are not the user's
    int applying = 0; // running the user's action in the core: its echoes are ours
    bool resyncQueued = false;
    ~Native() {
        if (store) g_object_unref(store);
    }
};

namespace {

HWND toplevelOf(HWND h) {
    while (h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
    return h;
}

DWORD styleOf(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }

bool isClass(HWND h, const char* name) {
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    return strcasecmp(cls, name) == 0;
}

Native* findNative(HWND child, Win** owner = nullptr) {
    Win* w = find(toplevelOf(child));
    if (!w) return nullptr;
    auto it = w->natives.find(child);
    if (it == w->natives.end()) return nullptr;
    if (owner) *owner = w;
    return it->second;
}

// The native showing h: its own, or its combo box's for a combo's edit field.
Native* nativeFor(HWND h) {
    if (Native* n = findNative(h)) return n;
    HWND parent = (styleOf(h) & WS_CHILD) ? GetParent(h) : nullptr;
    if (parent && isClass(h, "Edit") && isClass(parent, "ComboBox"))
        if (Native* n = findNative(parent); n && n->edit == h) return n;
    return nullptr;
}

std::string windowText(HWND h) {
    int n = GetWindowTextLengthA(h);
    if (n < 0 || n > (1 << 24)) n = 0;
    std::string s((size_t)n + 1, '\0');
    int got = GetWindowTextA(h, s.data(), n + 1);
    s.resize(got > 0 && got <= n ? (size_t)got : 0);
    return s;
}

// ---- text between the core (GBK, "\r\n") and GTK (UTF-8, "\n") ----

std::string shownText(const std::string& gbk, bool multi) {
    std::string u = qw_gbk_to_utf8(gbk.data(), gbk.size());
    if (!multi) return u;
    std::string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); i++) {
        if (u[i] == '\r') {
            out += '\n';
            if (i + 1 < u.size() && u[i + 1] == '\n') i++;
        } else {
            out += u[i];
        }
    }
    return out;
}

std::string coreText(const char* utf8, size_t len, bool multi) {
    std::string u(utf8 ? utf8 : "", utf8 ? len : 0);
    if (multi) {
        std::string crlf;
        crlf.reserve(u.size() + 16);
        for (char c : u) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        u.swap(crlf);
    }
    return qw_utf8_to_gbk(u.data(), u.size());
}

// Byte offset in the core's text of the first `chars` characters of the widget's text.
size_t coreOffset(const std::string& utf8, long chars, bool multi) {
    if (chars < 0) chars = 0;
    long total = (long)g_utf8_strlen(utf8.c_str(), (gssize)utf8.size());
    const char* end = g_utf8_offset_to_pointer(utf8.c_str(), std::min(chars, total));
    return coreText(utf8.c_str(), (size_t)(end - utf8.c_str()), multi).size();
}

// Character offset in the widget's text of byte `bytes` of the core's text.
long widgetOffset(const std::string& gbk, size_t bytes, bool multi) {
    std::string prefix = shownText(gbk.substr(0, std::min(bytes, gbk.size())), multi);
    return (long)g_utf8_strlen(prefix.c_str(), (gssize)prefix.size());
}

// ---- which controls become native ----

bool mirrorable(HWND h, Kind* kind) {
    Win* w = find(toplevelOf(h));
    if (!w || w->transientKind) return false;
    DWORD s = styleOf(h);
    if (isClass(h, "ListBox")) {
        // Plain single-selection lists of text items; owner-drawn and multi-selection lists
        // keep the core's drawing, which does all of it.
        if (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_NOSEL |
                 LBS_MULTICOLUMN | LBS_NODATA))
            return false;
        *kind = Kind::List;
        return true;
    }
    if (isClass(h, "Edit")) {
        HWND parent = GetParent(h);
        if (parent && isClass(parent, "ComboBox")) return false;  // shown by the combo's entry
        *kind = (s & ES_MULTILINE) ? Kind::Text : Kind::Entry;
        return true;
    }
    if (isClass(h, "ComboBox")) {
        DWORD type = s & 3;
        if ((type != CBS_DROPDOWN && type != CBS_DROPDOWNLIST) || (s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
            return false;
        *kind = Kind::Combo;
        return true;
    }
    if (isClass(h, "Button")) {
        if (s & (BS_BITMAP | BS_ICON)) return false;
        DWORD type = s & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            *kind = Kind::Button;
            return true;
        }
        if ((type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) && !(s & BS_PUSHLIKE)) {
            *kind = Kind::Check;
            return true;
        }
        return false;  // group boxes stay drawn in the surface, behind the natives
    }
    if (isClass(h, TRACKBAR_CLASSA)) {
        if (s & TBS_NOTHUMB) return false;
        *kind = Kind::Scale;
        return true;
    }
    return false;
}

// ---- fonts: the control's font size, through one style sheet for all natives ----

GtkCssProvider* g_css = nullptr;
std::set<int> g_fontSizes;

void loadCss() {
    std::string css =
        ".qw-native, .qw-native * { min-height: 0; min-width: 0; }\n"
        "entry.qw-native, .qw-native entry { padding: 0 3px; }\n"
        "button.qw-native, .qw-native button { padding: 0 4px; }\n"
        "checkbutton.qw-native { padding: 0; }\n"
        "checkbutton.qw-native check { min-width: 12px; min-height: 12px; margin: 0 4px 0 0; }\n"
        "scale.qw-native { padding: 0; }\n"
        // The rule above would shrink the drop-down arrow to nothing.
        "combobox.qw-native arrow { min-width: 12px; min-height: 12px; }\n"
        // ... and a scroll bar's slider too.
        ".qw-native scrollbar slider { min-width: 8px; min-height: 8px; }\n"
        ".qw-native scrollbar.vertical slider { min-height: 20px; }\n"
        ".qw-native scrollbar.horizontal slider { min-width: 20px; }\n";
    for (int px : g_fontSizes) css += ".qw-font-" + std::to_string(px) + " { font-size: " + std::to_string(px) + "px; }\n";
    gtk_css_provider_load_from_data(g_css, css.c_str(), -1, nullptr);
}

void ensureCss() {
    if (g_css) return;
    g_css = gtk_css_provider_new();
    loadCss();
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(g_css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

int fontPixels(HWND h) {
    HFONT f = (HFONT)SendMessageA(h, WM_GETFONT, 0, 0);
    if (!f) f = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    LOGFONTA lf{};
    if (!f || GetObjectA(f, sizeof lf, &lf) != (int)sizeof lf || lf.lfHeight == 0) return 12;
    // Negative heights are the em size, positive ones the cell (em plus internal leading).
    int px = lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight * 7 + 4) / 8;
    return std::clamp(px, 6, 72);
}

void applyFont(Native* n) {
    int px = fontPixels(n->hwnd);
    if (px == n->fontPx) return;
    GtkStyleContext* sc = gtk_widget_get_style_context(n->outer);
    if (n->fontPx) gtk_style_context_remove_class(sc, ("qw-font-" + std::to_string(n->fontPx)).c_str());
    n->fontPx = px;
    if (g_fontSizes.insert(px).second) loadCss();
    gtk_style_context_add_class(sc, ("qw-font-" + std::to_string(px)).c_str());
}

// ---- placement ----

bool enabledWithAncestors(HWND h) {
    for (; h; h = (styleOf(h) & WS_CHILD) ? GetParent(h) : nullptr)
        if (!IsWindowEnabled(h)) return false;
    return true;
}

void place(Native* n) {
    RECT r;
    GetWindowRect(n->hwnd, &r);
    POINT o = contentOrigin(n->top);
    int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
    if (n->kind == Kind::Combo) {
        // A combo's height given to MoveWindow includes its list; the box is the field.
        int field = (int)SendMessageA(n->hwnd, CB_GETITEMHEIGHT, (WPARAM)-1, 0);
        if (field > 0) height = std::min(height, field);
    }
    gtk_fixed_move(GTK_FIXED(n->top->fixed), n->outer, r.left - o.x, r.top - o.y);
    gtk_widget_set_size_request(n->outer, width, height);
    gtk_widget_set_visible(n->outer, IsWindowVisible(n->hwnd) != 0);
    gtk_widget_set_sensitive(n->outer, enabledWithAncestors(n->hwnd));
}

// ---- reading the core's state into the widgets ----

void syncListLike(Native* n, bool combo) {
    UINT getCount = combo ? CB_GETCOUNT : LB_GETCOUNT, getLen = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    UINT getText = combo ? CB_GETLBTEXT : LB_GETTEXT, getSel = combo ? CB_GETCURSEL : LB_GETCURSEL;
    int count = (int)SendMessageA(n->hwnd, getCount, 0, 0);
    if (count < 0) count = 0;
    std::vector<std::string> items;
    items.reserve((size_t)count);
    for (int i = 0; i < count; i++) {
        LRESULT len = SendMessageA(n->hwnd, getLen, (WPARAM)i, 0);
        if (len < 0 || len > 1 << 20) len = 0;
        std::string s((size_t)len + 1, '\0');
        LRESULT got = SendMessageA(n->hwnd, getText, (WPARAM)i, (LPARAM)s.data());
        s.resize(got > 0 && got <= len ? (size_t)got : 0);
        items.push_back(std::move(s));
    }
    int selection = (int)SendMessageA(n->hwnd, getSel, 0, 0);
    if (selection < 0 || selection >= count) selection = -1;
    n->syncing++;
    if (items != n->items) {
        if (combo) {
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(n->widget));
            for (const auto& s : items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(n->widget), shownText(s, false).c_str());
        } else {
            gtk_list_store_clear(n->store);
            for (const auto& s : items) {
                GtkTreeIter it;
                gtk_list_store_append(n->store, &it);
                gtk_list_store_set(n->store, &it, 0, shownText(s, false).c_str(), -1);
            }
        }
        n->items = std::move(items);
        n->selection = -2;  // apply below
    }
    if (selection != n->selection) {
        n->selection = selection;
        if (combo) {
            gtk_combo_box_set_active(GTK_COMBO_BOX(n->widget), selection);
        } else {
            GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(n->widget));
            if (selection >= 0) {
                GtkTreePath* p = gtk_tree_path_new_from_indices(selection, -1);
                gtk_tree_selection_select_path(sel, p);
                gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(n->widget), p, nullptr, FALSE, 0, 0);
                gtk_tree_path_free(p);
            } else {
                gtk_tree_selection_unselect_all(sel);
            }
        }
    }
    n->syncing--;
}

void syncListRows(Native* n) {
    int rowHeight = (int)SendMessageA(n->hwnd, LB_GETITEMHEIGHT, 0, 0);
    if (rowHeight <= 0 || rowHeight == n->rowHeight) return;
    // Rows as high as the core's items, so item rectangles the program computes match.
    n->rowHeight = rowHeight;
    gint sep = 0;
    gtk_widget_style_get(n->widget, "vertical-separator", &sep, nullptr);
    gtk_cell_renderer_set_padding(n->cell, 2, 0);
    gtk_cell_renderer_set_fixed_size(n->cell, -1, std::max(1, rowHeight - sep));
    PangoFontDescription* f = pango_font_description_new();
    pango_font_description_set_absolute_size(f, std::max(6, rowHeight * 2 / 3) * PANGO_SCALE);
    g_object_set(n->cell, "font-desc", f, nullptr);
    pango_font_description_free(f);
}

void syncText(Native* n) {
    if (!n->edit || !IsWindow(n->edit)) return;
    bool multi = n->kind == Kind::Text;
    std::string gbk = windowText(n->edit);
    std::string shown = shownText(gbk, multi);
    DWORD s = styleOf(n->edit);
    LRESULT limit = SendMessageA(n->edit, EM_GETLIMITTEXT, 0, 0);
    n->limit = limit > 0 ? (size_t)limit : 0;
    DWORD selStart = 0, selEnd = 0;
    SendMessageA(n->edit, EM_GETSEL, (WPARAM)&selStart, (LPARAM)&selEnd);
    long a = widgetOffset(gbk, selStart, multi), b = widgetOffset(gbk, selEnd, multi);
    n->syncing++;
    if (n->entry) {
        GtkEntry* e = GTK_ENTRY(n->entry);
        if (shown != gtk_entry_get_text(e)) gtk_entry_set_text(e, shown.c_str());
        gtk_editable_set_editable(GTK_EDITABLE(e), !(s & ES_READONLY));
        if (n->kind == Kind::Entry) gtk_entry_set_visibility(e, !(s & ES_PASSWORD));
        gint x = 0, y = 0;
        bool has = gtk_editable_get_selection_bounds(GTK_EDITABLE(e), &x, &y);
        if (!has) x = y = gtk_editable_get_position(GTK_EDITABLE(e));
        if (x != std::min(a, b) || y != std::max(a, b)) gtk_editable_select_region(GTK_EDITABLE(e), a, b);
    } else if (n->buffer) {
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(n->buffer, &start, &end);
        gchar* now = gtk_text_buffer_get_text(n->buffer, &start, &end, TRUE);
        if (shown != now) gtk_text_buffer_set_text(n->buffer, shown.c_str(), (gint)shown.size());
        g_free(now);
        gtk_text_view_set_editable(GTK_TEXT_VIEW(n->widget), !(s & ES_READONLY));
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(n->widget), !(s & ES_READONLY));
        GtkTextIter ins, bound, curIns, curBound;
        gtk_text_buffer_get_iter_at_mark(n->buffer, &curIns, gtk_text_buffer_get_insert(n->buffer));
        gtk_text_buffer_get_iter_at_mark(n->buffer, &curBound, gtk_text_buffer_get_selection_bound(n->buffer));
        int lo = std::min(gtk_text_iter_get_offset(&curIns), gtk_text_iter_get_offset(&curBound));
        int hi = std::max(gtk_text_iter_get_offset(&curIns), gtk_text_iter_get_offset(&curBound));
        if (lo != std::min(a, b) || hi != std::max(a, b)) {
            gtk_text_buffer_get_iter_at_offset(n->buffer, &ins, (gint)b);
            gtk_text_buffer_get_iter_at_offset(n->buffer, &bound, (gint)a);
            gtk_text_buffer_select_range(n->buffer, &ins, &bound);
        }
    }
    n->syncing--;
}

void syncButton(Native* n) {
    std::string label = mnemonic(shownText(windowText(n->hwnd), false));
    n->syncing++;
    if (label != (gtk_button_get_label(GTK_BUTTON(n->widget)) ? gtk_button_get_label(GTK_BUTTON(n->widget)) : ""))
        gtk_button_set_label(GTK_BUTTON(n->widget), label.c_str());
    if (n->kind == Kind::Check) {
        bool checked = SendMessageA(n->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (checked != (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(n->widget)) != 0))
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(n->widget), checked);
    } else {
        GtkStyleContext* sc = gtk_widget_get_style_context(n->widget);
        if ((styleOf(n->hwnd) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) gtk_style_context_add_class(sc, "default");
        else gtk_style_context_remove_class(sc, "default");
    }
    n->syncing--;
}

void syncScale(Native* n) {
    double lo = (double)(LONG)SendMessageA(n->hwnd, TBM_GETRANGEMIN, 0, 0);
    double hi = (double)(LONG)SendMessageA(n->hwnd, TBM_GETRANGEMAX, 0, 0);
    double pos = (double)(LONG)SendMessageA(n->hwnd, TBM_GETPOS, 0, 0);
    double line = std::max(1.0, (double)(LONG)SendMessageA(n->hwnd, TBM_GETLINESIZE, 0, 0));
    double page = std::max(1.0, (double)(LONG)SendMessageA(n->hwnd, TBM_GETPAGESIZE, 0, 0));
    if (hi < lo) hi = lo;
    GtkAdjustment* adj = gtk_range_get_adjustment(GTK_RANGE(n->widget));
    n->syncing++;
    if (gtk_adjustment_get_lower(adj) != lo || gtk_adjustment_get_upper(adj) != hi ||
        gtk_adjustment_get_step_increment(adj) != line || gtk_adjustment_get_page_increment(adj) != page ||
        gtk_adjustment_get_value(adj) != pos)
        gtk_adjustment_configure(adj, pos, lo, hi, line, page, 0);
    n->syncing--;
}

void resync(Native* n) {
    if (!IsWindow(n->hwnd)) return;
    applyFont(n);
    switch (n->kind) {
        case Kind::List:
            syncListRows(n);
            syncListLike(n, false);
            break;
        case Kind::Combo:
            syncListLike(n, true);
            if (n->entry && n->pending == 0) syncText(n);
            break;
        case Kind::Entry:
        case Kind::Text:
            if (n->pending == 0) syncText(n);
            break;
        case Kind::Button:
        case Kind::Check:
            syncButton(n);
            break;
        case Kind::Scale:
            syncScale(n);
            break;
    }
}

void queueResync(Native* n) {
    if (n->resyncQueued) return;
    n->resyncQueued = true;
    HWND h = n->hwnd;
    toCore([h] {
        if (Native* n = findNative(h)) {
            n->resyncQueued = false;
            resync(n);
        }
    });
}

// Runs what the user did in the core; the control's echoes of it are not read back
// until it is done.
template <class F>
void userAction(Native* n, F action, bool readBack = true) {
    HWND h = n->hwnd;
    toCore([h, action, readBack] {
        Native* n = findNative(h);
        if (!n || !IsWindow(h)) return;
        n->applying++;
        action(n);
        if ((n = findNative(h))) {
            n->applying--;
            if (readBack) resync(n);
        }
    });
}

// ---- what the user does ----

void sendText(Native* n, std::string gbk, size_t caret) {
    n->pending++;
    userAction(n, [gbk, caret](Native* n) {
        n->pending--;
        HWND edit = n->edit;
        if (IsWindow(edit)) qw_user_edit_text(edit, gbk.data(), gbk.size(), caret);
    });
}

void sendSelection(Native* n, size_t anchor, size_t caret) {
    userAction(
        n,
        [anchor, caret](Native* n) {
            if (IsWindow(n->edit)) qw_user_edit_select(n->edit, anchor, caret);
        },
        false);
}

std::string entryText(Native* n) { return gtk_entry_get_text(GTK_ENTRY(n->entry)); }

std::string bufferText(Native* n) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(n->buffer, &start, &end);
    gchar* t = gtk_text_buffer_get_text(n->buffer, &start, &end, TRUE);
    std::string s = t ? t : "";
    g_free(t);
    return s;
}

// Text typed into a combo's entry that only shows the item just picked is no edit.
bool showsPickedItem(Native* n) {
    if (n->kind != Kind::Combo) return false;
    int active = gtk_combo_box_get_active(GTK_COMBO_BOX(n->widget));
    if (active < 0 || active >= (int)n->items.size()) return false;
    return entryText(n) == shownText(n->items[(size_t)active], false);
}

void onEntryChanged(GtkEditable*, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing || showsPickedItem(n)) return;
    std::string u = entryText(n);
    // GtkEntry moves its caret past typed text only after "changed": taken from the edit
    // under way, or typing would go in backwards.
    long caret = n->typedCaret >= 0 ? n->typedCaret : gtk_editable_get_position(GTK_EDITABLE(n->entry));
    n->typedCaret = -1;
    sendText(n, coreText(u.c_str(), u.size(), false), coreOffset(u, caret, false));
}

// Typing past the limit never shows: the whole attempt goes to the core, which cuts it at
// a character boundary (and tells the program with EN_MAXTEXT).
void onEntryInsert(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing || !text || !position) return;
    size_t len = length < 0 ? strlen(text) : (size_t)length;
    n->typedCaret = *position + (long)g_utf8_strlen(text, (gssize)len);
    if (!n->limit) return;
    std::string u = entryText(n);
    long chars = (long)g_utf8_strlen(u.c_str(), (gssize)u.size());
    size_t at = (size_t)(g_utf8_offset_to_pointer(u.c_str(), std::clamp<long>(*position, 0, chars)) - u.c_str());
    std::string next = u.substr(0, at) + std::string(text, len) + u.substr(at);
    std::string gbk = coreText(next.c_str(), next.size(), false);
    if (gbk.size() <= n->limit) return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    n->typedCaret = -1;
    gtk_widget_error_bell(n->entry);
    sendText(n, gbk, coreText(next.c_str(), at + len, false).size());
}

void onEntryDelete(GtkEditable*, gint start, gint, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (!n->syncing) n->typedCaret = start;
}

void onEntrySelection(GObject*, GParamSpec*, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing || n->pending) return;
    std::string u = entryText(n);
    gint caret = gtk_editable_get_position(GTK_EDITABLE(n->entry));
    gint anchor = caret;
    g_object_get(n->entry, "selection-bound", &anchor, nullptr);
    sendSelection(n, coreOffset(u, anchor, false), coreOffset(u, caret, false));
}

void onBufferChanged(GtkTextBuffer*, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing) return;
    std::string u = bufferText(n);
    GtkTextIter ins;
    gtk_text_buffer_get_iter_at_mark(n->buffer, &ins, gtk_text_buffer_get_insert(n->buffer));
    sendText(n, coreText(u.c_str(), u.size(), true), coreOffset(u, gtk_text_iter_get_offset(&ins), true));
}

void onMarkSet(GtkTextBuffer* b, GtkTextIter*, GtkTextMark* mark, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing || n->pending) return;
    if (mark != gtk_text_buffer_get_insert(b) && mark != gtk_text_buffer_get_selection_bound(b)) return;
    std::string u = bufferText(n);
    GtkTextIter ins, bound;
    gtk_text_buffer_get_iter_at_mark(b, &ins, gtk_text_buffer_get_insert(b));
    gtk_text_buffer_get_iter_at_mark(b, &bound, gtk_text_buffer_get_selection_bound(b));
    sendSelection(n, coreOffset(u, gtk_text_iter_get_offset(&bound), true), coreOffset(u, gtk_text_iter_get_offset(&ins), true));
}

void onListSelection(GtkTreeSelection* sel, gpointer data) {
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
    userAction(n, [index](Native* n) {
        const QwListHooks* hooks = qw_list_hooks();
        if (hooks && hooks->selectItem) hooks->selectItem(n->hwnd, index);
    });
}

gboolean onListButton(GtkWidget* view, GdkEventButton* e, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (e->type != GDK_2BUTTON_PRESS || e->button != 1) return FALSE;
    // The first press of the pair put the cursor on the row under the pointer.
    GtkTreePath* p = nullptr;
    if (e->window == gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view)))
        gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), (gint)e->x, (gint)e->y, &p, nullptr, nullptr, nullptr);
    else
        gtk_tree_view_get_cursor(GTK_TREE_VIEW(view), &p, nullptr);
    int index = p ? gtk_tree_path_get_indices(p)[0] : -1;
    if (p) gtk_tree_path_free(p);
    if (index >= 0) userAction(n, [index](Native* n) { qw_user_list_dblclk(n->hwnd, index); });
    return FALSE;
}

void onComboChanged(GtkComboBox* box, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing) return;
    int index = gtk_combo_box_get_active(box);
    if (index < 0 || index == n->selection) return;  // typing in the entry, or no change
    n->selection = index;
    userAction(n, [index](Native* n) {
        const QwListHooks* hooks = qw_list_hooks();
        if (hooks && hooks->selectItem) hooks->selectItem(n->hwnd, index);
    });
}

void onClicked(GtkButton*, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing) return;
    // The core decides the check state (auto or not); read back afterwards.
    userAction(n, [](Native* n) { qw_user_click(n->hwnd); });
}

gboolean onScaleChange(GtkRange*, GtkScrollType scroll, gdouble value, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing) return FALSE;
    GtkAdjustment* adj = gtk_range_get_adjustment(GTK_RANGE(n->widget));
    value = std::clamp(value, gtk_adjustment_get_lower(adj), gtk_adjustment_get_upper(adj));
    LONG pos = (LONG)std::lround(value);
    WORD code = TB_THUMBTRACK;
    switch (scroll) {
        case GTK_SCROLL_STEP_BACKWARD: case GTK_SCROLL_STEP_UP: case GTK_SCROLL_STEP_LEFT: code = TB_LINEUP; break;
        case GTK_SCROLL_STEP_FORWARD: case GTK_SCROLL_STEP_DOWN: case GTK_SCROLL_STEP_RIGHT: code = TB_LINEDOWN; break;
        case GTK_SCROLL_PAGE_BACKWARD: case GTK_SCROLL_PAGE_UP: case GTK_SCROLL_PAGE_LEFT: code = TB_PAGEUP; break;
        case GTK_SCROLL_PAGE_FORWARD: case GTK_SCROLL_PAGE_DOWN: case GTK_SCROLL_PAGE_RIGHT: code = TB_PAGEDOWN; break;
        case GTK_SCROLL_START: code = TB_TOP; break;
        case GTK_SCROLL_END: code = TB_BOTTOM; break;
        default: n->dragging = true; break;  // the thumb follows the pointer
    }
    userAction(n, [pos, code](Native* n) { qw_user_track(n->hwnd, pos, code); }, code != TB_THUMBTRACK);
    return FALSE;  // GTK moves the thumb at once; the core's answer is read back
}

gboolean onScaleRelease(GtkWidget*, GdkEventButton*, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (!n->dragging) return FALSE;
    n->dragging = false;
    LONG pos = (LONG)std::lround(gtk_range_get_value(GTK_RANGE(n->widget)));
    userAction(n, [pos](Native* n) { qw_user_track(n->hwnd, pos, TB_THUMBPOSITION); });
    return FALSE;
}

gboolean onNativeFocus(GtkWidget*, GdkEvent*, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (n->syncing) return FALSE;
    // The core's focus follows, so dialogs know which control is current.
    HWND h = n->hwnd;
    unsigned long presses = userPresses();
    toCore([h, presses] {
        HWND f = GetFocus();
        if (IsWindow(h) && f != h && !IsChild(h, f) && !focusIsStale(toplevelOf(h), presses)) SetFocus(h);
    });
    return FALSE;
}

void onFocusChild(GtkContainer*, GtkWidget* child, gpointer data) {
    if (child) onNativeFocus(nullptr, nullptr, data);
}

// Dialog keys go to the core, which moves the focus (Tab), presses the default button
// (Enter) or cancels (Esc) as a dialog does; what it decides comes back as focus changes.
bool routesKey(Native* n, guint keyval) {
    switch (keyval) {
        case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: case GDK_KEY_KP_Tab: case GDK_KEY_Escape:
            return true;
        case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter:
            // Entries report Enter through "activate", after the input method had it; an
            // editable multi-line edit takes it as a line break.
            if (n->kind == Kind::Entry || (n->kind == Kind::Combo && n->entry)) return false;
            if (n->kind == Kind::Text) return !gtk_text_view_get_editable(GTK_TEXT_VIEW(n->widget));
            return true;
        default:
            return false;
    }
}

void routeKey(UINT vk, bool down) {
    qw_input_key(vk, down);
    inputArrived();
}

bool isTab(guint keyval) { return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab; }

// Tab moves the widget focus at once, before the core hears of it: the keys typed right
// after the Tab are for the next control, and GTK hands them to whichever widget has the
// focus when they arrive. The core's focus follows in order with what is typed next: in a
// dialog through its own navigation (WM_NEXTDLGCTL: focus and all text selected); in a
// window that is no dialog, where nothing of the program moves the focus, to the next
// (Shift: previous) control with WS_TABSTOP in the dialog order, as it would in a dialog.
void tabFrom(Native* n, bool back) {
    HWND top = toplevelOf(n->hwnd);
    HWND from = n->hwnd;
    while (from && GetParent(from) != top && (styleOf(from) & WS_CHILD)) from = GetParent(from);
    HWND next = GetNextDlgTabItem(top, from, back);
    if (!next || next == from) return;
    if (Native* t = nativeFor(next)) {
        t->syncing++;
        gtk_widget_grab_focus(t->entry ? t->entry : t->widget);
        // An edit field takes the focus with all its text selected, as in a dialog.
        if (t->entry) gtk_editable_select_region(GTK_EDITABLE(t->entry), 0, -1);
        t->syncing--;
    } else if (n->top) {
        gtk_widget_grab_focus(n->top->area);  // a core-drawn control: keys go through the window
    }
    bool dialog = isClass(top, "#32770");
    toCore([top, next, dialog] {
        if (!IsWindow(next)) return;
        if (dialog && IsWindow(top)) {
            SendMessageA(top, WM_NEXTDLGCTL, (WPARAM)next, TRUE);
            return;
        }
        SetFocus(next);
        if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(next, EM_SETSEL, 0, -1);
    });
}

// A control that takes Tab itself (a multi-line edit asking for all keys) gets it from the
// core, like any key.
bool takesTab(Native* n) {
    HWND f = n->edit && IsWindow(n->edit) ? n->edit : n->hwnd;
    LRESULT code = SendMessageA(f, WM_GETDLGCODE, VK_TAB, 0);
    return (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
}

gboolean onNativeKey(GtkWidget*, GdkEventKey* e, gpointer data) {
    auto* n = static_cast<Native*>(data);
    if (!routesKey(n, e->keyval)) return FALSE;
    if (isTab(e->keyval) && !(isClass(toplevelOf(n->hwnd), "#32770") && takesTab(n))) {
        if (e->type == GDK_KEY_PRESS) tabFrom(n, e->keyval == GDK_KEY_ISO_Left_Tab || (e->state & GDK_SHIFT_MASK));
        return TRUE;
    }
    UINT vk = qw_gtk_vk_for_keyval(e->keyval);
    routeKey(vk, e->type == GDK_KEY_PRESS);
    return TRUE;
}

void onEntryActivate(GtkEntry*, gpointer) {
    routeKey(VK_RETURN, true);
    routeKey(VK_RETURN, false);
}

void connect(Native* n, gpointer instance, const char* signal, GCallback cb) {
    g_signal_connect(instance, signal, cb, n);
    if (std::find(n->connected.begin(), n->connected.end(), instance) == n->connected.end())
        n->connected.push_back(instance);
}

void connectEntry(Native* n) {
    connect(n, n->entry, "changed", G_CALLBACK(onEntryChanged));
    connect(n, n->entry, "insert-text", G_CALLBACK(onEntryInsert));
    connect(n, n->entry, "delete-text", G_CALLBACK(onEntryDelete));
    connect(n, n->entry, "notify::cursor-position", G_CALLBACK(onEntrySelection));
    connect(n, n->entry, "notify::selection-bound", G_CALLBACK(onEntrySelection));
    connect(n, n->entry, "activate", G_CALLBACK(onEntryActivate));
    gtk_entry_set_width_chars(GTK_ENTRY(n->entry), 0);  // as narrow as the control
}

void build(Native* n) {
    HWND h = n->hwnd;
    DWORD s = styleOf(h);
    switch (n->kind) {
        case Kind::List: {
            n->store = gtk_list_store_new(1, G_TYPE_STRING);
            n->widget = gtk_tree_view_new_with_model(GTK_TREE_MODEL(n->store));
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(n->widget), FALSE);
            gtk_tree_view_set_enable_search(GTK_TREE_VIEW(n->widget), FALSE);
            n->cell = gtk_cell_renderer_text_new();
            gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(n->widget), -1, "", n->cell, "text", 0, nullptr);
            n->outer = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(n->outer), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(n->outer), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(n->outer), n->widget);
            GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(n->widget));
            gtk_tree_selection_set_mode(sel, GTK_SELECTION_SINGLE);
            connect(n, sel, "changed", G_CALLBACK(onListSelection));
            connect(n, n->widget, "button-press-event", G_CALLBACK(onListButton));
            break;
        }
        case Kind::Entry:
            n->edit = h;
            n->widget = n->entry = n->outer = gtk_entry_new();
            gtk_entry_set_has_frame(GTK_ENTRY(n->entry), (s & WS_BORDER) || (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
            connectEntry(n);
            break;
        case Kind::Text: {
            n->edit = h;
            n->widget = gtk_text_view_new();
            n->buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(n->widget));
            // Lines wrap at the control's width unless it scrolls sideways.
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(n->widget),
                                        (s & (ES_AUTOHSCROLL | WS_HSCROLL)) ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
            gtk_text_view_set_left_margin(GTK_TEXT_VIEW(n->widget), 2);
            gtk_text_view_set_right_margin(GTK_TEXT_VIEW(n->widget), 2);
            // The view scrolls inside the control's rectangle: a bare view would ask for the
            // height of all its text and the fixed layer would give it that, drawing the text
            // over whatever lies below the control.
            n->outer = gtk_scrolled_window_new(nullptr, nullptr);
            GtkScrolledWindow* sw = GTK_SCROLLED_WINDOW(n->outer);
            // A scroll bar style shows a bar that takes its room, as on Windows; without one the
            // text still scrolls with the caret, and the size never follows the text.
            gtk_scrolled_window_set_policy(sw, (s & WS_HSCROLL) ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL,
                                           (s & WS_VSCROLL) ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL);
            gtk_scrolled_window_set_overlay_scrolling(sw, FALSE);
            gtk_scrolled_window_set_propagate_natural_width(sw, FALSE);
            gtk_scrolled_window_set_propagate_natural_height(sw, FALSE);
            bool framed = (s & WS_BORDER) || (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
            gtk_scrolled_window_set_shadow_type(sw, framed ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
            gtk_container_add(GTK_CONTAINER(n->outer), n->widget);
            connect(n, n->buffer, "changed", G_CALLBACK(onBufferChanged));
            connect(n, n->buffer, "mark-set", G_CALLBACK(onMarkSet));
            break;
        }
        case Kind::Combo: {
            bool editable = (s & 3) == CBS_DROPDOWN;
            n->widget = n->outer = editable ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
            // Long items must not widen the box beyond the control.
            GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(n->widget));
            for (GList* c = cells; c; c = c->next)
                if (GTK_IS_CELL_RENDERER_TEXT(c->data)) g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
            g_list_free(cells);
            if (editable) {
                n->entry = gtk_bin_get_child(GTK_BIN(n->widget));
                n->edit = GetDlgItem(h, 1001);  // the combo's own edit field
                connectEntry(n);
                connect(n, n->entry, "focus-in-event", G_CALLBACK(onNativeFocus));
                connect(n, n->entry, "key-press-event", G_CALLBACK(onNativeKey));
                connect(n, n->entry, "key-release-event", G_CALLBACK(onNativeKey));
            }
            connect(n, n->widget, "changed", G_CALLBACK(onComboChanged));
            // The focus lands on the combo's inner button or entry.
            connect(n, n->widget, "set-focus-child", G_CALLBACK(onFocusChild));
            break;
        }
        case Kind::Button:
        case Kind::Check:
            n->widget = n->outer = n->kind == Kind::Check ? gtk_check_button_new() : gtk_button_new();
            gtk_button_set_use_underline(GTK_BUTTON(n->widget), TRUE);
            connect(n, n->widget, "clicked", G_CALLBACK(onClicked));
            break;
        case Kind::Scale: {
            GtkOrientation o = (s & TBS_VERT) ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL;
            n->widget = n->outer = gtk_scale_new(o, gtk_adjustment_new(0, 0, 100, 1, 20, 0));
            gtk_scale_set_draw_value(GTK_SCALE(n->widget), FALSE);
            gtk_range_set_round_digits(GTK_RANGE(n->widget), 0);
            connect(n, n->widget, "change-value", G_CALLBACK(onScaleChange));
            connect(n, n->widget, "button-release-event", G_CALLBACK(onScaleRelease));
            break;
        }
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(n->outer), "qw-native");
    connect(n, n->widget, "focus-in-event", G_CALLBACK(onNativeFocus));
    connect(n, n->widget, "key-press-event", G_CALLBACK(onNativeKey));
    connect(n, n->widget, "key-release-event", G_CALLBACK(onNativeKey));
}

void create(HWND h, Kind kind) {
    Win* w = find(toplevelOf(h));
    if (!w || w->natives.count(h)) return;
    ensureCss();
    auto* n = new Native;
    n->hwnd = h;
    n->top = w;
    n->kind = kind;
    build(n);
    gtk_fixed_put(GTK_FIXED(w->fixed), n->outer, 0, 0);
    gtk_widget_show_all(n->outer);
    g_object_ref(n->outer);  // the Native holds it until it is dropped
    w->natives[h] = n;
    place(n);
    resync(n);
}

void release(Native* n, bool destroyWidget) {
    for (gpointer inst : n->connected) g_signal_handlers_disconnect_by_data(inst, n);
    if (n->outer) {
        if (destroyWidget) gtk_widget_destroy(n->outer);
        g_object_unref(n->outer);
    }
    n->outer = nullptr;
    delete n;
}

void destroy(HWND h) {
    Win* w = nullptr;
    Native* n = findNative(h, &w);
    if (!n) return;
    w->natives.erase(h);
    release(n, true);
}

}  // namespace

void childChanged(HWND child, QwChildChange change) {
    switch (change) {
        case QW_CHILD_CREATED: {
            Kind kind;
            if (mirrorable(child, &kind)) create(child, kind);
            return;
        }
        case QW_CHILD_DESTROYED:
            destroy(child);
            return;
        case QW_CHILD_MOVED:
        case QW_CHILD_SHOWN:
        case QW_CHILD_ENABLED: {
            // A change of a parent (group, dialog page, the top-level itself) moves, hides or
            // greys the natives inside it.
            Win* w = find(toplevelOf(child));
            if (!w) return;
            for (auto& [h, n] : w->natives)
                if (h == child || IsChild(child, h)) place(n);
            return;
        }
        case QW_CHILD_TEXT:
        case QW_CHILD_STATE: {
            Native* n = nativeFor(child);
            if (!n || n->applying) return;
            queueResync(n);
            return;
        }
        case QW_CHILD_FOCUS: {
            Win* w = find(toplevelOf(child));
            if (!w) return;
            if (Native* n = nativeFor(child)) {
                GtkWidget* target = n->entry ? n->entry : n->widget;
                if (!gtk_widget_has_focus(target)) {
                    n->syncing++;
                    gtk_widget_grab_focus(target);
                    n->syncing--;
                }
            } else if (nativeHasFocus(w)) {
                gtk_widget_grab_focus(w->area);  // keys now go to a core-drawn window
            }
            return;
        }
        case QW_CHILD_MENU:
            // A new client area comes as a placement of its own; here only the items.
            if (Win* w = find(child)) syncMenu(w, true);
            return;
    }
}

bool within(GtkWidget* window, GtkWidget* widget, double wx, double wy) {
    int x = 0, y = 0;
    if (!widget || !gtk_widget_get_visible(widget) || !gtk_widget_translate_coordinates(window, widget, (int)wx, (int)wy, &x, &y))
        return false;
    return x >= 0 && y >= 0 && x < gtk_widget_get_allocated_width(widget) && y < gtk_widget_get_allocated_height(widget);
}

bool pressOnNative(Win* w, GdkEventButton* e) {
    if (e->type != GDK_BUTTON_PRESS || e->button != 1) return false;
    for (auto& [h, n] : w->natives) {
        if (n->kind != Kind::Text || !gtk_widget_get_visible(n->outer) || !gtk_widget_is_sensitive(n->widget)) continue;
        GtkScrolledWindow* sw = GTK_SCROLLED_WINDOW(n->outer);
        for (GtkWidget* bar : {gtk_scrolled_window_get_vscrollbar(sw), gtk_scrolled_window_get_hscrollbar(sw)}) {
            // The bar takes the press; its own grab brings it the moves and the release.
            if (!within(w->window, bar, e->x, e->y)) continue;
            gtk_widget_event(bar, (GdkEvent*)e);
            return true;
        }
        int x = 0, y = 0;
        if (!gtk_widget_translate_coordinates(w->window, n->widget, (int)e->x, (int)e->y, &x, &y)) continue;
        if (x < 0 || y < 0 || x >= gtk_widget_get_allocated_width(n->widget) || y >= gtk_widget_get_allocated_height(n->widget))
            continue;
        // What a press on the view does: the focus, and the caret where it was pressed.
        gtk_widget_grab_focus(n->widget);
        int bx = 0, by = 0;
        gtk_text_view_window_to_buffer_coords(GTK_TEXT_VIEW(n->widget), GTK_TEXT_WINDOW_WIDGET, x, y, &bx, &by);
        GtkTextIter at;
        gtk_text_view_get_iter_at_location(GTK_TEXT_VIEW(n->widget), &at, bx, by);
        gtk_text_buffer_place_cursor(n->buffer, &at);
        return true;
    }
    return false;
}

void nativesRepainted(Win* w, const RECT* rectInWindow) {
    // List items change without a message of their own reaching the driver in some paths
    // (LB_SETITEMDATA redraws); a repaint of the list reads it again.
    for (auto& [h, n] : w->natives) {
        if (n->kind != Kind::List) continue;
        RECT r;
        GetWindowRect(h, &r);
        OffsetRect(&r, -w->wr.left, -w->wr.top);
        RECT x;
        if (!rectInWindow || IntersectRect(&x, &r, rectInWindow)) queueResync(n);
    }
}

void dropNatives(Win* w) {
    // The widgets go with the window.
    for (auto& [h, n] : w->natives) release(n, false);
    w->natives.clear();
}

bool nativeHasFocus(Win* w) {
    GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(w->window));
    return f && f != w->area && gtk_widget_is_ancestor(f, w->fixed);
}

}  // namespace qwgtk

namespace {

qwgtk::Native* nativeOfKind(HWND control, std::initializer_list<qwgtk::Kind> kinds) {
    qwgtk::Native* n = qwgtk::findNative(control);
    if (!n || std::find(kinds.begin(), kinds.end(), n->kind) == kinds.end()) return nullptr;
    return n;
}

}  // namespace

int qw_gtk_native_selection(HWND control) {
    qwgtk::Native* n = nativeOfKind(control, {qwgtk::Kind::List, qwgtk::Kind::Combo});
    if (!n) return -2;
    if (n->kind == qwgtk::Kind::Combo) return gtk_combo_box_get_active(GTK_COMBO_BOX(n->widget));
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(n->widget));
    if (!gtk_tree_selection_get_selected(sel, &model, &it)) return -1;
    GtkTreePath* p = gtk_tree_model_get_path(model, &it);
    int index = gtk_tree_path_get_indices(p)[0];
    gtk_tree_path_free(p);
    return index;
}

bool qw_gtk_native_text(HWND control, std::string* utf8) {
    qwgtk::Native* n = nativeOfKind(control, {qwgtk::Kind::Entry, qwgtk::Kind::Text, qwgtk::Kind::Combo});
    if (!n || (!n->entry && !n->buffer)) return false;
    *utf8 = n->entry ? qwgtk::entryText(n) : qwgtk::bufferText(n);
    return true;
}

GtkWidget* qw_gtk_native_widget(HWND control) {
    qwgtk::Native* n = qwgtk::findNative(control);
    return n ? n->widget : nullptr;
}
