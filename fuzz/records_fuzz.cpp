// The card's records from start to shutdown: any card file opened as the game opens it, the
// settings, player and logic records read, a scene's rewards and a picture added to the album,
// everything saved, and the saved card reopened sound with the same records.
#include "qm_card.h"
#include "qm_cinema.h"
#include "qm_logic.h"
#include "qm_page_seam.h"
#include "qm_player.h"
#include "qm_settings.h"
#include "qm_sound.h"
#include "qw_hooks.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

// Sunday 14 February 2010, 09:30. With the time, the ticks and the random draw all fixed, the same
// input gives the same run.
SYSTEMTIME g_now{2010, 2, 0, 14, 9, 30, 0, 0};
void localTime(SYSTEMTIME* out) { *out = g_now; }
DWORD ticks() { return 0; }
void noSleep(DWORD) {}
int drawn() { return 1; }

// The two markers keep failures apart from data: a record of length zero gives an empty string,
// while a missing one gives "(none)". A record absent both before and after the reopening
// therefore still compares equal.
std::string record(const char* name) {
    QM_MemoryCard* card = MemoryCard();
    const QM_CardEntry* e = card ? FindRecord(card, name) : nullptr;
    if (!e) return "(none)";
    std::string bytes(e->length, '\0');
    if (e->length && !ReadRecord(card, e->id, bytes.data(), e->length)) return "(unread)";
    return bytes;
}

const char* const kRecords[] = {"SYSTEM.dat",          "Player.dat",       "Logic_PerEvent.dat", "Logic_Contact.dat",
                                "Logic_Collection.dat", "Logic_System.dat", "CgList.dat"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        qm_fuzz::workFolder();
        CreateDirectoryA("Misc", nullptr);
        static const QwTimeHooks hooks{ticks, localTime, noSleep, localTime};
        qw_set_time_hooks(&hooks);
        SetLogicRandom(drawn);
        SetSoundSwitch([] { return false; });
        return true;
    }();
    (void)ready;
    // Files set aside for an earlier input would spoil the checks below. The cards are closed
    // before the file is replaced, so the next MemoryCard() opens the new bytes.
    DeleteFileA("Misc\\0.qmc.damaged");
    DeleteFileA("Misc\\0.qmc.damaged.1");
    CloseMemoryCards();
    qm_fuzz::putFile("Misc/0.qmc", data, size);

    SystemSettings settings;
    loadSettings(MemoryCard(), settings, RECT{0, 0, 1920, 1080});
    PlayerRecord& p = Player();
    p = PlayerRecord{};
    LoadPlayer(p);
    LogicState& s = Logic();
    s = LogicState{};
    LoadLogic(s);
    // One reward of each sort: a per-event text, a contact, and the unlocking of the row named
    // CG02. The results are ignored because a collection read from the input may have no such row.
    ApplyReward(s, "#L见过夏蓝");
    ApplyReward(s, "#C夏蓝");
    ApplyReward(s, "#UCG02");
    AddCgToAlbum("CG02");
    TitleCheck(s);

    saveSettings(MemoryCard(), settings);
    SavePlayer(p);
    SaveLogic(s);
    std::vector<std::string> saved;
    // This snapshot is taken through the card that is still open, to be compared with what the
    // reopened file gives.
    for (const char* name : kRecords) saved.push_back(record(name));

    const bool setAside = GetFileAttributesA("Misc\\0.qmc.damaged") != INVALID_FILE_ATTRIBUTES;
    CloseMemoryCards();
    QM_FUZZ_CHECK(MemoryCard() != nullptr);
    // The first opening may have set the input aside, so the test is that this has not changed,
    // not that the file is absent.
    QM_FUZZ_CHECK((GetFileAttributesA("Misc\\0.qmc.damaged") != INVALID_FILE_ATTRIBUTES) == setAside);
    QM_FUZZ_CHECK(GetFileAttributesA("Misc\\0.qmc.damaged.1") == INVALID_FILE_ATTRIBUTES);
    for (size_t i = 0; i < saved.size(); ++i) QM_FUZZ_CHECK(record(kRecords[i]) == saved[i]);

    // Read again, the records give the same state.
    LogicState t;
    // Loading into a fresh state shows that the records alone carry it. Lists are compared by size
    // only, as their bytes were compared above.
    LoadLogic(t);
    QM_FUZZ_CHECK(t.contacts.size() == s.contacts.size() && t.perEvents.size() == s.perEvents.size());
    QM_FUZZ_CHECK(std::strcmp(t.impression, s.impression) == 0);
    CloseMemoryCards();
    return 0;
}
