/*
 * Supplies the behaviour a page inherits by default, plus the shared functions for pumping
 * messages and wiping between screens. Painting presents the compositor's frame at the zoom held
 * in AppContext, and input goes to the skin window. The message pumps all go through
 * DispatchOneMessage. A wipe takes its switch, zoom and rectangle from the settings and context,
 * and its armed flag from a variable private to this file.
 */
#include "qm_kernel.h"

#include <cstdlib>
#include <cstring>

#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_skin.h"

namespace {
bool g_transitionsArmed = false;

bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
}  // namespace

// Measures whole characters first, then copies. With size 20 the limit is 19: after 18 single
// bytes a two-byte character would reach 20, so the copy ends at 18.
void CopyBounded(char* dst, size_t size, const char* src) {
    if (!dst || size == 0 || !src) return;
    size_t limit = size - 1;
    size_t i = 0;
    while (i < limit && src[i]) {
        size_t n = (isLeadByte((unsigned char)src[i]) && src[i + 1]) ? 2 : 1;
        if (i + n > limit) break;
        i += n;
    }
    // The length is fixed before dst is written, and memmove allows src to overlap dst.
    std::memmove(dst, src, i);
    dst[i] = '\0';
}

QM_Kernel::QM_Kernel(const char* pageName) {
    CopyBounded(name, sizeof name, pageName ? pageName : "");
    for (uint32_t& s : seeds) s = (uint32_t)std::rand();
}

QM_Kernel::~QM_Kernel() = default;

void QM_Kernel::paint() { TheCompositor().present(AppContext().settings.zoom); }

bool QM_Kernel::step() { return false; }

void QM_Kernel::present() { paint(); }

uint8_t QM_Kernel::flagByte() { return flag; }

bool QM_Kernel::hook4(uint32_t) { return true; }

bool QM_Kernel::hook5(uint32_t) { return true; }

bool QM_Kernel::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return TheSkinWindow().handleInput(window, message, wParam, lParam);
}

bool QM_Kernel::enter() { return true; }

bool QM_Kernel::leave() { return true; }

bool QM_Kernel::toggleZoom() {
    Compositor& c = TheCompositor();
    SystemSettings& s = AppContext().settings;
    if (s.zoom > 1) {
        TheSkinWindow().resize(c.width(), c.height());
        s.zoom = 1;
    } else {
        // A 480 by 272 frame gives a 960 by 544 window.
        TheSkinWindow().resize(2 * c.width(), 2 * c.height());
        s.zoom = 2;
    }
    return true;
}

void QM_Kernel::storeSeed(uint32_t tick, int r) {
    // rand never answers below 0; a negative value still lands inside the pool.
    unsigned index = (unsigned)r % QM_SEED_COUNT;
    seeds[index] = tick;
}

bool DispatchOneMessage() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

bool StepAndReport() {
    DispatchOneMessage();
    // Read after the dispatch, so a change made by a message handler counts in this same step.
    return TheCompositor().frameChanged;
}

void pumpMessagesFor10ms() {
    DWORD start = GetTickCount();
    for (;;) {
        DispatchOneMessage();
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFC to 6 gives
        // 10.
        if (GetTickCount() - start >= 10) return;
        Sleep(1);
    }
}

namespace {
void pumpForWipe(void*) { pumpMessagesFor10ms(); }
}  // namespace

bool pageTransition(int32_t x, int32_t y, int32_t width, int32_t height) {
    const SystemSettings& s = AppContext().settings;
    QM_WipeRequest r;
    r.transitionOn = s.transitionOn != 0;
    r.armed = g_transitionsArmed;
    r.zoom = s.zoom;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.pump = pumpForWipe;
    return QM_StripeWipe(TheCompositor(), r);
}

bool pageTransition() {
    const QM_AppContext& a = AppContext();
    return pageTransition(a.clientX, a.clientY, a.settings.clientWidth, a.settings.clientHeight);
}

bool TransitionsArmed() { return g_transitionsArmed; }

void SetTransitionsArmed(bool armed) { g_transitionsArmed = armed; }
