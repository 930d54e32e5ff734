// The visible cast of a scene: roles with blinking eyes and moving mouths, the dialog box
// that types the spoken text, and the branch buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qm_layer.h"

inline constexpr char QM_ROLE_FOLDER[] = "Data\\Game\\Role\\";
inline constexpr char QM_ROLE_FILE[] = "Role.fbl";
inline constexpr char QM_ACT_FOLDER[] = "Data\\Game\\Ui\\Act\\";
constexpr int QM_ROLE_NAME_MAX = 9;
constexpr int QM_ROLE_MAX_STATEMENTS = 5000;
constexpr int QM_ROLE_LAYER = 2;
constexpr int QM_OVERLAY_LAYER = 3;

// Layer drawing in screen coordinates (top-left origin) on the game's compositor.
void QM_DrawAt(int layer, int32_t x, int32_t y, int imageHandle);
// Draws only the picture's non-green pixels, so that overlapping roles keep each other.
void QM_DrawKeyed(int layer, int32_t x, int32_t y, int imageHandle);
void QM_ClearAt(int layer, int32_t x, int32_t y, int32_t width, int32_t height);
// Clears the client area of a layer.
void QM_ClearClient(int layer);

struct QM_Role {
    int32_t standardImage = -1;
    int32_t eyeImage = -1;
    int32_t mouthImage = -1;
    int32_t x = 0, y = 0;
    int32_t eyeX = 0, eyeY = 0;
    int32_t mouthX = 0, mouthY = 0;
    uint8_t talking = 0;
    uint8_t shown = 0;
    uint8_t eyesClosed = 0;
    uint8_t mouthClosed = 0;
    std::vector<std::string> names;
    int32_t blinkCounter = 0;
    int32_t mouthCounter = 0;

    QM_Role() = default;
    QM_Role(const QM_Role&) = delete;
    QM_Role& operator=(const QM_Role&) = delete;
    ~QM_Role();

    // Reads "Data\Game\Role\<name>\Role.fbl"; false when the file cannot be read.
    bool load(const char* roleName);
    void releaseImages();
    void show();
    void takeOff();
    // One step of the eyes and the mouth; `random` draws a non-negative number.
    void blink(int (*random)());
    void moveMouth(int (*random)());
    // The text is complete: the mouth shuts and stays shut.
    void stopTalking();
};

// Top-left corner of a role in slot 0, 1 or 2 within the client area.
void QM_RoleSlotPosition(int32_t slot, int32_t* x, int32_t* y);

constexpr int QM_DIALOG_LINE_BYTES = 46;
constexpr int QM_DIALOG_BUFFER = 92;
constexpr int QM_DIALOG_SPEAKER_SIZE = 12;
constexpr int QM_DIALOG_X = 40;
constexpr int QM_DIALOG_Y = 195;
constexpr int QM_PAGE_NOTE_X = 423;
constexpr int QM_PAGE_NOTE_Y = 276;
constexpr int QM_TYPING_LINE1 = 0;
constexpr int QM_TYPING_LINE2 = 1;
constexpr int QM_TYPING_DONE = 2;

// Where line 1 ends: at 46 bytes, or one byte earlier when a two-byte character would be cut.
int32_t QM_DialogLineCut(const char* text, int32_t length);

struct QM_DialogBox {
    int32_t marginX = 10, marginY = 50;
    int32_t boxX = QM_DIALOG_X, boxY = QM_DIALOG_Y;
    int32_t boxWidth = 0, boxHeight = 0;
    int32_t markerCounter = 0;
    int32_t textLength = 0;
    int32_t tickCounter = 0;
    int32_t typingState = QM_TYPING_LINE1;
    int32_t pageNote = -1;
    uint32_t lineIds[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    int32_t revealed[2] = {0, 0};
    uint32_t speakerId = 0;
    char lines[2][QM_DIALOG_BUFFER] = {};
    char speaker[QM_DIALOG_SPEAKER_SIZE] = {};
    int32_t lineCut = QM_DIALOG_LINE_BYTES;  // bytes of the text that line 1 holds
    QM_MarkStamp markerDone;                 // the marker's last draw or clear

    QM_DialogBox() = default;
    QM_DialogBox(const QM_DialogBox&) = delete;
    QM_DialogBox& operator=(const QM_DialogBox&) = delete;
    ~QM_DialogBox();

    // Draws the box (translucent through the blend layers) and loads the page-note marker.
    void make();
    void setSpeaker(const char* name);
    void say(const char* text);
    // One step of typing at `speed` (steps per byte), or of the marker once complete.
    void step(int32_t speed);
    void revealAll();
    void destroy();
    bool complete() const { return typingState == QM_TYPING_DONE; }
    // Line 2 takes the rest of the 92 shown bytes, also the byte line 1 left for a whole character.
    int32_t secondLineRoom() const { return QM_DIALOG_BUFFER - lineCut; }

private:
    void redrawLines();
    void stepMarker();
};

struct QM_Branch {
    char caption[50] = {};
    char target[50] = {};
    uint32_t captionId = 0;
};

// Books set branches and then show them; compiled books do so on every step, mostly with
// empty texts. What a show puts on screen is exactly what was set since the show before.
struct QM_BranchList {
    std::vector<QM_Branch> items;  // set since the last show
    std::vector<QM_Branch> shown;  // whose buttons and captions are on screen

    void set(int32_t number, const char* caption, const char* target);
    // Takes down the shown buttons, then makes "Branch0".. with captions for the branches set
    // since, bound to node `nodeId` as events 0, 1, 2; none set shows none.
    void show(uint32_t nodeId);
    // Takes down every button and caption and forgets every branch.
    void close();

private:
    void takeDown();
};
