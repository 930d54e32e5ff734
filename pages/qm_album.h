// The album of titles, items and actors: one collection row per screen.
#pragma once

#include <cstdint>

#include "qm_event.h"
#include "qm_kernel.h"

class QM_KernelAlbum;

inline constexpr char QM_ALBUM_LAST[] = "Button_SwitchToLast";
inline constexpr char QM_ALBUM_NEXT[] = "Button_SwitchToNext";
inline constexpr char QM_ALBUM_EQUIP[] = "AlbumPage_BUTTON_Equip";
constexpr int32_t QM_ALBUM_EVENT_LAST = 0;
constexpr int32_t QM_ALBUM_EVENT_NEXT = 1;
constexpr int32_t QM_ALBUM_EVENT_EQUIP = 2;
// Arrows vanish once the mouse has rested this long.
constexpr uint32_t QM_ALBUM_ARROW_REST_MS = 1000;

class QM_AlbumPageEventNode : public QM_EventNode {
public:
    explicit QM_AlbumPageEventNode(QM_KernelAlbum* page) : page_(page) {}
    int32_t handleEvent(int32_t eventId, const char* controlName, QM_EventValue value) override;
    // The node outlives the page in the node list.
    void detach() { page_ = nullptr; }

private:
    QM_KernelAlbum* page_;
};

class QM_KernelAlbum : public QM_Kernel {
public:
    QM_KernelAlbum();
    ~QM_KernelAlbum() override;
    bool enter() override;
    bool leave() override;
    bool step() override;
    bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void showArrows();
    void showCounter();
    void showRow();
    void previousRow();
    void nextRow();
    // Wears the title of the row shown.
    void wearTitle();

    QM_AlbumPageEventNode* node = nullptr;
    int32_t currentRow = 0;
    uint32_t lastMouseMove = 0;
    uint32_t nameTextId = 0;
    uint32_t descriptionTextId = 0;
    uint32_t counterTextId = 0;
    uint8_t arrowsHidden = 1;

private:
    void hideArrows();
    void removeTexts();
};
