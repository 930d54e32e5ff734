// Minimized mode: the game lives in the tray and parks scene requests.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "qm_kernel.h"

// Pending kinds of the minimized page.
constexpr int32_t QM_PENDING_NONE = 0;
constexpr int32_t QM_PENDING_SCENE = 1;
constexpr int32_t QM_PENDING_MESSAGE = 2;
constexpr int QM_PARKED_TEXT_SIZE = 256;

// The tray entry: icon id, the message it calls back with, the two icons of the blinking.
constexpr UINT QM_TRAY_ICON_ID = 101;
constexpr UINT QM_TRAY_CALLBACK = WM_USER + 1;
constexpr int QM_TRAY_ICON_FIRST = 101;
constexpr DWORD QM_NOTICE_PERIOD_MS = 400;

inline constexpr char QM_TIP_ENTER[] = "雾铃\n双击还原窗口";
inline constexpr char QM_TIP_SCENE[] = "号外号外！有关于你的新事件！\n双击查看。";
inline constexpr char QM_TIP_MESSAGE[] = "你有新的消息,请注意查收！\n双击查收。";
// Where a double click on a waiting message leads: the day's plan.
inline constexpr char QM_MESSAGE_PAGE[] = "Active";

class QM_KernelMinimize : public QM_Kernel, public QM_SceneRequestParking {
public:
    QM_KernelMinimize();
    bool enter() override;
    bool leave() override;
    bool step() override;
    bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Pending kind 1 with the book and section (null keeps the value parked before).
    void parkSceneRequest(const char* bookPath, const char* sectionLabel) override;
    // A new day began while in the tray: the plan of the day is waiting to be made. A parked
    // scene keeps precedence.
    void raiseMessage();
    // The double click on the tray icon.
    void restore();
    // Blinks the icon with `tip`, at most once per notice period across the game.
    void notice(const char* tip);

    int32_t pendingKind = QM_PENDING_NONE;
    char parkedBook[QM_PARKED_TEXT_SIZE] = {};
    char parkedSection[QM_PARKED_TEXT_SIZE] = {};
    uint8_t iconToggle = 0;

private:
    void fillTray(NOTIFYICONDATAA& data, UINT flags, HICON icon, const char* tip) const;
};

// Tick count of the last notice; 0 before the first. Shared by the whole game.
DWORD& QM_LastNoticeTick();
