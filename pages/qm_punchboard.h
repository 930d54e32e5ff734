// The reel mini-game: three reels of sweets and a rocker that starts and stops them.
#pragma once

#include <cstdint>

#include "qm_event.h"
#include "qm_kernel.h"

class QM_PunchBoard;

inline constexpr char QM_PUNCH_ROCKER[] = "PunchBoard_Rocker";
inline constexpr const char* QM_PUNCH_REELS[3] = {"PunchBoard_Left", "PunchBoard_Middle", "PunchBoard_Right"};
constexpr int QM_PUNCH_ITEMS = 6;
extern const char* const kPunchBoardItems[QM_PUNCH_ITEMS];
// Reel frame intervals are drawn below this many milliseconds.
constexpr int QM_PUNCH_INTERVAL_RANGE = 60;

class QM_PunchBoardEventNode : public QM_EventNode {
public:
    explicit QM_PunchBoardEventNode(QM_PunchBoard* page) : page_(page) {}
    int32_t handleEvent(int32_t eventId, const char* controlName, QM_EventValue value) override;
    // The node outlives the page in the node list.
    void detach() { page_ = nullptr; }

private:
    QM_PunchBoard* page_;
};

class QM_PunchBoard : public QM_Kernel {
public:
    QM_PunchBoard();
    ~QM_PunchBoard() override;
    bool enter() override;
    bool leave() override;
    bool step() override;

    QM_PunchBoardEventNode* node = nullptr;
    uint8_t spinning = 0;

private:
    void setUpReel(const char* name, int32_t x, int32_t y);
};
