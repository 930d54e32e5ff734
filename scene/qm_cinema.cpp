/*
 * Plays a scene by reading statements from a text book and turning them into pictures, figures,
 * speech, branches, music and rewards. Entering the page loads the book and runs it until a
 * statement that stops; a left click beside the controls runs it on from there once the current
 * line is complete. Between clicks, step animates the figures, the dialog text and the boards. The
 * reader's position is the scene's only bookmark, so RunBook refuses to be nested, and keepBook
 * carries the reader over a visit to another page. Choosing a branch replaces the book and starts
 * it at its START label.
 */
#include "qm_cinema.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_controls.h"
#include "qm_image.h"
#include "qm_logic.h"
#include "qm_music.h"
#include "qm_player.h"
#include "qm_scene_commands.h"
#include "qm_skin.h"

namespace {

constexpr char kPlayerName[] = "%(Player)";
constexpr char kStartLabel[] = "START";

int sceneRandom() { return std::rand(); }

// Board 3 becomes "Sprite3". The name is how step and removeBoard find the control again, and it
// fills the callers' 8 bytes exactly, so board must be a single digit.
void boardName(char* out, int32_t board) {
    std::memcpy(out, "Sprite", 6);
    out[6] = (char)('0' + board);
    out[7] = 0;
}

// Statements may carry any number, and -1 stands for a speaker without a figure, so this check
// comes before roles is indexed.
bool isSlot(int32_t slot) { return slot >= 0 && slot < QM_SCENE_ROLE_SLOTS; }

// All or nothing: if the three parts and the closing zero do not fit, out is left as it was. Parts
// of 3, 4 and 0 characters need a size of 8. Copying nc + 1 bytes brings the zero along.
bool join(char* out, size_t size, const char* a, const char* b, const char* c = "") {
    size_t na = std::strlen(a), nb = std::strlen(b), nc = std::strlen(c);
    if (na + nb + nc >= size) return false;
    std::memcpy(out, a, na);
    std::memcpy(out + na, b, nb);
    std::memcpy(out + na + nb, c, nc + 1);
    return true;
}

}  // namespace

// The event id is the index of the branch in the list. The result is 1 even when chooseBranch
// turns the choice down.
int32_t QM_CinemaEventNode::handleEvent(int32_t eventId, const char*, QM_EventValue value) {
    if (!page_ || value != 2 || eventId < 0 || eventId > 2) return 0;
    page_->chooseBranch(eventId);
    return 1;
}

QM_KernelCinema::QM_KernelCinema() : QM_Kernel("Cinema") {}

// The node holds a pointer to this page and must drop it before the page is gone.
QM_KernelCinema::~QM_KernelCinema() {
    if (node) node->forgetPage();
}

// Only stores the names; the book is opened by the next prepareBook.
void QM_KernelCinema::setSceneBook(const char* book, const char* section) {
    CopyBounded(bookPath, sizeof bookPath, book);
    CopyBounded(sectionLabel, sizeof sectionLabel, section);
}

// A kept reader is used once more at the position where it stopped, without looking at bookPath;
// clearing keepBook makes the following entry load afresh. Otherwise the built-in books are tried
// before the file.
void QM_KernelCinema::prepareBook() {
    if (keepBook && reader) {
        keepBook = 0;
        return;
    }
    reader = std::make_unique<FblReader>();
    bool female = std::strcmp(Player().gender, "女") == 0;
    if (ComposeBuiltInBook(bookPath, sectionLabel, female, bookText, sizeof bookText))
        reader->openText(bookText);
    else
        reader->openFile(bookPath);
    keepBook = 0;
}

// The dialog, the branch list and the node must exist before RunBook, because statements that need
// them are silently passed over when they are null. The node is made once and serves later entries
// too.
bool QM_KernelCinema::enter() {
    prepareBook();
    if (dialog) dialog->destroy();
    dialog = std::make_unique<QM_DialogBox>();
    dialog->make();
    if (branches) branches->close();
    branches = std::make_unique<QM_BranchList>();
    if (!node) {
        node = new QM_CinemaEventNode(this);
        addNode(node);
    }
    RunBook(sectionLabel);
    return true;
}

// Rewards are looked for before the reader is dropped, as they are read from what is left of the
// book. With keepBook set neither happens, since the rest is still to be played.
bool QM_KernelCinema::leave() {
    if (!keepBook) {
        grantTrailingRewards();
        reader.reset();
    }
    for (auto& role : roles) role.reset();
    for (int32_t b = 0; b < QM_SCENE_BOARDS; ++b)
        if (boards[b]) removeBoard(b);
    if (dialog) {
        dialog->destroy();
        dialog.reset();
    }
    if (branches) {
        branches->close();
        branches.reset();
    }
    // setPicture ignores a name it already holds, so without this the same ground would not be
    // drawn on the next entry.
    groundName[0] = 0;
    cgName[0] = 0;
    for (int layer : {0, 7, 2, 3, 6, 5, QM_SCENE_CG_LAYER}) QM_ClearClient(layer);
    cgShown = 0;
    // The book's music belongs to the scene.
    stopMusic();
    return true;
}

// Advances everything first and composes once at the end, so one step shows as one picture.
bool QM_KernelCinema::step() {
    for (auto& role : roles) {
        if (!role || !role->shown) continue;
        role->blink(sceneRandom);
        if (role->talking) role->moveMouth(sceneRandom);
    }
    if (dialog) {
        dialog->step(AppContext().settings.dialogueSpeed);
        if (isSlot(speakingSlot) && roles[speakingSlot]) {
            // The speaker's mouth follows the dialog: it moves while text is still appearing and
            // is closed once the line is complete. Setting talking on each step also covers a
            // figure put into the slot in the middle of a line.
            QM_Role& r = *roles[speakingSlot];
            if (dialog->complete()) {
                if (r.talking) r.stopTalking();
            } else {
                r.talking = 1;
            }
        }
    }
    SkinWindow& w = TheSkinWindow();
    for (int32_t b = 0; b < QM_SCENE_BOARDS; ++b) {
        if (!boards[b]) continue;
        char name[8];
        boardName(name, b);
        auto* box = dynamic_cast<QM_UiControl_AnimationBox*>(w.findControl(name, boardBoxes_[b]));
        if (!box) continue;
        // addBoard leaves the interval in the board's record; this is where the control receives
        // it.
        box->frameInterval = (uint32_t)boards[b]->interval;
        animate(&TheCompositor(), box);
    }
    TheCompositor().compose();
    return StepAndReport();
}

// Beside the controls, a left click goes on with the book but does nothing while the line is still
// appearing; a right click shows the whole line at once. The base class gets the message in either
// case.
bool QM_KernelCinema::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        const int32_t x = LOWORD(lParam), y = HIWORD(lParam);
        if (!TheSkinWindow().controlAt(x, y)) {
            if (message == WM_LBUTTONDOWN) {
                if (dialog && dialog->complete()) RunBook(nullptr);
            } else if (dialog) {
                dialog->revealAll();
            }
        }
    }
    return QM_Kernel::handleMessage(window, message, wParam, lParam);
}

// A label makes the reader look for that section; nullptr goes on from the current position. The
// statement limit ends a book that never reaches a stop, and running_ keeps a second loop from
// pulling statements out of the same reader.
void QM_KernelCinema::RunBook(const char* label) {
    if (running_) return;
    running_ = true;
    for (int i = 0; i < QM_SCENE_MAX_STATEMENTS && reader; ++i) {
        FblReader& r = *reader;
        const char* command = r.nextCommand(label);
        if (!command) {
            if (r.error == FBL_NO_LABEL) {
                // The search ran to the end; a later click reads the book from its start.
                r.pos = 0;
            } else if (std::strcmp(r.commandBuffer, "End") == 0) {
                // "#End" and a zero byte at the very end is how compiled books close.
                r.error = FBL_OK;
                // The section is over: later clicks find nothing more.
                r.pos = r.length;
            }
            break;
        }
        // A copy of its own, so that reading the arguments cannot change the name. The zeroed
        // buffer and the size less one keep it terminated.
        char name[64] = {};
        std::strncpy(name, command, sizeof name - 1);
        if (runCommandWaits(name)) break;
    }
    running_ = false;
    TheCompositor().compose();
}

// Returns true when the book must wait for a click. That depends on the command alone: a bad slot
// or unreadable arguments skip the effect but not the stop.
bool QM_KernelCinema::runCommandWaits(const char* c) {
    const QM_SceneCommand* command = QM_FindSceneCommand(c);
    // Any other name is skipped together with its arguments.
    if (!command) return false;
    // number and text are both indexed by the argument's place in the statement: a board has its
    // pictures in text[2] and text[3] and its position in number[4] and number[5].
    QM_SceneArgs a;
    if (!QM_ReadSceneArgs(*reader, *command, a)) return command->stops;
    const int32_t n0 = a.number[0];
    const char* s0 = a.text[0].c_str();
    switch (command->id) {
    case QM_CMD_SET_ROLE:
        if (isSlot(n0)) putRole(n0, a.text[1].c_str());
        break;
    case QM_CMD_PAUSE:
        break;
    case QM_CMD_ROLE_SAID:
        // The previous speaker's mouth is closed before the slot changes, because step looks after
        // the current speaker only.
        if (isSlot(speakingSlot) && roles[speakingSlot] && roles[speakingSlot]->talking)
            roles[speakingSlot]->stopTalking();
        speakingSlot = n0;
        if (dialog) dialog->say(a.text[1].c_str());
        break;
    case QM_CMD_SHOW_ROLE:
        if (!isSlot(n0) || !roles[n0]) break;
        roles[n0]->show();
        // A figure coming on ends the CG, and the picture is composed without it before the
        // transition runs.
        if (cgShown) {
            hideCg();
            TheCompositor().compose();
            pageTransition();
        } else {
            TheCompositor().compose();
        }
        break;
    case QM_CMD_HIDE_ROLE:
        if (!isSlot(n0) || !roles[n0]) break;
        takeRoleOff(n0);
        TheCompositor().compose();
        break;
    case QM_CMD_SET_GROUND:
        setPicture(s0, groundName, QM_GROUND_FOLDER, QM_SCENE_GROUND_LAYER);
        break;
    case QM_CMD_SET_SPEAKER_NAME:
        if (dialog) dialog->setSpeaker(std::strcmp(s0, kPlayerName) == 0 ? Player().name : s0);
        break;
    case QM_CMD_SET_CG:
        if (setPicture(s0, cgName, QM_CG_FOLDER, QM_SCENE_CG_LAYER)) cgShown = 1;
        break;
    case QM_CMD_HIDE_CG:
        hideCg();
        break;
    case QM_CMD_ADD_BOARD:
        addBoard(n0, a.number[1], a.text[2].c_str(), a.text[3].c_str(), a.number[4], a.number[5]);
        break;
    case QM_CMD_REMOVE_BOARD:
        if (n0 >= 0 && n0 < QM_SCENE_BOARDS) removeBoard(n0);
        break;
    case QM_CMD_ADD_CG_TO_ALBUM:
        AddCgToAlbum(s0);
        break;
    case QM_CMD_SET_BRANCH:
        if (branches) branches->set(n0, a.text[1].c_str(), a.text[2].c_str());
        break;
    case QM_CMD_SHOW_BRANCH:
        if (branches && node) branches->show(node->nodeId);
        break;
    case QM_CMD_CLOSE_BRANCH:
        if (branches) branches->close();
        break;
    case QM_CMD_SWITCH_STUFF: {
        QM_PageSeam* seam = PageSeam();
        // Without a page to go to, nothing leaves and no later request may be swallowed.
        if (!seam || std::strcmp(s0, name) == 0) break;
        // Must be set before switchTo, as leave reads it to decide whether the reader survives.
        keepBook = 1;
        char target[QM_PAGE_NAME_SIZE];
        CopyBounded(target, sizeof target, s0);
        seam->switchTo(target);
        break;
    }
    case QM_CMD_SET_BGM:
        setMusic(s0);
        break;
    case QM_CMD_SET_SE:
        PlaySceneEffect(s0);
        break;
    case QM_CMD_ACCEPT_REWARD:
        ApplyReward(Logic(), s0);
        break;
    case QM_SCENE_COMMAND_COUNT:
        break;
    }
    return command->stops;
}

// Reads ahead on a copy, so the real position does not move. With two rewards and then the end,
// both are granted; with a reward, a speech and another reward, none is.
void QM_KernelCinema::grantTrailingRewards() {
    // A book whose section was not found has shown nothing yet.
    if (!reader || !reader->data || reader->error == FBL_NO_LABEL) return;
    // A compiled scene grants its rewards and its once-only mark after the last speech. A player who
    // leaves on that line has seen the whole scene; one who leaves earlier has not and gets nothing.
    FblReader ahead(*reader);
    // Collected first and applied only after the end is reached, since a later statement can still
    // cancel them all.
    std::vector<std::string> rewards;
    for (int i = 0;; ++i) {
        if (i == QM_SCENE_MAX_STATEMENTS) return;
        const char* command = ahead.nextCommand(nullptr);
        if (!command) break;
        if (std::strcmp(command, "FblAcceptReward") != 0) return;
        if (const char* t = ahead.readStringField()) rewards.emplace_back(t);
    }
    for (const std::string& t : rewards) ApplyReward(Logic(), t.c_str());
}

// The old figure leaves the screen while its object still exists. The new one is only loaded here
// and appears with the show command; if loading fails, the slot stays empty.
void QM_KernelCinema::putRole(int32_t slot, const char* roleName) {
    if (roles[slot]) {
        takeRoleOff(slot);
        roles[slot].reset();
    }
    auto role = std::make_unique<QM_Role>();
    QM_RoleSlotPosition(slot, &role->x, &role->y);
    if (role->load(roleName)) roles[slot] = std::move(role);
}

// The slot must be filled. The figure stays in it and can be shown again.
void QM_KernelCinema::takeRoleOff(int32_t slot) {
    roles[slot]->takeOff();
    // Clearing the rectangle also cut into the roles that overlap it: draw them again.
    for (int32_t s = 0; s < QM_SCENE_ROLE_SLOTS; ++s) {
        QM_Role* other = roles[s].get();
        if (s == slot || !other || !other->shown) continue;
        other->show();
        // Closed eyes and an open mouth are separate images over the figure, so they are drawn
        // again after it.
        if (other->eyesClosed) QM_DrawAt(QM_OVERLAY_LAYER, other->x + other->eyeX, other->y + other->eyeY, other->eyeImage);
        if (other->talking && !other->mouthClosed)
            QM_DrawAt(QM_OVERLAY_LAYER, other->x + other->mouthX, other->y + other->mouthY, other->mouthImage);
    }
}

// Returns true only when a new picture was drawn; an empty name or the one already held changes
// nothing. held must have room for QM_SCENE_TEXT_SIZE bytes.
bool QM_KernelCinema::setPicture(const char* pictureName, char* held, const char* folder, int layer) {
    if (!pictureName || !*pictureName || std::strcmp(pictureName, held) == 0) return false;
    CopyBounded(held, QM_SCENE_TEXT_SIZE, pictureName);
    char path[MAX_PATH];
    if (!join(path, sizeof path, folder, pictureName)) return false;
    int image = LoadImageFile(path);
    if (image < 0) return false;
    const QM_AppContext& app = AppContext();
    QM_DrawAt(layer, app.clientX, app.clientY, image);
    ReleaseImage(image);
    TheCompositor().compose();
    pageTransition();
    return true;
}

// Does not compose, so the caller must do so if the change has to show before a transition.
void QM_KernelCinema::hideCg() {
    QM_ClearClient(QM_SCENE_CG_LAYER);
    cgShown = 0;
}

void QM_KernelCinema::addBoard(int32_t board, int32_t interval, const char* path0, const char* path1, int32_t x,
                               int32_t y) {
    if (board < 0 || board >= QM_SCENE_BOARDS) return;
    // An occupied board is cleared first, so its name belongs to one control at a time.
    if (boards[board]) removeBoard(board);
    auto made = std::make_unique<QM_AnimationBoard>();
    CopyBounded(made->frame0, sizeof made->frame0, path0);
    CopyBounded(made->frame1, sizeof made->frame1, path1);
    made->interval = interval;
    char name[8];
    boardName(name, board);
    QM_UiControl_AnimationBox* box = addAnimationBox(name, x, y);
    setFrame(box, 0, path0);
    setFrame(box, 1, path1);
    boards[board] = std::move(made);
}

void QM_KernelCinema::removeBoard(int32_t board) {
    char name[8];
    boardName(name, board);
    TheSkinWindow().removeControl(name);
    boards[board].reset();
}

// Refused while RunBook is active, since prepareBook would replace the reader under it. The path
// is built before the branches are closed, because the target is read from their list.
bool QM_KernelCinema::chooseBranch(int32_t index) {
    if (running_ || !branches || index < 0 || (size_t)index >= branches->shown.size()) return false;
    char path[MAX_PATH];
    // A path that does not fit would be cut into the name of some other book: play none.
    if (!join(path, sizeof path, kBooksFolder, branches->shown[(size_t)index].target, ".book") ||
        std::strlen(path) >= sizeof bookPath)
        path[0] = 0;
    CopyBounded(bookPath, sizeof bookPath, path);
    CopyBounded(sectionLabel, sizeof sectionLabel, kStartLabel);
    prepareBook();
    branches->close();
    RunBook(kStartLabel);
    return true;
}

// Asking for the music that is already playing lets it run on without a restart.
void QM_KernelCinema::setMusic(const char* music) {
    if (!*music || std::strcmp(music, QM_MUSIC_NONE) == 0) {
        stopMusic();
        return;
    }
    QM_MusicPlayer& player = MusicPlayer();
    if (std::strcmp(music, musicName) == 0 && player.playing()) return;
    // Cleared before the attempt, so the name is held only if playing really began.
    musicName[0] = 0;
    if (player.playMusic(music)) CopyBounded(musicName, sizeof musicName, music);
}

// An empty name means this scene started no music, and the player is left alone.
void QM_KernelCinema::stopMusic() {
    if (musicName[0]) MusicPlayer().stopMusic();
    musicName[0] = 0;
}

// The record is a row of zero-terminated names, and the new one goes on the end: "a.qig" adds 6
// bytes. If the old list cannot be read, nothing is written, so it is not replaced by the new name
// alone.
bool AddCgToAlbum(const char* name) {
    QM_MemoryCard* card = MemoryCard();
    if (!card || !name) return false;
    std::vector<uint8_t> bytes;
    if (const QM_CardEntry* entry = FindRecord(card, QM_CG_LIST_RECORD)) {
        const uint32_t length = std::min(entry->length, QM_RECORD_READ_MAX);
        bytes.resize(length);
        if (length && !ReadRecord(card, entry->id, bytes.data(), length)) return false;
    }
    bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
    return WriteRecord(card, QM_CG_LIST_RECORD, bytes.data(), (uint32_t)bytes.size()) == 1;
}

bool PlaySceneEffect(const char* name) {
    if (!name || !*name || std::strcmp(name, QM_MUSIC_NONE) == 0) return false;
    if (!AppContext().settings.soundOn) return false;
    char path[MAX_PATH];
    if (!join(path, sizeof path, QM_SE_FOLDER, name)) return false;
    // SND_ASYNC returns at once while the sound plays, and SND_NODEFAULT keeps Windows from
    // playing its default sound when the file is not found.
    return PlaySoundA(path, nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC) != 0;
}
