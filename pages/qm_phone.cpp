/*
 * Runs the phone page. Key presses and list choices come in through an event node, which turns
 * event ids into calls on the page, and phoneMode decides what a key does and what must be cleared
 * before something new is shown. Dialling either starts a built-in scene or, for a given contact,
 * a countdown that step drives until a scene answers or the ticks run out. The number buffer holds
 * the typed characters as well as the status text of a call. Enter creates the node before it
 * binds the keys to it, and the page detaches the node when it is destroyed.
 */
#include "qm_phone.h"

#include "qm_context.h"
#include "qm_controls.h"
#include "qm_hitmap.h"
#include "qm_image.h"
#include "qm_logic.h"
#include "qm_skin.h"
#include "qm_skin_draw.h"
#include "qm_sound.h"

#include <algorithm>
#include <cstring>
#include <string>

// The digit keys carry their own value as event id, from which handleEvent makes the character; 10
// to 19 are the other keys and must stay in step with its switch.
const QM_PhoneKey kPhoneKeys[QM_PHONE_KEYS] = {
    {"Phone_Button_MailList", "MailList", 319, 101, 18},
    {"Phone_Button_Up", "UP", 354, 101, 16},
    {"Phone_Button_WriteMail", "WriteMail", 388, 101, 19},
    {"Phone_Button_Dialup", "Dialup", 319, 132, 12},
    {"Phone_Button_Hangup", "Hangup", 388, 132, 13},
    {"Phone_Button_OK", "OK", 319, 163, 14},
    {"Phone_Button_Down", "Down", 354, 156, 17},
    {"Phone_Button_Cancel", "Cancel", 388, 163, 15},
    {"Phone_Button_1", "1", 319, 187, 1},
    {"Phone_Button_2", "2", 349, 187, 2},
    {"Phone_Button_3", "3", 388, 187, 3},
    {"Phone_Button_4", "4", 319, 213, 4},
    {"Phone_Button_5", "5", 349, 213, 5},
    {"Phone_Button_6", "6", 388, 213, 6},
    {"Phone_Button_7", "7", 319, 238, 7},
    {"Phone_Button_8", "8", 349, 238, 8},
    {"Phone_Button_9", "9", 388, 238, 9},
    {"Phone_Button_#", "#", 319, 263, 11},
    {"Phone_Button_0", "0", 349, 263, 0},
    {"Phone_Button_*", "Star", 388, 263, 10},
};

namespace {

constexpr char kPhoneFolder[] = "Data\\Game\\Ui\\PhonePage\\PhonePage_";
constexpr char kListName[] = "PhoneNumberListBox";
constexpr char kShutdownBook[] = "InternalBook_TargetPhoneShutdown";
constexpr char kInvalidBook[] = "InternalBook_InvalidNumber";
constexpr char kDialling[] = "拨号中";
constexpr char kCallEnded[] = "已结束";
const char* const kFamily[] = {"小妹", "老爸", "老妈"};

bool isFamily(const char* number) {
    for (const char* f : kFamily)
        if (std::strcmp(number, f) == 0) return true;
    return false;
}

// A contact a scene gave the player: one that can answer.
bool isGivenContact(const char* number) {
    // The size limit stops the comparison at the end of the contact's field, even if its text
    // fills the field without a NUL.
    for (const QM_TextEntry& c : Logic().contacts)
        if (std::strncmp(c.text, number, sizeof c.text) == 0) return true;
    return false;
}

// Null when the list is not on the page, which the callers use as the test for it.
QM_UiControl_ListBox* phoneList() { return dynamic_cast<QM_UiControl_ListBox*>(TheSkinWindow().findControl(kListName)); }

void playBuiltIn(const char* book) {
    QM_PageSeam* seam = PageSeam();
    if (!seam) return;
    // The book is set first, so that it is in place when the page changes.
    seam->setSceneBook(book, "START");
    seam->switchTo("Cinema");
}

}  // namespace

int32_t& PhoneRingCounter() {
    static int32_t counter = 0;
    return counter;
}

// Keys act only on value 2, while a list event carries its text in the value and passes with
// whatever it holds. Returns 1 when the event was used and 0 otherwise, also after the page has
// detached itself.
int32_t QM_PhonePageEventNode::handleEvent(int32_t eventId, const char*, QM_EventValue value) {
    if (value == 2) PlaySoundEffect("Tone.wav");
    if (eventId != QM_PHONE_LIST_EVENT && value != 2) return 0;
    if (!page_) return 0;
    switch (eventId) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
            page_->typeKey((char)('0' + eventId));
            break;
        case 10:
            page_->typeKey('*');
            break;
        case 11:
            page_->typeKey('#');
            break;
        case 12:
            page_->dialup();
            break;
        case 13:
            page_->hangup();
            break;
        case 14: case 18: case 19:
            page_->clearOnly();
            break;
        case 15:
            page_->cancel();
            break;
        case 16:
            page_->moveSelection(-1);
            break;
        case 17:
            page_->moveSelection(1);
            break;
        case QM_PHONE_LIST_EVENT: {
            // The list goes away while the call is placed: keep its text.
            char text[256] = {};
            CopyBounded(text, sizeof text, QM_EventText(value));
            page_->dial(text);
            break;
        }
        default:
            return 0;
    }
    return 1;
}

QM_KernelPhone::QM_KernelPhone() : QM_Kernel("Phone") {}

QM_KernelPhone::~QM_KernelPhone() {
    // The node list keeps the node until the process ends.
    if (node) node->detach();
}

bool QM_KernelPhone::listShown() const { return phoneList() != nullptr; }

// Only a number being typed can be full; in the idle mode the first key clears the buffer.
bool QM_KernelPhone::full() const {
    return phoneMode != QM_PHONE_IDLE && std::strlen(number) >= QM_PHONE_NUMBER_SIZE - 1;
}

void QM_KernelPhone::removeDisplay() {
    if (displayTextId != QM_TEXT_NONE) TheCompositor().removeText(displayTextId);
    displayTextId = QM_TEXT_NONE;
}

void QM_KernelPhone::redrawDisplay() {
    // The old text goes first: its id is about to be overwritten, and without the id it could no
    // longer be removed.
    removeDisplay();
    Compositor& c = TheCompositor();
    c.setFont(10, 20, "微软雅黑");
    displayTextId = c.addTextFormatted(70, 169, 303, 189, DT_CENTER, 0, 0, 0, number);
}

// Idle mode wipes the buffer, list mode removes the list, and typing mode takes the text off the
// display but keeps the buffer so that the next key can append to it. phoneMode itself is left
// alone, so callers set the new mode after this.
void QM_KernelPhone::clearDisplay() {
    switch (phoneMode) {
        case QM_PHONE_IDLE:
            std::memset(number, 0, sizeof number);
            break;
        case QM_PHONE_LIST:
            TheSkinWindow().removeControl(kListName);
            break;
        case QM_PHONE_TYPING:
            removeDisplay();
            break;
        default:
            break;
    }
}

void QM_KernelPhone::typeKey(char key) {
    if (phoneMode == QM_PHONE_DIALLING || full()) return;
    // After an ended call the mode is idle, so the status text is wiped and '5' gives "5"; in
    // typing mode a following '3' gives "53".
    clearDisplay();
    size_t n = std::strlen(number);
    if (n + 1 >= sizeof number) return;
    number[n] = key;
    number[n + 1] = '\0';
    redrawDisplay();
    phoneMode = QM_PHONE_TYPING;
}

void QM_KernelPhone::cancel() {
    if (phoneMode == QM_PHONE_DIALLING) return;
    // Measured before clearDisplay, which empties the buffer in idle mode. The text of an ended
    // call is thus erased whole, and the page goes on in typing mode with an empty number.
    size_t before = std::strlen(number);
    clearDisplay();
    if (before < 1) return;
    // Cut one whole character (the buffer may hold a double-byte text).
    size_t i = 0, last = 0, n = std::strlen(number);
    // Walks from the front, since a trail byte cannot be told from a single character when read
    // backwards. For "12", last ends at 1 and "1" remains.
    while (i < n) {
        last = i;
        i += ((unsigned char)number[i] >= 0x81 && i + 1 < n) ? 2 : 1;
    }
    if (n > 0) number[last] = '\0';
    redrawDisplay();
    phoneMode = QM_PHONE_TYPING;
}

// Dials the typed number or the selected contact, depending on the mode; with neither at hand it
// opens the contact list instead.
void QM_KernelPhone::dialup() {
    switch (phoneMode) {
        case QM_PHONE_DIALLING:
            return;
        case QM_PHONE_TYPING:
            if (number[0]) {
                // The status text of a call is written into number, so dial() gets a copy outside
                // that buffer.
                char copy[QM_PHONE_NUMBER_SIZE];
                std::memcpy(copy, number, sizeof copy);
                dial(copy);
                return;
            }
            break;
        case QM_PHONE_LIST:
            if (QM_UiControl_ListBox* box = phoneList()) {
                char text[256] = {};
                // dial() removes the list box first of all, so the text has to be copied out
                // before the call.
                CopyBounded(text, sizeof text, box->selectedText());
                dial(text);
                return;
            }
            break;
        default:
            break;
    }
    showContacts();
}

void QM_KernelPhone::hangup() {
    clearDisplay();
    // clearDisplay does nothing in dialling mode and leaves the drawn text in idle mode, so the
    // display is removed here in any case.
    removeDisplay();
    phoneMode = QM_PHONE_IDLE;
}

void QM_KernelPhone::clearOnly() {
    if (phoneMode == QM_PHONE_DIALLING || full()) return;
    clearDisplay();
}

void QM_KernelPhone::moveSelection(int delta) {
    if (phoneMode != QM_PHONE_LIST) return;
    QM_UiControl_ListBox* box = phoneList();
    if (!box || box->items.empty()) return;
    const int32_t count = (int32_t)box->items.size();
    // Positions count over the whole list, not the visible rows. The clamp gives a valid start
    // even when the selected row is out of range.
    const int32_t at = std::clamp(box->firstVisible + box->selectedRow, 0, count - 1);
    const int32_t to = std::clamp(at + delta, 0, count - 1);
    // Compares with the unclamped position, so a selection out of range is still put right when
    // the clamped one does not move.
    if (to == box->firstVisible + box->selectedRow) return;
    // Rows beyond the visible ones scroll into view.
    if (to < box->firstVisible) box->firstVisible = to;
    // With 5 visible rows, first row 0 and row 4 selected, moving down gives position 5: the first
    // visible row becomes 1 and the selected row stays 4.
    if (box->visibleRows > 0 && to >= box->firstVisible + box->visibleRows) box->firstVisible = to - box->visibleRows + 1;
    box->selectedRow = to - box->firstVisible;
    Compositor& c = TheCompositor();
    box->renderRows(&c);
    c.compose();
}

void QM_KernelPhone::showContacts() {
    // A list removed by a press below its rows leaves mode 1 without one: show it again.
    if (phoneMode == QM_PHONE_LIST && listShown()) return;
    clearDisplay();
    // In idle mode clearDisplay empties only the buffer; a drawn text, such as that of an ended
    // call, would stay behind the list.
    removeDisplay();
    Compositor& c = TheCompositor();
    QM_UiControl_ListBox* box = addPhoneListBox(&c);
    TheSkinWindow().bindControl(kListName, node ? node->nodeId : 0, QM_PHONE_LIST_EVENT);
    if (box) {
        for (const QM_TextEntry& contact : Logic().contacts) box->addItem(contact.text);
        box->draw(&c, &TheHitMap());
        box->renderRows(&c);
    }
    c.compose();
    phoneMode = QM_PHONE_LIST;
}

// The family is tested first, so a family name that is also a contact still reaches the
// switched-off phone. Only a given contact starts a timed call; the other two outcomes go straight
// to a scene and leave phoneMode unchanged.
void QM_KernelPhone::dial(const char* target) {
    clearDisplay();
    if (!target || !target[0]) return;
    if (isFamily(target)) {
        playBuiltIn(kShutdownBook);
    } else if (isGivenContact(target)) {
        phoneMode = QM_PHONE_DIALLING;
        countdown = QM_PHONE_RING_TICKS;
        tried = 0;
        CopyBounded(dialledNumber, sizeof dialledNumber, target);
        lastTick = GetTickCount();
        showDialling();
    } else {
        playBuiltIn(kInvalidBook);
    }
}

// "拨号中" with 6 - (countdown mod 6) of its six dots.
void QM_KernelPhone::showDialling() {
    std::string text = kDialling;
    // A call starts at 100, which gives 2 dots; 99 gives 3, 96 gives 6, and 95 starts again with
    // 1. In UTF-8 the three characters take 9 bytes, so six dots make 15, the most the buffer
    // holds.
    text.append((size_t)(6 - countdown % 6), '.');
    CopyBounded(number, sizeof number, text.c_str());
    redrawDisplay();
}

void QM_KernelPhone::dialTick() {
    if (phoneMode != QM_PHONE_DIALLING) return;
    countdown -= 1;
    // The hundredth tick ends the call before the draw for an answer, so a call has at most 99
    // draws.
    if (countdown <= 0) {
        CopyBounded(number, sizeof number, kCallEnded);
        phoneMode = QM_PHONE_IDLE;
        redrawDisplay();
        return;
    }
    int32_t& ring = PhoneRingCounter();
    // The counter carries over between calls: if the last one stopped at 5, the next call sounds
    // its first tone on its second tick.
    if (++ring >= QM_PHONE_RINGOUT_EVERY) {
        PlaySoundEffect("Ringout.wav");
        ring = 0;
    }
    showDialling();

    if (tried || LogicRandom() % QM_PHONE_ANSWER_CHANCE != 0) return;
    LogicState& s = Logic();
    // The search takes the whole logic state, so the dialled number is stored there as the current
    // place beforehand.
    CopyBounded(s.currentPlace, sizeof s.currentPlace, dialledNumber);
    const QM_IndexEntry* answer = FirstQualifying(s);
    if (!answer) {
        // One search without a result settles the call: it rings on until the countdown ends, but
        // does not search again.
        tried = 1;
        return;
    }
    phoneMode = QM_PHONE_IDLE;
    SetBookPath(s, answer->bookName, "");
    if (!RequestScene(s.bookPath, "START")) {
        // A book the scene page cannot hold: the call just ends.
        CopyBounded(number, sizeof number, kCallEnded);
        redrawDisplay();
    }
}

bool QM_KernelPhone::enter() {
    // Made at the first entry and reused later, since leaving the page does not remove it.
    if (!node) {
        node = new QM_PhonePageEventNode(this);
        addNode(node);
    }
    Compositor& c = TheCompositor();
    const QM_AppContext& app = AppContext();
    std::string background = std::string(kPhoneFolder) + "Background.qig";
    int image = LoadImageFile(background.c_str());
    // A negative handle means the picture did not load; the page then opens without a background.
    if (image >= 0) {
        qm_skin::drawAt(&c, 0, ImageAt(image), app.clientX, app.clientY);
        ReleaseImage(image);
    }
    for (const QM_PhoneKey& k : kPhoneKeys) {
        std::string stem = std::string(kPhoneFolder) + k.picture;
        addButton(k.control, k.x, k.y, (stem + "_Up.qig").c_str(), nullptr, (stem + "_Down.qig").c_str());
    }
    for (const QM_PhoneKey& k : kPhoneKeys) TheSkinWindow().bindControl(k.control, node->nodeId, k.eventId);
    c.compose();
    pageTransition();
    // Drops a call left running at the last exit, and makes the first key wipe what is still in
    // number.
    phoneMode = QM_PHONE_IDLE;
    return true;
}

bool QM_KernelPhone::step() {
    // At most one tick runs per step and lost time is not made up: after a stall of 1000 ms there
    // is one tick, not five.
    if (phoneMode == QM_PHONE_DIALLING && GetTickCount() - lastTick >= QM_PHONE_TICK_MS) {
        lastTick = GetTickCount();
        dialTick();
    }
    return StepAndReport();
}

bool QM_KernelPhone::leave() {
    SkinWindow& skin = TheSkinWindow();
    for (const QM_PhoneKey& k : kPhoneKeys) skin.removeControl(k.control);
    skin.removeControl(kListName);
    removeDisplay();
    return true;
}
