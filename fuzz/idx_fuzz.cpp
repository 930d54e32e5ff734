// Trigger indexes (.idx) and their conditions: any file read with the books' index, then every
// entry's conditions evaluated at a time and with a title the input picks, and a book chosen at
// every place.
#include "qm_logic.h"
#include "qm_page_seam.h"
#include "qm_player.h"
#include "qw_hooks.h"

#include <windows.h>

#include <cstring>

#include "fuzz_support.h"

namespace {

SYSTEMTIME g_now{};
void localTime(SYSTEMTIME* out) { *out = g_now; }
DWORD ticks() { return 0; }
void noSleep(DWORD) {}
int g_randomValue = 0;
int drawn() { return g_randomValue; }

struct QuietSeam : QM_PageSeam {
    bool switchTo(const char*) override { return true; }
    const char* currentName() const override { return "Map"; }
    const char* previousName() const override { return "BIOS"; }
    void setSceneBook(const char*, const char*) override {}
    void parkSceneRequest(const char*, const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietSeam seam;
    static const bool ready = [] {
        qm_fuzz::workFolder();
        CreateDirectoryA("Books", nullptr);
        CreateDirectoryA("Misc", nullptr);
        static const QwTimeHooks hooks{ticks, localTime, noSleep, localTime};
        qw_set_time_hooks(&hooks);
        SetLogicRandom(drawn);
        SetPageSeam(&seam);
        return true;
    }();
    (void)ready;
    if (size < 4) return 0;
    // Four bytes of circumstances: hour, day of week, a random draw and a title; the rest is the index.
    g_now = SYSTEMTIME{2010, 2, (WORD)(data[1] % 7), (WORD)(1 + data[1] % 28), (WORD)(data[0] % 24), 0, 0, 0};
    g_randomValue = data[2];
    qm_fuzz::putFile("Books/a.idx", data + 4, size - 4);

    LogicState& s = Logic();
    s = LogicState{};
    BuildDefaultCollection(s);
    static const char* const kTitles[] = {"无", "大师", "", "夏蓝"};
    std::strcpy(s.impression, kTitles[data[3] % 4]);
    s.randomDraw = data[2] % 6;
    SetPlayerDefaults(Player());
    ScanIndex(s, "Books");
    for (const QM_IndexEntry& e : s.index) {
        QM_FUZZ_CHECK(strnlen(e.bookName, sizeof e.bookName) < sizeof e.bookName);
        EntryQualifies(s, e);
    }
    FirstQualifying(s);
    for (int i = 1; i <= kPlaceCount; ++i) {
        ChooseBook(s, kPlaces[i].id);
        QM_FUZZ_CHECK(strnlen(s.bookPath, sizeof s.bookPath) < sizeof s.bookPath);
    }
    return 0;
}
