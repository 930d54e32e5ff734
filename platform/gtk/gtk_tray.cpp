// The notification-area icon: a GtkStatusIcon (XEmbed tray), clicks back as the icon's
// callback message.
#include "gtk_internal.h"

#include "qw_icon.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// GtkStatusIcon is deprecated throughout GTK 3; the warnings stay off up to the matching macro at
// the end.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace {

// One icon, known by the pair of window and id. It holds the reference to its GtkStatusIcon, given
// up when trayChanged deletes it. A lastPress of 0 means no press that a second one could
// complete.
struct Tray {
    HWND hwnd;
    UINT id;
    GtkStatusIcon* icon;
    guint32 lastPress[2];  // time of the last press of the left and right button
};
// Held by pointer because the signal handlers keep the address of a Tray, which must not move when
// the vector grows or shrinks.
std::vector<std::unique_ptr<Tray>> g_trays;

}  // namespace

// Turns the core's premultiplied ARGB words into the straight RGBA bytes of a pixbuf.
GdkPixbuf* qwgtk::pixbufFromIcon(HICON icon) {
    int w = 0, h = 0;
    const uint32_t* argb = nullptr;
    if (!icon || !qw_icon_pixels(icon, &w, &h, &argb) || w <= 0 || h <= 0 || !argb) return nullptr;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
    if (!pb) return nullptr;
    guchar* px = gdk_pixbuf_get_pixels(pb);
    int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint32_t v = argb[(size_t)y * w + x];
            unsigned a = v >> 24;
            // Divides the alpha back out, rounding to nearest: a colour of 64 at alpha 128 becomes
            // (64 * 255 + 64) / 128 = 128. Alpha 0 gives 0 instead of a division by zero, and a
            // colour above its alpha is capped at 255.
            auto un = [a](unsigned c) { return (guchar)(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
            // Rows are found by the stride, as a pixbuf may pad them beyond 4 * w bytes.
            guchar* p = px + (size_t)y * stride + 4 * x;
            p[0] = un((v >> 16) & 0xFF);
            p[1] = un((v >> 8) & 0xFF);
            p[2] = un(v & 0xFF);
            p[3] = (guchar)a;
        }
    }
    return pb;
}

namespace {

using qwgtk::pixbufFromIcon;

// Without an icon from the core: the class icon, else a miniature of the window.
GdkPixbuf* fallbackPixbuf(HWND hwnd) {
    if (GdkPixbuf* pb = pixbufFromIcon((HICON)GetClassLongPtrA(hwnd, GCLP_HICON))) return pb;
    POINT o;
    SIZE s;
    cairo_surface_t* surf = qw_window_surface(hwnd, &o, &s);
    if (!surf) return nullptr;
    int w = cairo_image_surface_get_width(surf), h = cairo_image_surface_get_height(surf);
    if (w <= 0 || h <= 0) return nullptr;
    cairo_surface_flush(surf);
    GdkPixbuf* full = gdk_pixbuf_get_from_surface(surf, 0, 0, w, h);
    if (!full) return nullptr;
    // Always 32 by 32, so a window that is not square is squeezed. The result may be null, and
    // setIcon then uses a named icon.
    GdkPixbuf* small = gdk_pixbuf_scale_simple(full, 32, 32, GDK_INTERP_BILINEAR);
    g_object_unref(full);
    return small;
}

void setIcon(Tray& t) {
    GdkPixbuf* pb = pixbufFromIcon(qw_tray_icon(t.hwnd, t.id));
    if (!pb) pb = fallbackPixbuf(t.hwnd);
    if (pb) {
        gtk_status_icon_set_from_pixbuf(t.icon, pb);
        // The status icon keeps its own reference, so ours is dropped.
        g_object_unref(pb);
    } else {
        gtk_status_icon_set_from_icon_name(t.icon, "application-x-executable");
    }
}

gboolean onTrayButton(GtkStatusIcon*, GdkEventButton* e, gpointer p) {
    auto* t = static_cast<Tray*>(p);
    int b = e->button == 1 ? 0 : e->button == 3 ? 1 : -1;
    if (b < 0) return FALSE;
    UINT msg = 0;
    if (e->type == GDK_BUTTON_PRESS) {
        // Windows reports the second press of a double click as ...DBLCLK instead of ...DOWN.
        gint dblTime = 400;
        g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &dblTime, nullptr);
        // With a limit of 400, presses at 1000 and 1300 make a double click. That clears
        // lastPress, so a third at 1500 is a plain press again. The unsigned difference stays
        // right when the event time wraps around.
        bool dbl = t->lastPress[b] && e->time - t->lastPress[b] <= (guint32)dblTime;
        t->lastPress[b] = dbl ? 0 : e->time;
        msg = b == 0 ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN);
    } else if (e->type == GDK_BUTTON_RELEASE) {
        msg = b == 0 ? WM_LBUTTONUP : WM_RBUTTONUP;
    } else {
        return TRUE;  // GDK's own double-press events: already reported above
    }
    qw_input_tray(msg);
    qwgtk::inputArrived();
    return TRUE;
}

Tray* findTray(HWND hwnd, UINT id) {
    for (auto& t : g_trays)
        if (t->hwnd == hwnd && t->id == id) return t.get();
    return nullptr;
}

}  // namespace

namespace qwgtk {

// Any action but deletion ends in the same steps, creating the icon if it is new and then
// refreshing tip and picture. Deleting an unknown icon does nothing.
void trayChanged(QwTrayAction action, HWND hwnd, UINT id, const char* gbkTip) {
    Tray* t = findTray(hwnd, id);
    if (action == QW_TRAY_DELETED) {
        if (!t) return;
        gtk_status_icon_set_visible(t->icon, FALSE);
        // The handlers hold t, so they must go before the erase below frees it; t is invalid from
        // there on.
        g_signal_handlers_disconnect_by_data(t->icon, t);
        g_object_unref(t->icon);
        g_trays.erase(std::find_if(g_trays.begin(), g_trays.end(), [t](const auto& p) { return p.get() == t; }));
        return;
    }
    if (!t) {
        g_trays.push_back(std::make_unique<Tray>(Tray{hwnd, id, gtk_status_icon_new(), {0, 0}}));
        t = g_trays.back().get();
        g_signal_connect(t->icon, "button-press-event", G_CALLBACK(onTrayButton), t);
        g_signal_connect(t->icon, "button-release-event", G_CALLBACK(onTrayButton), t);
    }
    gtk_status_icon_set_tooltip_text(t->icon, utf8(gbkTip ? gbkTip : "").c_str());
    setIcon(*t);
    // Shown last, when tip and picture are in place.
    gtk_status_icon_set_visible(t->icon, TRUE);
}

}  // namespace qwgtk

// Reads back the picture the status icon holds as ARGB words with straight alpha: bytes FF 80 00
// C0 become 0xC0FF8000. Returns false with the outputs untouched if there is no such icon, it
// shows a named icon, or its pixels are not four 8-bit channels.
bool qw_gtk_tray_pixels(HWND hwnd, UINT id, int* width, int* height, std::vector<uint32_t>* argb) {
    Tray* t = findTray(hwnd, id);
    if (!t || gtk_status_icon_get_storage_type(t->icon) != GTK_IMAGE_PIXBUF) return false;
    GdkPixbuf* pb = gtk_status_icon_get_pixbuf(t->icon);
    if (!pb || gdk_pixbuf_get_n_channels(pb) != 4 || gdk_pixbuf_get_bits_per_sample(pb) != 8) return false;
    int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar* px = gdk_pixbuf_read_pixels(pb);
    argb->assign((size_t)w * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const guchar* p = px + (size_t)y * stride + 4 * x;
            (*argb)[(size_t)y * w + x] = (uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
        }
    *width = w;
    *height = h;
    return true;
}

G_GNUC_END_IGNORE_DEPRECATIONS
