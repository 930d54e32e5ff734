// The skin window: class, creation, procedure, region and zoom, the control list and the
// default mouse handling.
#include "qm_skin.h"

#include "qm_context.h"

#include <algorithm>
#include <cstring>

namespace {

// Creates the skin's popup window, shapes it with a polygon, keeps the hit map's cells in step
// with the zoom and turns mouse messages into calls on controls. SkinWindowProc offers each
// message to g_host first and answers a few itself when the host declines; handleInput() finds the
// control under the cursor through the hit map and notifies it. The controls list owns the
// controls, while hovered, clock and the hit map hold plain pointers to them, so whatever takes a
// control off the list must clear these too.
QM_SkinPageHost* g_host = nullptr;

bool validSide(int32_t v) { return v >= 1 && v <= QM_SKIN_MAX_SIDE; }

// Mouse notifications go by control type: only buttons and list boxes take them. List
// boxes get frame pixels, whatever the zoom.
void notifyOver(QM_UiControl* control, int32_t x, int32_t y, const HitMap& map) {
    if (control->controlType == QM_CONTROL_BUTTON) {
        if (auto* b = dynamic_cast<QM_UiControl_Button*>(control)) b->mouseOver();
    } else if (control->controlType == QM_CONTROL_LISTBOX) {
        // Window pixels divided by the cell size that resize() set: with cells 2 wide, x = 301
        // arrives as 150.
        if (auto* l = dynamic_cast<QM_UiControl_ListBox*>(control)) l->mouseOver(x / map.cellWidth, y / map.cellHeight);
    }
}

void notifyDown(QM_UiControl* control, int32_t x, int32_t y, const HitMap& map) {
    if (control->controlType == QM_CONTROL_BUTTON) {
        if (auto* b = dynamic_cast<QM_UiControl_Button*>(control)) b->mouseDown();
    } else if (control->controlType == QM_CONTROL_LISTBOX) {
        if (auto* l = dynamic_cast<QM_UiControl_ListBox*>(control)) l->mouseDown(x / map.cellWidth, y / map.cellHeight);
    }
}

void notifyUp(QM_UiControl* control) {
    if (control->controlType == QM_CONTROL_BUTTON)
        if (auto* b = dynamic_cast<QM_UiControl_Button*>(control)) b->mouseUp();
}

}  // namespace

// The host is not owned: it must outlive its use here or be replaced by null, which SkinWindowProc
// checks for.
void SetSkinPageHost(QM_SkinPageHost* host) { g_host = host; }
QM_SkinPageHost* SkinPageHost() { return g_host; }

SkinWindow::SkinWindow() {
    // Constructed first, so destroyed after us: the controls release images and cells.
    ImageTable();
    TheHitMap();
}

SkinWindow::~SkinWindow() { clear(); }

SkinWindow& TheSkinWindow() {
    static SkinWindow window;
    return window;
}

void SkinWindow::clear() {
    HitMap& map = TheHitMap();
    for (auto& c : controls) map.forget(c.get());
    controls.clear();
    ++version_;
    regionPoints.clear();
    // Set directly and not through hover(), which would call mouseLeave() on a control already
    // destroyed.
    hovered = nullptr;
    clock = nullptr;
}

bool SkinWindow::createWindow() {
    QM_AppContext& app = AppContext();
    SystemSettings& s = app.settings;
    // A damaged settings record must not give a window of no size or of any size.
    if (!validSide(s.windowWidth) || !validSide(s.windowHeight)) {
        // One bad side resets both, so width and height stay a pair that belongs together.
        s.windowWidth = SystemSettings{}.windowWidth;
        s.windowHeight = SystemSettings{}.windowHeight;
    }
    if (s.zoom != 2) s.zoom = 1;

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = SkinWindowProc;
    wc.hInstance = app.instance;
    wc.lpszClassName = QM_SKIN_CLASS;
    RegisterClassExA(&wc);  // fails harmlessly when the class is there already
    // SkinWindowProc already runs during this call, before mainWindow is set. The window starts at
    // the unzoomed size and without WS_VISIBLE. A bare popup has no frame, so window and client
    // coordinates share one origin, which dragging relies on.
    HWND window = CreateWindowExA(0, QM_SKIN_CLASS, QM_SKIN_TITLE, WS_POPUP, s.windowX, s.windowY, s.windowWidth,
                                  s.windowHeight, GetDesktopWindow(), nullptr, app.instance, nullptr);
    if (!window) return false;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    app.mainWindow = window;
    if (!loadSkin()) return false;
    // Comes last, since resize() works from mainWindow and from the region points and grid as they
    // stand after loading.
    resize(s.zoom * s.windowWidth, s.zoom * s.windowHeight);
    return true;
}

void SkinWindow::applyRegion(int32_t scaleX, int32_t scaleY) {
    HWND window = AppContext().mainWindow;
    // Fewer than three points enclose nothing: the window then stays rectangular.
    if (!window || regionPoints.size() < 3) return;
    // Scaling a copy keeps regionPoints at zoom 1, so a second resize does not multiply them
    // again.
    std::vector<POINT> scaled(regionPoints);
    for (POINT& p : scaled) {
        // The product is taken in 64 bits and then clamped: 2,000,000,000 times 2 becomes
        // INT32_MAX instead of overflowing.
        p.x = (LONG)std::clamp<int64_t>((int64_t)p.x * scaleX, INT32_MIN, INT32_MAX);
        p.y = (LONG)std::clamp<int64_t>((int64_t)p.y * scaleY, INT32_MIN, INT32_MAX);
    }
    HRGN region = CreatePolygonRgn(scaled.data(), (int)scaled.size(), WINDING);
    // After a successful call the system owns the region and it must not be deleted; only a
    // refused one is still ours.
    if (region && !SetWindowRgn(window, region, TRUE)) DeleteObject(region);
}

void SkinWindow::resize(int32_t width, int32_t height) {
    QM_AppContext& app = AppContext();
    if (app.mainWindow) SetWindowPos(app.mainWindow, HWND_TOPMOST, 0, 0, width, height, SWP_NOMOVE);
    const SystemSettings& s = app.settings;
    // Whole zoom steps, at least 1: a width of 600 over a saved width of 300 gives 2, while 599
    // gives 1.
    int32_t scaleX = s.windowWidth > 0 ? std::max(width / s.windowWidth, 1) : 1;
    int32_t scaleY = s.windowHeight > 0 ? std::max(height / s.windowHeight, 1) : 1;
    applyRegion(scaleX, scaleY);
    HitMap& map = TheHitMap();
    if (map.hasGrid()) map.setCellSize(width / map.gridW, height / map.gridH);
    else map.setCellSize(1, 1);
}

QM_UiControl* SkinWindow::findControl(const char* name) const {
    if (!name) return nullptr;
    for (const auto& c : controls)
        if (std::strcmp(c->name, name) == 0) return c.get();
    return nullptr;
}

void SkinWindow::removeControl(const char* name) {
    if (!name) return;
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        QM_UiControl* c = it->get();
        if (std::strcmp(c->name, name) != 0) continue;
        c->erase(&TheCompositor(), &TheHitMap());
        TheHitMap().forget(c);  // whatever its erase left behind must not point at it
        if (hovered == c) hovered = nullptr;
        if (clock == c) clock = nullptr;
        controls.erase(it);
        ++version_;
        // The erase made the iterator invalid, so the search ends here; a second control of the
        // same name stays.
        return;
    }
}

// Unlike removeControl(), this changes every control that has the name.
void SkinWindow::bindControl(const char* name, uint32_t nodeId, int32_t eventId) {
    if (!name) return;
    for (auto& c : controls)
        if (std::strcmp(c->name, name) == 0) {
            c->eventNodeId = nodeId;
            c->eventId = eventId;
        }
}

void SkinWindow::drawAll(Compositor* compositor) {
    // A draw that fails can leave needsDraw set, as QM_StateBar does, and is then tried again on
    // the next call.
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]->needsDraw) controls[i]->draw(compositor, &TheHitMap());
}

QM_UiControl* SkinWindow::controlAt(int32_t x, int32_t y) const { return TheHitMap().at(x, y); }

void SkinWindow::hover(QM_UiControl* control) {
    if (control == hovered) return;
    QM_UiControl* old = hovered;
    // Stored before mouseLeave() runs, so a call back into hover() would see the new state.
    hovered = control;
    if (old) old->mouseLeave(&TheCompositor());
}

bool SkinWindow::handleInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        if (wParam == QM_CLOCK_TIMER && clock) clock->tick(&TheCompositor());
        return true;
    }
    if (message > WM_TIMER && message < WM_MOUSEMOVE) return false;
    const int32_t x = LOWORD(lParam), y = HIWORD(lParam);
    const HitMap& map = TheHitMap();
    switch (message) {
        case WM_MOUSEMOVE: {
            QM_UiControl* control = controlAt(x, y);
            if (control) {
                // The new control hears of the mouse before the old one is left.
                notifyOver(control, x, y, map);
                // Its node may have removed controls, this one included: the hit map knows
                // what is still there, so no deleted control becomes the hovered one.
                control = controlAt(x, y);
            } else if (wParam == MK_LBUTTON) {
                // Dragging: the press point stays under the cursor.
                POINT cursor;
                // Screen position minus press point: pressed at (10, 5), a cursor at (210, 105)
                // puts the window at (200, 100).
                GetCursorPos(&cursor);
                SetWindowPos(window, nullptr, cursor.x - pressX, cursor.y - pressY, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER);
                return true;
            }
            hover(control);
            return true;
        }
        case WM_LBUTTONDOWN: {
            pressX = x;
            pressY = y;
            QM_UiControl* control = controlAt(x, y);
            hover(control);
            if (control) notifyDown(control, x, y, map);  // may delete it: not touched after
            // With the capture, moves and the release still arrive when the cursor is outside the
            // window; the button-up branch gives it back.
            SetCapture(window);
            return true;
        }
        case WM_LBUTTONUP: {
            // The release goes to the control under the cursor now, which need not be the one
            // pressed.
            QM_UiControl* control = controlAt(x, y);
            hover(control);
            if (control) notifyUp(control);
            ReleaseCapture();
            return true;
        }
        default:
            return false;
    }
}

LRESULT CALLBACK SkinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_host && g_host->handleMessage(window, message, wParam, lParam)) return 0;
    switch (message) {
        case WM_CREATE:
        case WM_COMMAND:
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            [[fallthrough]];
        case WM_QUERYENDSESSION:
        case WM_QUIT:
            AppContext().quitRequested = 1;
            return 0;
        case WM_MOVE:
            AppContext().settings.windowX = LOWORD(lParam);
            AppContext().settings.windowY = HIWORD(lParam);
            return 0;
        case WM_PAINT:
            TheCompositor().invalidateWindow();
            if (g_host) g_host->paint();
            // BeginPaint is not used, so the area must be validated here, or Windows would keep
            // sending WM_PAINT.
            ValidateRect(window, nullptr);
            ValidateRgn(window, nullptr);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
