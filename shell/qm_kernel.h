// QM_Kernel: the base of every page. The main loop drives only the current page through
// these operations, and the window procedure offers it every message first.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr int QM_PAGE_NAME_SIZE = 20;
constexpr int QM_SEED_COUNT = 20;

class QM_Kernel {
public:
    QM_Kernel(const QM_Kernel&) = delete;
    QM_Kernel& operator=(const QM_Kernel&) = delete;

    // Draws the composed frame (with its texts) into the window.
    virtual void paint();
    // One main-loop iteration of the page's work; true when a frame should be presented.
    virtual bool step();
    virtual void present();
    virtual uint8_t flagByte();
    virtual bool hook4(uint32_t value);
    virtual bool hook5(uint32_t value);
    // True when the message was consumed; the base is the skin's default input handling.
    virtual bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool enter();
    virtual bool leave();
    // Switches the window between single and double size.
    virtual bool toggleZoom();
    virtual ~QM_Kernel();

    // Stores a tick count into seed word r mod 20 (r as drawn from rand, never negative).
    void storeSeed(uint32_t tick, int r);

    char name[QM_PAGE_NAME_SIZE] = {};
    uint8_t flag = 0;
    uint32_t seeds[QM_SEED_COUNT] = {};
    uint32_t seedIndex = 0;

protected:
    // Copies at most 19 bytes of `pageName`; fills the seed pool from rand.
    explicit QM_Kernel(const char* pageName);
};

// Takes at most one pending message off the thread's queue, translating and dispatching it;
// true when one was taken. Every overriding step ends with this.
bool DispatchOneMessage();
// The base step of a page that has work of its own: one message, then the frame-changed flag.
bool StepAndReport();

// Dispatches messages for 10 ms so the window stays responsive during a long effect.
void pumpMessagesFor10ms();
// The stripe wipe over the client rectangle (frame coordinates) when the settings'
// transition switch is on; false, drawing nothing, while transitions are not armed.
bool pageTransition(int32_t x, int32_t y, int32_t width, int32_t height);
// The same over the AppContext's client rectangle.
bool pageTransition();

// False while the root page's first step initialises the game, true from then on.
bool TransitionsArmed();
void SetTransitionsArmed(bool armed);

// What the scene page ("Cinema") offers: the book and the section it plays at its next
// entry. A null argument keeps the value held; each is cut to 49 bytes.
class QM_SceneBookHolder {
public:
    virtual void setSceneBook(const char* bookPath, const char* sectionLabel) = 0;

protected:
    ~QM_SceneBookHolder() = default;
};

// What the minimized page ("Minimize") offers: a scene request parked until the player
// restores the window. A later request replaces an earlier one.
class QM_SceneRequestParking {
public:
    virtual void parkSceneRequest(const char* bookPath, const char* sectionLabel) = 0;

protected:
    ~QM_SceneRequestParking() = default;
};

// Copies at most size - 1 bytes of src (null keeps dst) and terminates; a cut never splits
// a double-byte character.
void CopyBounded(char* dst, size_t size, const char* src);
