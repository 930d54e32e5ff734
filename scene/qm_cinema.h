// The scene page "Cinema": plays a book from a section label, statement by statement, with
// its backgrounds, pictures, roles, dialog box, branches and animation boards.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "qm_event.h"
#include "qm_fbl.h"
#include "qm_kernel.h"
#include "qm_skin.h"
#include "qm_scene_cast.h"

constexpr int QM_SCENE_TEXT_SIZE = 50;
constexpr int QM_SCENE_BOOK_TEXT_SIZE = 1024;
constexpr int QM_SCENE_MAX_STATEMENTS = 5000;
constexpr int QM_SCENE_ROLE_SLOTS = 3;
constexpr int QM_SCENE_BOARDS = 10;
constexpr int QM_SCENE_GROUND_LAYER = 0;
constexpr int QM_SCENE_CG_LAYER = 4;

inline constexpr char QM_GROUND_FOLDER[] = "Data\\Game\\Ground\\";
inline constexpr char QM_CG_FOLDER[] = "Data\\Game\\CG\\";
inline constexpr char QM_SE_FOLDER[] = "Data\\Game\\SE\\";
inline constexpr char QM_CG_LIST_RECORD[] = "CgList.dat";

inline constexpr char QM_BOOK_NEW_IMPRESSION[] = "InternalBook_NewImpression";
inline constexpr char QM_BOOK_BLACKOUT[] = "InternalBook_Blackout";
inline constexpr char QM_BOOK_PHONE_SHUTDOWN[] = "InternalBook_TargetPhoneShutdown";
inline constexpr char QM_BOOK_INVALID_NUMBER[] = "InternalBook_InvalidNumber";

// The text of a built-in book for `label`, or false when `bookPath` names none (or the text
// would not fit). `female` picks the fainting book's third speech.
bool ComposeBuiltInBook(const char* bookPath, const char* label, bool female, char* out, size_t size);

// One animation box of a book, shown by the control "Sprite" + its number.
struct QM_AnimationBoard {
    char frame0[QM_SCENE_TEXT_SIZE] = {};
    char frame1[QM_SCENE_TEXT_SIZE] = {};
    int32_t interval = 0;
    int32_t reserved = 0;
};

class QM_KernelCinema;

// Receives the branch buttons' presses.
class QM_CinemaEventNode : public QM_EventNode {
public:
    explicit QM_CinemaEventNode(QM_KernelCinema* page) : page_(page) {}
    int32_t handleEvent(int32_t eventId, const char* controlName, QM_EventValue value) override;
    // The node outlives its page in the process-wide list.
    void forgetPage() { page_ = nullptr; }

private:
    QM_KernelCinema* page_;
};

class QM_KernelCinema : public QM_Kernel, public QM_SceneBookHolder {
public:
    QM_KernelCinema();
    ~QM_KernelCinema() override;

    bool enter() override;
    bool leave() override;
    bool step() override;
    bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Each cut to 49 bytes; null keeps the value held.
    void setSceneBook(const char* bookPath, const char* sectionLabel) override;

    // Performs statements until one waits, the section ends or the cap is reached.
    void RunBook(const char* label);
    // Loads the requested book into a fresh reader, unless the keep-book flag holds the old one.
    void prepareBook();
    // Plays the book named by branch `index` from "START"; false when there is no such branch.
    bool chooseBranch(int32_t index);

    char bookPath[QM_SCENE_TEXT_SIZE] = {};
    char sectionLabel[QM_SCENE_TEXT_SIZE] = {};
    char groundName[QM_SCENE_TEXT_SIZE] = {};
    char cgName[QM_SCENE_TEXT_SIZE] = {};
    char bookText[QM_SCENE_BOOK_TEXT_SIZE] = {};
    std::unique_ptr<FblReader> reader;
    std::unique_ptr<QM_DialogBox> dialog;
    std::unique_ptr<QM_BranchList> branches;
    std::unique_ptr<QM_Role> roles[QM_SCENE_ROLE_SLOTS];
    std::unique_ptr<QM_AnimationBoard> boards[QM_SCENE_BOARDS];
    SkinWindow::KeptControl boardBoxes_[QM_SCENE_BOARDS];  // each board's box, looked up once per change
    QM_CinemaEventNode* node = nullptr;  // owned by the event-node list
    int32_t speakingSlot = -1;
    uint8_t cgShown = 0;
    uint8_t keepBook = 0;
    // The music the book asked for last, so that asking again does not restart it.
    char musicName[MAX_PATH] = {};

private:
    // Performs one statement; true when the run stops there.
    bool runCommandWaits(const char* command);
    // Leaving with nothing but rewards left before the end still grants them.
    void grantTrailingRewards();
    void putRole(int32_t slot, const char* roleName);
    void takeRoleOff(int32_t slot);
    bool setPicture(const char* pictureName, char* held, const char* folder, int layer);
    void hideCg();
    void addBoard(int32_t board, int32_t interval, const char* path0, const char* path1, int32_t x, int32_t y);
    void removeBoard(int32_t board);
    void setMusic(const char* music);
    void stopMusic();

    // Transitions pump messages: a click then must not start a second run inside the first.
    bool running_ = false;
};

// Appends `name` and its zero byte to the card's "CgList.dat"; false when the card refuses.
bool AddCgToAlbum(const char* name);
// Plays "Data\Game\SE\" + name once; "NONE", empty names and the sound switch off play nothing.
bool PlaySceneEffect(const char* name);
