// The memory card: opening any file as card 0 (a damaged one is set aside and replaced), reading
// every record it lists, and a record written then read back from the reopened card.
#include "qm_card.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "fuzz_support.h"

namespace {

// Names of the first entries, as the file's directory has them (when it has one).
std::vector<std::string> listedNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names = {"SYSTEM.dat", "Player.dat", "CgList.dat", "Logic_System.dat"};
    for (size_t off = 16; off + 60 <= size && names.size() < 24; off += 60)
        names.emplace_back(reinterpret_cast<const char*>(data + off + 9), strnlen((const char*)data + off + 9, 51));
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm_fuzz::workFolder();
    CreateDirectoryA("Misc", nullptr);
    DeleteFileA("Misc\\0.qmc.damaged");
    DeleteFileA("Misc\\0.qmc.damaged.1");
    CloseMemoryCards();
    qm_fuzz::putFile("Misc/0.qmc", data, size);
    QM_MemoryCard* card = MemoryCard();
    QM_FUZZ_CHECK(card);
    const bool setAside = GetFileAttributesA("Misc\\0.qmc.damaged") != INVALID_FILE_ATTRIBUTES;
    for (const std::string& name : listedNames(data, size)) {
        const QM_CardEntry* e = FindRecord(card, name.c_str());
        if (!e) continue;
        // An open card's lengths are what its blocks hold, so reading one whole is safe.
        std::vector<uint8_t> bytes(e->length);
        QM_FUZZ_CHECK(ReadRecord(card, e->id, bytes.data(), e->length) == 1);
    }
    static const uint8_t kRecord[300] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const uint32_t length = size ? data[size - 1] + 20u : 20u;
    if (WriteRecord(card, "Fuzz.dat", kRecord, length) == 1) {
        CloseMemoryCards();
        card = MemoryCard();
        const QM_CardEntry* e = FindRecord(card, "Fuzz.dat");
        QM_FUZZ_CHECK(e && e->length == length);
        uint8_t back[300];
        QM_FUZZ_CHECK(ReadRecord(card, e->id, back, length) == 1);
        QM_FUZZ_CHECK(std::memcmp(back, kRecord, length) == 0);
        // What the game wrote reopens sound: nothing new is set aside.
        QM_FUZZ_CHECK((GetFileAttributesA("Misc\\0.qmc.damaged") != INVALID_FILE_ATTRIBUTES) == setAside);
        QM_FUZZ_CHECK(GetFileAttributesA("Misc\\0.qmc.damaged.1") == INVALID_FILE_ATTRIBUTES);
    }
    CloseMemoryCards();
    return 0;
}
