// The skin window: the game's one borderless, always-on-top popup, shaped by a polygon and
// dressed by the skin folder's Index.fbl; the list of controls on screen and the default
// mouse handling (hover, press, release, dragging the window, the clock's timer).
#pragma once

#include <windows.h>

#include "qm_controls.h"
#include "qm_event.h"
#include "qm_hitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

struct FblReader;

inline constexpr char QM_SKIN_CLASS[] = "QUILMAR";
inline constexpr char QM_SKIN_TITLE[] = "QUILMAR SOFT";
inline constexpr char QM_SKIN_INDEX[] = "Index.fbl";
constexpr int QM_SKIN_MAX_COMMANDS = 5000;
constexpr UINT_PTR QM_CLOCK_TIMER = 0;
constexpr UINT QM_CLOCK_PERIOD = 500;

// What the window procedure asks of the current page; the page kernel fills it in. With
// none set, every message is handled as if the page had declined it and paint draws nothing.
class QM_SkinPageHost {
public:
    // True when the message was consumed.
    virtual bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void paint() = 0;
    virtual ~QM_SkinPageHost() = default;
};
void SetSkinPageHost(QM_SkinPageHost* host);  // not owned; null to unset
QM_SkinPageHost* SkinPageHost();

class SkinWindow {
public:
    SkinWindow();
    ~SkinWindow();
    SkinWindow(const SkinWindow&) = delete;
    SkinWindow& operator=(const SkinWindow&) = delete;

    // Registers the class, creates the window (handle into the AppContext), loads the skin
    // and applies the settings' zoom. False when the window or the skin cannot be had.
    bool createWindow();
    // Reads Index.fbl from the AppContext's skin folder; a missing file is reported,
    // requests the end of the game and gives false. Faulty commands are reported one box
    // each and skipped.
    bool loadSkin();
    // Topmost at that size, position kept; region and hit testing scaled to match.
    void resize(int32_t width, int32_t height);

    QM_UiControl* findControl(const char* name) const;
    // findControl for a caller that asks every pass: the answer is kept until the list changes.
    struct KeptControl {
        uint32_t version = 0;
        QM_UiControl* control = nullptr;
    };
    QM_UiControl* findControl(const char* name, KeptControl& kept) const {
        if (kept.version != version_) kept = KeptControl{version_, findControl(name)};
        return kept.control;
    }
    // Erases, forgets and deletes the first control of that name.
    void removeControl(const char* name);
    void bindControl(const char* name, uint32_t nodeId, int32_t eventId);
    void drawAll(Compositor* compositor);
    QM_UiControl* controlAt(int32_t x, int32_t y) const;
    // The default input handling; true when the message was consumed.
    bool handleInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Appends a control (owned from now on) and returns it.
    template <class T>
    T* add(std::unique_ptr<T> control) {
        T* raw = control.get();
        controls.push_back(std::move(control));
        ++version_;
        return raw;
    }
    // Deletes every control (clearing the hit map of them) and the region points.
    void clear();

    std::vector<std::unique_ptr<QM_UiControl>> controls;
    std::vector<POINT> regionPoints;
    int32_t pressX = 0;
    int32_t pressY = 0;
    QM_UiControl* hovered = nullptr;
    QM_UiControl_DigitalClock* clock = nullptr;

private:
    void runCommand(FblReader& reader, const char* command);
    void applyRegion(int32_t scaleX, int32_t scaleY);
    void hover(QM_UiControl* control);

    uint32_t version_ = 1;  // changes with every control added or removed
};

SkinWindow& TheSkinWindow();

LRESULT CALLBACK SkinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
