#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "qm_file.h"
#include "qm_logic.h"
#include "qm_sound.h"

namespace {

QM_PageSeam* g_seam = nullptr;

constexpr int kIndexStrings = 7;     // the count, then the six conditions
constexpr uint32_t kStringMax = 256; // NUL included

// Reads one NUL-terminated string of at most 256 bytes from data at pos.
bool nextString(const uint8_t* data, uint32_t size, uint32_t& pos, char (&out)[256]) {
    for (uint32_t n = 0; n < kStringMax; ++n) {
        if (pos + n >= size) return false;
        if (data[pos + n] == 0) {
            std::memset(out, 0, sizeof out);
            std::memcpy(out, data + pos, n);
            pos += n + 1;
            return true;
        }
    }
    return false;
}

bool endsWithIdx(const char* name, size_t len) {
    if (len < 4) return false;
    const char* ext = name + len - 4;
    return ext[0] == '.' && (ext[1] | 0x20) == 'i' && (ext[2] | 0x20) == 'd' && (ext[3] | 0x20) == 'x';
}

// One .idx file of the current directory; false when it is not a valid index file or its book name is
// longer than the scene page can take (such a book could never be played under its own name).
bool readIndexFile(const char* fileName, QM_IndexEntry& e) {
    size_t len = std::strlen(fileName);
    if (!endsWithIdx(fileName, len)) return false;
    size_t bookLen = len - 3 + 4;
    if (bookLen > (size_t)kBookNameMax) return false;

    QM_File f = QM_File::openRead(fileName);
    if (!f.ok()) return false;
    int64_t size = f.size();
    if (size <= 0) return false;
    // Nothing after the seventh string is read.
    uint32_t want = (uint32_t)std::min<int64_t>(size, kIndexStrings * kStringMax);
    uint8_t data[kIndexStrings * kStringMax];
    if (!f.read(data, want)) return false;

    uint32_t pos = 0;
    char count[256];
    if (!nextString(data, want, pos, count)) return false;
    if (std::strtol(count, nullptr, 10) != 6) return false;
    char(*fields[6])[256] = {&e.Time, &e.Option, &e.Actor, &e.PerEvent, &e.Impression, &e.Flag};
    for (auto* field : fields)
        if (!nextString(data, want, pos, *field)) return false;

    std::memset(e.bookName, 0, sizeof e.bookName);
    std::memcpy(e.bookName, fileName, len - 3);
    std::memcpy(e.bookName + len - 3, "book", 4);
    return true;
}

bool hasEvent(const LogicState& s, const char* mark) {
    for (const QM_TextEntry& t : s.perEvents)
        if (std::strcmp(t.text, mark) == 0) return true;
    return false;
}

bool timeHolds(LogicState& s, const char* t) {
    if (std::strcmp(t, "无限制") == 0) return true;
    if (std::strcmp(t, "随机") == 0) {
        if (s.randomDraw != 1) return false;
        s.randomDraw = (uint32_t)(LogicRandom() % 6);
        return true;
    }
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(t, kTimeConditions[2 + i]) == 0) return Clock().now.wHour / 6 == i;
    return false;
}

// Fixes the place index e the actor test uses.
bool optionHolds(const LogicState& s, const char* option, int& e) {
    if (std::strcmp(option, "无限制") == 0) {
        e = PlaceIndexOfId(s.currentPlace);
        return true;
    }
    for (int i = 1; i <= kPlaceCount; ++i) {
        if (std::strcmp(option, kPlaces[i].name) == 0) {
            e = i;
            return std::strcmp(s.currentPlace, kPlaces[i].id) == 0;
        }
    }
    // While the phone rings through, the dialled contact stands where a place would: an entry
    // naming that contact is the answer of that person, at no known place (index 0).
    if (option[0] && PlaceIndexOfId(s.currentPlace) == 0 && std::strcmp(option, s.currentPlace) == 0) {
        e = 0;
        return true;
    }
    return false;
}

bool actorHolds(const LogicState& s, const char* actor, int e) {
    if (std::strcmp(actor, "无") == 0) return true;
    for (int c = 1; c <= kCharacterCount; ++c)
        if (std::strcmp(actor, kCharacterNames[c]) == 0) return s.charactersAt[e] == (uint32_t)c;
    return false;
}

void copyText(char* dst, size_t cap, const char* src) {
    std::strncpy(dst, src, cap - 1);
    dst[cap - 1] = '\0';
}

bool fitsScene(const char* text) { return !text || std::strlen(text) <= (size_t)kSceneTextMax; }

}  // namespace

const char* const kTimeConditions[kTimeConditionCount] = {"无限制", "随机", "时段A(0~6)", "时段B(7~12)", "时段C(13~18)",
                                                            "时段D(19~24)"};

void SetPageSeam(QM_PageSeam* seam) { g_seam = seam; }
QM_PageSeam* PageSeam() { return g_seam; }

void ScanIndex(LogicState& s, const char* folder) {
    s.index.clear();
    char saved[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, saved);
    if (n == 0 || n >= MAX_PATH) return;  // could not come back, so do not leave
    // A missing folder must not make us list the game's own folder.
    if (!SetCurrentDirectoryA(folder)) return;

    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA("*.idx", &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            fd.cFileName[MAX_PATH - 1] = '\0';
            QM_IndexEntry e;
            if (readIndexFile(fd.cFileName, e)) s.index.push_back(e);
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    SetCurrentDirectoryA(saved);
}

bool EntryQualifies(LogicState& s, const QM_IndexEntry& e) {
    if (!timeHolds(s, e.Time)) return false;
    int place = 0;
    if (!optionHolds(s, e.Option, place)) return false;
    if (!actorHolds(s, e.Actor, place)) return false;
    if (std::strcmp(e.PerEvent, "无") != 0 && !hasEvent(s, e.PerEvent)) return false;
    // "无" asks for no title, as it asks for no event or actor: it holds whatever title is worn.
    if (std::strcmp(e.Impression, "无") != 0 && std::strcmp(e.Impression, s.impression) != 0) return false;
    if (std::strcmp(e.Flag, "仅执行一次") == 0 && hasEvent(s, e.bookName)) return false;
    return true;
}

const QM_IndexEntry* FirstQualifying(LogicState& s) {
    for (const QM_IndexEntry& e : s.index)
        if (EntryQualifies(s, e)) return &e;
    return nullptr;
}

bool ChooseBook(LogicState& s, const char* placeId) {
    copyText(s.currentPlace, sizeof s.currentPlace, placeId ? placeId : "");
    if (const QM_IndexEntry* e = FirstQualifying(s))
        SetBookPath(s, e->bookName, "");
    else
        SetBookPath(s, s.currentPlace, ".book");
    return true;
}

void SetBookPath(LogicState& s, const char* name, const char* extension) {
    // 16 + 255 + 5 bytes always fit the 512 of bookPath
    size_t folder = std::strlen(kBooksFolder);
    size_t n = 0;
    while (n < 255 && name[n]) ++n;
    size_t x = std::strlen(extension);
    std::memset(s.bookPath, 0, sizeof s.bookPath);
    std::memcpy(s.bookPath, kBooksFolder, folder);
    std::memcpy(s.bookPath + folder, name, n);
    std::memcpy(s.bookPath + folder + n, extension, x);
}

bool VisitPlace(const char* placeId) {
    LogicState& s = Logic();
    ChooseBook(s, placeId);
    PlaySoundEffect("footstep.wav");
    // A path the scene page would cut would play some other book.
    if (!g_seam || !fitsScene(s.bookPath)) return false;
    g_seam->setSceneBook(s.bookPath, "START");
    g_seam->switchTo("Cinema");
    return true;
}

bool RequestScene(const char* book, const char* section) {
    if (!g_seam || !fitsScene(book) || !fitsScene(section)) return false;
    const char* current = g_seam->currentName();
    if (current && std::strcmp(current, "Minimize") == 0) {
        g_seam->parkSceneRequest(book, section);
        return true;
    }
    g_seam->setSceneBook(book, section);
    g_seam->switchTo("Cinema");
    return true;
}
