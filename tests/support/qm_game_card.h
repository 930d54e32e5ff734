// The memory card of a copied game folder, read and written from outside the game.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "qm_card.h"
#include "qm_settings.h"

namespace qm_test {

// Runs f with `dir` as current folder (the card and pictures are found from there) and no
// card left open before or after.
template <class F>
void inFolder(const std::filesystem::path& dir, F f) {
    char old[MAX_PATH];
    GetCurrentDirectoryA(sizeof old, old);
    SetCurrentDirectoryA(dir.string().c_str());
    CloseMemoryCards();
    f();
    CloseMemoryCards();
    SetCurrentDirectoryA(old);
}

// A copy of the game folder at `dir` whose card already holds an accepted agreement and no
// start book, so the game goes straight to its window and the calendar page.
inline bool prepareAcceptedGame(const std::string& gameDir, const std::filesystem::path& dir, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy(gameDir, dir, fs::copy_options::recursive, ec);
    if (ec) {
        why = "cannot copy " + gameDir + ": " + ec.message();
        return false;
    }
    fs::remove(dir / "Misc" / "0.qmc", ec);
    fs::remove(dir / "Data" / "Game" / "Books" / "Start.book", ec);
    fs::create_directories(dir / "Misc", ec);
    bool ok = false;
    inFolder(dir, [&] {
        SystemSettings s;
        s.agreementPending = 0;
        QM_MemoryCard* card = MemoryCard();
        ok = card && saveSettings(card, s);
    });
    if (!ok) why = "cannot write the memory card";
    return ok;
}

// What a card written by the game's shutdown lacks: the records only the shutdown writes, and
// the settings of an accepted agreement with the window at (windowX, windowY). Empty when the
// card holds them all.
inline std::string shutdownCardFaults(QM_MemoryCard* c, int windowX, int windowY) {
    if (!c) return "no card";
    std::string faults;
    for (const char* r : {"Player.dat", "Logic_PerEvent.dat", "Logic_Contact.dat", "Logic_Collection.dat",
                          "Logic_System.dat"})
        if (!FindRecord(c, r)) faults += std::string("no ") + r + "; ";
    SystemSettings s;
    if (!loadSettings(c, s, RECT{0, 0, 1 << 20, 1 << 20})) return faults + "no settings";
    if (s.agreementPending != 0) faults += "agreement still pending; ";
    if (s.windowX != windowX || s.windowY != windowY)
        faults += "window saved at " + std::to_string(s.windowX) + "," + std::to_string(s.windowY) + "; ";
    return faults;
}

}  // namespace qm_test
