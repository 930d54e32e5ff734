// The controls of the game: everything the player can see or click apart from page
// drawings. They draw into the Compositor's layers, take HitMap cells, and report their
// events to the event node whose id they carry.
#pragma once

#include <windows.h>

#include "qm_compositor.h"
#include "qm_event.h"
#include "qm_hitmap.h"
#include "qm_image.h"

#include <cstdint>
#include <memory>
#include <vector>

// Control types.
constexpr int32_t QM_CONTROL_STATEBAR = 0;  // also the animation box
constexpr int32_t QM_CONTROL_GROUND = 1;
constexpr int32_t QM_CONTROL_BUTTON = 3;
constexpr int32_t QM_CONTROL_CLOCK = 4;
constexpr int32_t QM_CONTROL_LISTBOX = 5;

constexpr int QM_CONTROL_NAME_SIZE = 50;
// Positions beyond this (either sign) are pulled back to it, so that no sum of a position
// and an image size can overflow.
constexpr int32_t QM_CONTROL_MAX_POS = 32767;

// Button states; a button is disabled from construction until its first draw.
constexpr int32_t QM_BUTTON_NORMAL = 0;
constexpr int32_t QM_BUTTON_OVER = 1;
constexpr int32_t QM_BUTTON_DOWN = 2;
constexpr int32_t QM_BUTTON_DISABLED = 3;

// One picture of a control: a path and the image-table handle it was loaded into.
struct QM_ImageSlot {
    char path[MAX_PATH] = {};
    int32_t index = -1;

    // Sets path = a + b + c; a path that does not fit leaves the slot empty (false) rather
    // than naming another file. Null parts count as empty.
    bool setPath(const char* a, const char* b = nullptr, const char* c = nullptr);
    // Releases the old image, then loads path; false (handle -1) on failure.
    bool load();
    void release();
    QM_QuilmarImage* image() const { return ImageAt(index); }
    int32_t width() const;
    int32_t height() const;
};

class QM_UiControl {
public:
    QM_UiControl() = default;
    QM_UiControl(const QM_UiControl&) = delete;
    QM_UiControl& operator=(const QM_UiControl&) = delete;

    virtual bool draw(Compositor* compositor, HitMap* hitmap) = 0;
    virtual void mouseLeave(Compositor* compositor);
    virtual void erase(Compositor* compositor, HitMap* hitmap);
    virtual void redraw(Compositor* compositor, HitMap* hitmap);
    virtual bool getRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
    virtual ~QM_UiControl();

    // Copies at most 49 bytes.
    void setName(const char* text);
    void setPosition(int32_t px, int32_t py);
    // Sends an event to this control's node; false when no node has its id.
    bool dispatch(QM_EventValue value);

    uint32_t eventNodeId = 0;
    int32_t eventId = 0;
    int32_t controlType = 0;
    bool needsDraw = true;
    char name[QM_CONTROL_NAME_SIZE] = {};
    int32_t x = 0;
    int32_t y = 0;
};

class QM_UiControl_Button : public QM_UiControl {
public:
    QM_UiControl_Button();
    ~QM_UiControl_Button() override;

    bool draw(Compositor* compositor, HitMap* hitmap) override;
    void redraw(Compositor* compositor, HitMap* hitmap) override;
    void mouseLeave(Compositor* compositor) override;
    void erase(Compositor* compositor, HitMap* hitmap) override;
    bool getRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;

    // Shows the picture of a state (QM_BUTTON_*) in the top layer; false when that state
    // has no picture (the state is taken all the same) or is not a state at all.
    bool setState(int32_t newState);
    void mouseOver();
    void mouseDown();
    void mouseUp();

    QM_ImageSlot slots[4];  // normal, over, down, disabled
    int32_t state = QM_BUTTON_DISABLED;

private:
    void showNormal();
};

// The skin's background picture, in layer 1 at the window's top-left corner.
class QM_UiControl_GroundImage : public QM_UiControl {
public:
    QM_UiControl_GroundImage();
    bool draw(Compositor* compositor, HitMap* hitmap) override;

    char path[256] = {};
};

// Frame images cycled in layer 3 at a pace the owner sets.
class QM_UiControl_AnimationBox : public QM_UiControl {
public:
    QM_UiControl_AnimationBox();
    ~QM_UiControl_AnimationBox() override;
    bool draw(Compositor* compositor, HitMap* hitmap) override;

    std::vector<std::unique_ptr<QM_ImageSlot>> frames;
    uint32_t lastFrameTime = 0;
    uint32_t frameInterval = 0;
    uint32_t currentFrame = 0;
};

// The skin's clock: day of month, year and month, and the time with a blinking colon.
constexpr int QM_CLOCK_SLOTS = 35;
constexpr int QM_CLOCK_TIME = 0;    // 0-9, 10 colon
constexpr int QM_CLOCK_DAY = 11;    // 0-9, 21 day sign
constexpr int QM_CLOCK_DATE = 22;   // 0-9, 32 year sign, 33 month sign, 34 day sign

class QM_UiControl_DigitalClock : public QM_UiControl {
public:
    QM_UiControl_DigitalClock();
    ~QM_UiControl_DigitalClock() override;

    // Loads all 35 pictures; false at the first that fails. Draws nothing.
    bool draw(Compositor* compositor, HitMap* hitmap) override;
    // Sets the slots' paths: base + folder + file name, each folder ending in a backslash.
    void setFolders(const char* base, const char* timeFolder, const char* dayFolder, const char* dateFolder);
    // Draws the three rows for the local time into layer 7 and composes; stops at the
    // first missing picture.
    void tick(Compositor* compositor);

    QM_ImageSlot slots[QM_CLOCK_SLOTS];
    bool colonShown = false;
    int dayDigitsShown = 0;  // 1 or 2 once the day row was drawn
    QM_MarkStamp digitsDrawn;  // the date and time the last whole tick drew
};

class QM_UiControl_ListBox : public QM_UiControl {
public:
    QM_UiControl_ListBox();
    ~QM_UiControl_ListBox() override;

    bool draw(Compositor* compositor, HitMap* hitmap) override;
    void erase(Compositor* compositor, HitMap* hitmap) override;

    // Appends an item; a text longer than 255 bytes is cut at the last whole character.
    void addItem(const char* text);
    // The text of the selected item, or null when no item is selected.
    const char* selectedText() const;
    void renderRows(Compositor* compositor);
    // Positions in frame pixels (zoom 1).
    void mouseOver(int32_t px, int32_t py);
    void mouseDown(int32_t px, int32_t py);

    struct Item {
        char text[256] = {};
    };
    std::vector<Item> items;
    QM_ImageSlot ground;
    QM_ImageSlot bar;
    int32_t barX = 0, barY = 0, barWidth = 0, barHeight = 0;
    int32_t groundWidth = 0, groundHeight = 0;
    int32_t visibleRows = 0;
    int32_t firstVisible = 0;
    int32_t selectedRow = 0;
    std::vector<uint32_t> rowTextIds;

private:
    bool select(int32_t py);  // true when the selection changed
    void removeRowTexts(Compositor* compositor);
};

// A horizontal gauge: a value and, optionally, the change an action would make to it.
constexpr int QM_STATEBAR_FULL = 0;
constexpr int QM_STATEBAR_EMPTY = 1;
constexpr int QM_STATEBAR_INCREASE = 2;
constexpr int QM_STATEBAR_DECREASE = 3;

class QM_StateBar : public QM_UiControl {
public:
    QM_StateBar();
    ~QM_StateBar() override;

    bool draw(Compositor* compositor, HitMap* hitmap) override;
    // value and preview normally within 0 ... 1; a preview within 0.001 of 0 shows no change.
    void setValues(Compositor* compositor, float value, float preview);

    QM_ImageSlot slots[4];
};

// Controls added from code: each is appended to the SkinWindow's list. Paths are full
// paths (no skin folder is put in front); a null path leaves that picture empty.
QM_UiControl_Button* addButton(const char* name, int32_t x, int32_t y, const char* normal, const char* over,
                               const char* down);
QM_UiControl_Button* addButtonWithDisabled(const char* name, int32_t x, int32_t y, const char* normal,
                                           const char* over, const char* disabled);
QM_UiControl_AnimationBox* addAnimationBox(const char* name, int32_t x, int32_t y);
// Replaces frame `index`, or appends when there is no such frame (negative included).
bool setFrame(QM_UiControl_AnimationBox* box, int32_t index, const char* path);
// Shows the next frame once frameInterval milliseconds have passed; does not compose.
void animate(Compositor* compositor, QM_UiControl_AnimationBox* box);
QM_UiControl_ListBox* addPhoneListBox(Compositor* compositor);
QM_StateBar* addStateBar(const char* name, int32_t x, int32_t y, const char* empty, const char* full,
                         const char* decrease, const char* increase);
