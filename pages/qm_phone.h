// The phone: a keypad, a one-line display and the contact list. Calls to the family reach a
// switched-off phone, unknown numbers one that does not exist; a contact that a scene gave
// the player rings until a scene of the trigger index answers or the call times out.
#pragma once

#include "qm_compositor.h"
#include "qm_event.h"
#include "qm_kernel.h"

#include <cstdint>

// Phone modes.
constexpr int32_t QM_PHONE_IDLE = 0;
constexpr int32_t QM_PHONE_LIST = 1;
constexpr int32_t QM_PHONE_TYPING = 2;
constexpr int32_t QM_PHONE_DIALLING = 3;

constexpr int QM_PHONE_NUMBER_SIZE = 16;  // 15 characters and the NUL
constexpr int QM_PHONE_KEYS = 20;
constexpr int32_t QM_PHONE_LIST_EVENT = 20;
constexpr int32_t QM_PHONE_RING_TICKS = 100;    // ticks of one call
constexpr DWORD QM_PHONE_TICK_MS = 200;         // shortest time between two ticks
constexpr int32_t QM_PHONE_RINGOUT_EVERY = 7;   // ticks between two ring-back tones
constexpr int32_t QM_PHONE_ANSWER_CHANCE = 10;  // 1 in this many per tick

struct QM_PhoneKey {
    const char* control;
    const char* picture;  // key in the picture names
    int32_t x, y;
    int32_t eventId;
};
extern const QM_PhoneKey kPhoneKeys[QM_PHONE_KEYS];

class QM_KernelPhone;

class QM_PhonePageEventNode : public QM_EventNode {
public:
    explicit QM_PhonePageEventNode(QM_KernelPhone* page) : page_(page) {}
    int32_t handleEvent(int32_t eventId, const char* controlName, QM_EventValue value) override;
    void detach() { page_ = nullptr; }

private:
    QM_KernelPhone* page_;
};

class QM_KernelPhone : public QM_Kernel {
public:
    QM_KernelPhone();
    ~QM_KernelPhone() override;
    bool step() override;
    bool enter() override;
    bool leave() override;

    // What the keys do; the event node calls them.
    void typeKey(char key);
    void cancel();
    void dialup();
    void hangup();
    void clearOnly();  // OK, MailList, WriteMail
    void moveSelection(int delta);
    // Places the call (null or empty: nothing is dialled).
    void dial(const char* number);
    // One dialling tick now, whatever time has passed.
    void dialTick();

    QM_PhonePageEventNode* node = nullptr;  // owned by the event node list
    int32_t phoneMode = QM_PHONE_IDLE;
    uint8_t tried = 0;
    int32_t countdown = 0;
    uint32_t displayTextId = QM_TEXT_NONE;
    char number[QM_PHONE_NUMBER_SIZE] = {};
    char dialledNumber[QM_PHONE_NUMBER_SIZE] = {};
    DWORD lastTick = 0;

private:
    void clearDisplay();
    void removeDisplay();
    void redrawDisplay();
    void showContacts();
    void showDialling();
    bool listShown() const;
    bool full() const;
};

// Ticks since the last ring-back tone, shared by every call.
int32_t& PhoneRingCounter();
