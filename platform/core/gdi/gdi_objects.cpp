// Handle table, stock objects, selection and deletion of GDI objects, brushes and pens.
#include "gdi_internal.h"
#include "qw_driver.h"

#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace qwgdi {

std::recursive_mutex& lock() {
    static std::recursive_mutex m;
    return m;
}

namespace {
std::unordered_map<uintptr_t, Object*>& table() {
    static auto* t = new std::unordered_map<uintptr_t, Object*>();
    return *t;
}
// Handles are never reused, so a stale handle stays invalid. They start above the
// system-colour brush values (1..31) FillRect accepts.
uintptr_t g_nextHandle = 0x1000;
}  // namespace

uintptr_t registerObject(Object* obj) {
    g_nextHandle += 4;
    obj->handle = g_nextHandle;
    table()[obj->handle] = obj;
    return obj->handle;
}

Object* lookup(const void* handle) {
    auto it = table().find(reinterpret_cast<uintptr_t>(handle));
    if (it == table().end() || it->second->deletePending) return nullptr;
    return it->second;
}

void destroyObject(Object* obj) {
    table().erase(obj->handle);
    delete obj;
}

void retain(Object* obj) {
    if (obj) obj->selectCount++;
}

void release(Object* obj) {
    if (!obj) return;
    obj->selectCount--;
    if (obj->selectCount <= 0 && obj->deletePending) destroyObject(obj);
}

void retainState(DCState& st) {
    retain(st.bitmap);
    retain(st.brush);
    retain(st.pen);
    retain(st.font);
}

void releaseState(DCState& st) {
    release(st.bitmap);
    release(st.brush);
    release(st.pen);
    release(st.font);
    if (st.clip) cairo_region_destroy(st.clip);
    st.clip = nullptr;
}

namespace {
// Surfaces of deleted bitmaps, kept for the next bitmap of the same size: a program that
// makes and deletes a frame-sized bitmap for every frame then reuses one block of memory
// instead of having a fresh one allocated and cleared each time.
const size_t kSpareSurfaces = 4;
const size_t kSpareBytes = 16u << 20;  // at most this much memory kept for reuse
std::vector<cairo_surface_t*>& spares() {
    static auto* v = new std::vector<cairo_surface_t*>();
    return *v;
}

cairo_surface_t* takeSpare(int w, int h) {
    auto& v = spares();
    for (size_t i = 0; i < v.size(); i++) {
        cairo_surface_t* s = v[i];
        if (cairo_image_surface_get_width(s) == w && cairo_image_surface_get_height(s) == h) {
            v.erase(v.begin() + static_cast<long>(i));
            return s;
        }
    }
    return nullptr;
}

void giveBack(cairo_surface_t* s) {
    // Only surfaces nobody else holds and whose memory cairo owns.
    if (cairo_surface_get_reference_count(s) != 1 || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(s) != CAIRO_FORMAT_RGB24) {
        cairo_surface_destroy(s);
        return;
    }
    auto bytes = [](cairo_surface_t* x) {
        return static_cast<size_t>(cairo_image_surface_get_stride(x)) * cairo_image_surface_get_height(x);
    };
    if (bytes(s) > kSpareBytes / 2) {
        cairo_surface_destroy(s);
        return;
    }
    auto& v = spares();
    v.push_back(s);
    size_t total = 0;
    for (cairo_surface_t* x : v) total += bytes(x);
    // The oldest go first.
    while (v.size() > kSpareSurfaces || total > kSpareBytes) {
        total -= bytes(v.front());
        cairo_surface_destroy(v.front());
        v.erase(v.begin());
    }
}
}  // namespace

Bitmap::~Bitmap() {
    if (surface) {
        if (sharesSurface) cairo_surface_destroy(surface);
        else giveBack(surface);
    }
    if (ownsBits) std::free(bits);
}

Region::~Region() {
    if (rgn) cairo_region_destroy(rgn);
}

DC::~DC() {
    if (paintClip) cairo_region_destroy(paintClip);
}

Bitmap* newBitmap(int w, int h, bool mono, bool clear) {
    auto* b = new Bitmap();
    b->width = w;
    b->height = h;
    b->mono = mono;
    int sw = w > 0 ? w : 1, sh = h > 0 ? h : 1;
    if (cairo_surface_t* spare = takeSpare(sw, sh)) {
        b->surface = spare;
        cairo_surface_flush(spare);
        if (clear)
            std::memset(cairo_image_surface_get_data(spare), 0,
                        static_cast<size_t>(cairo_image_surface_get_stride(spare)) * sh);
        // Whatever cairo derived from the old pixels is stale.
        cairo_surface_mark_dirty(spare);
    } else {
        // Fresh image surfaces are zeroed: black, as a new Windows bitmap.
        b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sw, sh);
    }
    if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
        delete b;
        return nullptr;
    }
    registerObject(b);
    return b;
}

Bitmap* defaultBitmap() {
    static Bitmap* b = [] {
        Bitmap* x = newBitmap(1, 1, true);
        x->stock = true;
        return x;
    }();
    return b;
}

Brush* stockBrush(int index) {
    static Brush* brushes[6] = {};
    if (index < 0 || index > 5) return nullptr;
    if (!brushes[index]) {
        static const COLORREF colours[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        auto* b = new Brush();
        b->stock = true;
        if (index == NULL_BRUSH)
            b->null = true;
        else
            b->colour = colours[index];
        registerObject(b);
        brushes[index] = b;
    }
    return brushes[index];
}

Pen* stockPen(int index) {
    static Pen* pens[3] = {};
    if (index < WHITE_PEN || index > NULL_PEN) return nullptr;
    int i = index - WHITE_PEN;
    if (!pens[i]) {
        auto* p = new Pen();
        p->stock = true;
        p->colour = index == WHITE_PEN ? 0xFFFFFF : 0x000000;
        p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
        registerObject(p);
        pens[i] = p;
    }
    return pens[i];
}

Font* stockFont(int index) {
    static Font* fonts[8] = {};
    if (index < OEM_FIXED_FONT || index > DEFAULT_GUI_FONT || index == 15) return nullptr;
    int i = index - OEM_FIXED_FONT;
    if (!fonts[i]) {
        auto* f = new Font();
        f->stock = true;
        // Dialog-sized defaults; every face maps to the installed CJK font.
        bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
        f->lf.lfHeight = index == DEFAULT_GUI_FONT || index == ANSI_VAR_FONT ? -12 : 16;
        f->lf.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        f->lf.lfCharSet = GB2312_CHARSET;
        f->lf.lfPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
        std::strcpy(f->lf.lfFaceName, fixed ? "Fixedsys" : (index == SYSTEM_FONT ? "System" : "MS Shell Dlg"));
        registerObject(f);
        fonts[i] = f;
    }
    return fonts[i];
}

int regionType(const cairo_region_t* r) {
    if (!r || cairo_region_is_empty(r)) return NULLREGION;
    return cairo_region_num_rectangles(r) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::string gbkToUtf8(const char* s, size_t len) {
    std::string out;
    if (!s || len == 0) return out;
    static iconv_t cd = [] {
        iconv_t c = iconv_open("UTF-8", "CP936");
        if (c == (iconv_t)-1) c = iconv_open("UTF-8", "GBK");
        return c;
    }();
    out.reserve(len * 3 / 2 + 4);
    size_t i = 0;
    while (i < len) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            i++;
            continue;
        }
        if (c == 0x80) {  // the euro sign of code page 936
            out += "\xE2\x82\xAC";
            i++;
            continue;
        }
        if (i + 1 >= len) break;  // a lead byte cut off at the end: nothing to show
        char in[2] = {s[i], s[i + 1]};
        char buf[8];
        char* ip = in;
        size_t il = 2;
        char* op = buf;
        size_t ol = sizeof buf;
        if (cd != (iconv_t)-1 && iconv(cd, &ip, &il, &op, &ol) != (size_t)-1 && il == 0) {
            out.append(buf, op - buf);
            i += 2;
        } else {
            if (cd != (iconv_t)-1) iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out.push_back('?');
            i++;
        }
    }
    return out;
}

void desktopSize(int* w, int* h) {
    RECT r{0, 0, 1024, 768};
    const QwDriver* d = qw_driver();
    if (d && d->desktopRect) d->desktopRect(&r);
    *w = r.right - r.left;
    *h = r.bottom - r.top;
}

}  // namespace qwgdi

using namespace qwgdi;

namespace {

// Swaps the object of one kind in a DC state; returns the previous one.
template <class T>
T* swapSelected(T*& slot, T* obj) {
    T* old = slot;
    retain(obj);
    slot = obj;
    // The old object may be destroyed by the release; its handle value is still what
    // the caller gets back (Windows gives back the handle, even if now invalid).
    return old;
}

}  // namespace

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    Object* o = lookup(h);
    if (!dc || !o) return nullptr;
    uintptr_t oldHandle = 0;
    Object* old = nullptr;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        if (dc->type != DCType::Memory) return nullptr;
        if (b->selectedInto && b->selectedInto != dc && !b->stock) return nullptr;
        // A bitmap must match the DC's format; ours all do (mono and colour both fit).
        Bitmap* prev = swapSelected(dc->st.bitmap, b);
        if (prev && prev != b && prev->selectedInto == dc) prev->selectedInto = nullptr;
        if (!b->stock) b->selectedInto = dc;
        old = prev;
        break;
    }
    case Kind::Brush:
        old = swapSelected(dc->st.brush, static_cast<Brush*>(o));
        break;
    case Kind::Pen:
        old = swapSelected(dc->st.pen, static_cast<Pen*>(o));
        break;
    case Kind::Font:
        old = swapSelected(dc->st.font, static_cast<Font*>(o));
        break;
    case Kind::Region:
        return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    case Kind::DC:
        return nullptr;
    }
    if (old) {
        oldHandle = old->handle;
        release(old);
    }
    return reinterpret_cast<HGDIOBJ>(oldHandle);
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    QW_GDI_LOCK;
    Object* o = lookup(ho);
    if (!o || o->kind == Kind::DC) return FALSE;
    if (o->stock) return TRUE;  // deleting a stock object is harmless and does nothing
    if (o->selectCount > 0) {
        // A selected bitmap cannot be deleted; pens, brushes and fonts go once deselected.
        if (o->kind == Kind::Bitmap) return FALSE;
        o->deletePending = true;
        return TRUE;
    }
    destroyObject(o);
    return TRUE;
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
    QW_GDI_LOCK;
    Object* o = lookup(h);
    if (!o) return 0;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmPlanes = 1;
        if (b->dib) {
            bm.bmBitsPixel = static_cast<WORD>(b->dibBpp);
            bm.bmWidthBytes = b->dibStride;
            bm.bmBits = b->bits;
        } else {
            bm.bmBitsPixel = b->mono ? 1 : 32;
            bm.bmWidthBytes = b->mono ? ((b->width + 15) / 16) * 2 : b->width * 4;
        }
        if (!pv) return b->dib ? (int)sizeof(DIBSECTION) : (int)sizeof(BITMAP);
        if (b->dib && c >= (int)sizeof(DIBSECTION)) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b->dibHeader;
            std::memcpy(pv, &ds, sizeof ds);
            return sizeof ds;
        }
        if (c < (int)sizeof(BITMAP)) return 0;
        std::memcpy(pv, &bm, sizeof bm);
        return sizeof bm;
    }
    case Kind::Brush: {
        auto* b = static_cast<Brush*>(o);
        if (!pv) return sizeof(LOGBRUSH);
        if (c < (int)sizeof(LOGBRUSH)) return 0;
        LOGBRUSH lb{};
        lb.lbStyle = b->null ? BS_NULL : BS_SOLID;
        lb.lbColor = b->null ? 0 : b->colour;
        std::memcpy(pv, &lb, sizeof lb);
        return sizeof lb;
    }
    case Kind::Pen: {
        auto* p = static_cast<Pen*>(o);
        if (!pv) return sizeof(LOGPEN);
        if (c < (int)sizeof(LOGPEN)) return 0;
        LOGPEN lp{};
        lp.lopnStyle = static_cast<UINT>(p->style);
        lp.lopnWidth.x = p->width;
        lp.lopnColor = p->colour;
        std::memcpy(pv, &lp, sizeof lp);
        return sizeof lp;
    }
    case Kind::Font: {
        auto* f = static_cast<Font*>(o);
        if (!pv) return sizeof(LOGFONTA);
        int n = c < (int)sizeof(LOGFONTA) ? c : (int)sizeof(LOGFONTA);
        if (n <= 0) return 0;
        std::memcpy(pv, &f->lf, n);
        return n;
    }
    case Kind::Region:
    case Kind::DC:
        return 0;
    }
    return 0;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
    QW_GDI_LOCK;
    Object* o = lookup(h);
    if (!o) return 0;
    switch (o->kind) {
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Font: return OBJ_FONT;
    case Kind::Region: return OBJ_REGION;
    case Kind::DC: return static_cast<DC*>(o)->type == DCType::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

HGDIOBJ WINAPI GetStockObject(int i) {
    QW_GDI_LOCK;
    Object* o = nullptr;
    if (i >= WHITE_BRUSH && i <= NULL_BRUSH)
        o = stockBrush(i);
    else if (i >= WHITE_PEN && i <= NULL_PEN)
        o = stockPen(i);
    else
        o = stockFont(i);
    return o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return nullptr;
    Object* o = nullptr;
    switch (type) {
    case OBJ_BITMAP: o = dc->type == DCType::Memory ? static_cast<Object*>(dc->st.bitmap) : nullptr; break;
    case OBJ_BRUSH: o = dc->st.brush; break;
    case OBJ_PEN: o = dc->st.pen; break;
    case OBJ_FONT: o = dc->st.font; break;
    default: break;
    }
    return o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    QW_GDI_LOCK;
    auto* b = new Brush();
    b->colour = color & 0xFFFFFF;
    return reinterpret_cast<HBRUSH>(registerObject(b));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush) return nullptr;
    if (plbrush->lbStyle == BS_NULL) {
        QW_GDI_LOCK;
        auto* b = new Brush();
        b->null = true;
        return reinterpret_cast<HBRUSH>(registerObject(b));
    }
    if (plbrush->lbStyle != BS_SOLID) return nullptr;  // hatched and pattern brushes are not offered
    return CreateSolidBrush(plbrush->lbColor);
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle != PS_SOLID && iStyle != PS_NULL) return nullptr;
    QW_GDI_LOCK;
    auto* p = new Pen();
    p->style = iStyle;
    p->width = cWidth < 1 ? 1 : cWidth;  // width 0 means one pixel
    p->colour = color & 0xFFFFFF;
    return reinterpret_cast<HPEN>(registerObject(p));
}

BOOL WINAPI GdiFlush(void) {
    // Every call completes before it returns; there is no batch to flush.
    return TRUE;
}

// LeakSanitizer: fontconfig keeps its font cache for the life of the process by design
// (Pango's font map holds on to it), so what it holds at exit is no leak of ours. One
// hook for the whole process; other libraries' lines belong here too.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
