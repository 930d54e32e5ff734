// The memory card: the whole file lives in memory; every change is built as a new image,
// written to a temporary file beside the card and renamed over it, so a crash at any
// moment leaves either the old or the new card on disk.
#include "qm_card.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "qm_file.h"

namespace {

constexpr uint32_t kMagic = 0x0132B607;
constexpr uint32_t kFreshBlockSize = 256;
constexpr uint32_t kFreshEntryCount = 512;
constexpr uint8_t kStateInUse = 0;
constexpr uint8_t kStateFree = 3;
constexpr size_t kNameField = sizeof(QM_CardEntry::name);
constexpr size_t kMaxName = kNameField - 1;
// Far above anything the game makes (160 KiB); anything larger is not a card of ours and
// would not fit the memory of a 32-bit process anyway.
constexpr uint64_t kMaxCardBytes = 64u * 1024 * 1024;
// How many kept copies of damaged cards may pile up before we stop replacing the card.
constexpr int kMaxKeptCopies = 1000;

// The header, directory and block area of a card image. Valid only while the image's
// buffer is neither resized nor freed.
struct CardView {
    uint8_t* base = nullptr;
    uint32_t blockSize = 0;
    uint32_t entryCount = 0;

    explicit CardView(std::vector<uint8_t>& image) : base(image.data()) {
        blockSize = header()->blockSize;
        entryCount = header()->entryCount;
    }
    QM_CardHeader* header() const { return reinterpret_cast<QM_CardHeader*>(base); }
    QM_CardEntry* entry(uint32_t i) const {
        return reinterpret_cast<QM_CardEntry*>(base + sizeof(QM_CardHeader) + sizeof(QM_CardEntry) * (size_t)i);
    }
    uint8_t* block(uint32_t k) const {
        return base + sizeof(QM_CardHeader) + sizeof(QM_CardEntry) * (size_t)entryCount +
               (4 + (size_t)blockSize) * k;
    }
    uint32_t owner(uint32_t k) const {
        uint32_t v;
        std::memcpy(&v, block(k), 4);
        return v;
    }
    void setOwner(uint32_t k, uint32_t id) const { std::memcpy(block(k), &id, 4); }
    uint8_t* data(uint32_t k) const { return block(k) + 4; }
};

// Bytes that header, directory and block area of the declared geometry take, or 0 when
// the geometry is empty or too large to be a card.
uint64_t declaredSize(uint32_t blockSize, uint32_t entryCount) {
    if (blockSize == 0 || entryCount == 0) return 0;
    const uint64_t perEntry = sizeof(QM_CardEntry) + 4 + (uint64_t)blockSize;
    if (entryCount > (kMaxCardBytes - sizeof(QM_CardHeader)) / perEntry) return 0;
    return sizeof(QM_CardHeader) + perEntry * entryCount;
}

// Whether an image read from disk is a card every operation can trust.
bool isSound(std::vector<uint8_t>& image) {
    if (image.size() < sizeof(QM_CardHeader)) return false;
    QM_CardHeader h;
    std::memcpy(&h, image.data(), sizeof h);
    if (h.magic != kMagic) return false;
    const uint64_t need = declaredSize(h.blockSize, h.entryCount);
    if (need == 0 || image.size() < need) return false;

    CardView v(image);
    for (uint32_t i = 0; i < v.entryCount; ++i) {
        const QM_CardEntry* e = v.entry(i);
        if (e->id != i + 1) return false;
        if (std::memchr(e->name, 0, kNameField) == nullptr) return false;
        if (e->state > kStateFree) return false;
    }
    uint32_t freeBlocks = 0;
    std::vector<uint32_t> owned;
    try {
        owned.assign(v.entryCount, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t k = 0; k < v.entryCount; ++k) {
        const uint32_t o = v.owner(k);
        if (o == 0) {
            ++freeBlocks;
            continue;
        }
        if (o > v.entryCount) return false;
        // A free entry owning data would hand stale bytes to the next record it takes.
        if (v.entry(o - 1)->state == kStateFree) return false;
        ++owned[o - 1];
    }
    // A length beyond what the entry's blocks hold would have readers allocate and copy
    // bytes the card does not have.
    for (uint32_t i = 0; i < v.entryCount; ++i)
        if (v.entry(i)->length > (uint64_t)owned[i] * v.blockSize) return false;
    return freeBlocks == h.freeBlocks;
}

enum class ReadResult { ok, missing, unreadable };

ReadResult readCardFile(const char* path, std::vector<uint8_t>& out) {
    QM_File f = QM_File::openRead(path);
    if (!f.ok()) return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? ReadResult::missing
                                                                            : ReadResult::unreadable;
    const int64_t n = f.size();
    if (n < 0 || (uint64_t)n > kMaxCardBytes) return ReadResult::unreadable;
    try {
        out.assign((size_t)n, 0);
    } catch (const std::bad_alloc&) {
        return ReadResult::unreadable;
    }
    if (n > 0 && !f.read(out.data(), (uint32_t)n)) return ReadResult::unreadable;
    return ReadResult::ok;
}

// Writes the image beside the card, flushes it and renames it over the card.
bool replaceFile(const char* path, const std::vector<uint8_t>& image) {
    char tmp[MAX_PATH];
    if (std::snprintf(tmp, sizeof tmp, "%s.tmp", path) >= (int)sizeof tmp) return false;
    {
        QM_File f = QM_File::create(tmp);
        if (!f.ok()) return false;
        bool good = f.write(image.data(), (uint32_t)image.size()) && f.flush();
        if (!f.close()) good = false;
        if (!good) {
            DeleteFileA(tmp);
            return false;
        }
    }
    if (!MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(tmp);
        return false;
    }
    return true;
}

// Moves a card we are about to replace out of the way, under a name no earlier kept copy
// has, so the player can still recover it.
bool keepAside(const char* path) {
    char aside[MAX_PATH];
    for (int n = 0; n < kMaxKeptCopies; ++n) {
        const int len = n == 0 ? std::snprintf(aside, sizeof aside, "%s.damaged", path)
                               : std::snprintf(aside, sizeof aside, "%s.damaged.%d", path, n);
        if (len < 0 || len >= (int)sizeof aside) return false;
        if (GetFileAttributesA(aside) != INVALID_FILE_ATTRIBUTES) continue;
        // Without MOVEFILE_REPLACE_EXISTING an existing copy is never overwritten.
        return MoveFileExA(path, aside, 0) != 0;
    }
    return false;
}

bool createFresh(const char* path) {
    std::vector<uint8_t> image;
    try {
        image.assign((size_t)declaredSize(kFreshBlockSize, kFreshEntryCount), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const QM_CardHeader h{kMagic, kFreshBlockSize, kFreshEntryCount, kFreshEntryCount};
    std::memcpy(image.data(), &h, sizeof h);
    CardView v(image);
    for (uint32_t i = 0; i < v.entryCount; ++i) {
        v.entry(i)->id = i + 1;
        v.entry(i)->state = kStateFree;
    }
    return replaceFile(path, image);
}

// Releases entry index i and its blocks inside an image.
void releaseEntry(const CardView& v, uint32_t i) {
    QM_CardEntry* e = v.entry(i);
    const uint32_t id = e->id;
    e->length = 0;
    e->state = kStateFree;
    std::memset(e->name, 0, kNameField);
    for (uint32_t k = 0; k < v.entryCount; ++k) {
        if (v.owner(k) != id) continue;
        std::memset(v.block(k), 0, 4 + (size_t)v.blockSize);
        ++v.header()->freeBlocks;
    }
}

}  // namespace

struct QM_MemoryCard {
    std::vector<uint8_t> bytes;
    QM_CardHeader* header = nullptr;
    QM_CardEntry* directory = nullptr;
    char path[256] = {};

    // Makes `image` (same size as the card) the card's content: on disk first, then in
    // memory. The buffer is copied into, never replaced, so entries handed out stay valid.
    bool commit(const std::vector<uint8_t>& image) {
        if (!replaceFile(path, image)) return false;
        std::memcpy(bytes.data(), image.data(), bytes.size());
        return true;
    }
    bool copyImage(std::vector<uint8_t>& image) const {
        try {
            image = bytes;
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

namespace {

std::vector<std::unique_ptr<QM_MemoryCard>>& cardList() {
    static std::vector<std::unique_ptr<QM_MemoryCard>> list;
    return list;
}

bool usable(const QM_MemoryCard* card) { return card && card->header && !card->bytes.empty(); }

}  // namespace

bool OpenMemoryCard() {
    auto& list = cardList();
    // A second copy of card 0 in memory would let one copy undo the other's writes.
    if (!list.empty()) return true;

    std::unique_ptr<QM_MemoryCard> card(new (std::nothrow) QM_MemoryCard);
    if (!card) return false;
    std::snprintf(card->path, sizeof card->path, "%s\\%u%s", "Misc", 0u, ".qmc");

    const ReadResult r = readCardFile(card->path, card->bytes);
    if (r != ReadResult::ok || !isSound(card->bytes)) {
        if (r != ReadResult::missing && !keepAside(card->path)) return false;
        if (!createFresh(card->path)) return false;
        if (readCardFile(card->path, card->bytes) != ReadResult::ok || !isSound(card->bytes)) return false;
    }
    card->header = reinterpret_cast<QM_CardHeader*>(card->bytes.data());
    card->directory = reinterpret_cast<QM_CardEntry*>(card->bytes.data() + sizeof(QM_CardHeader));
    try {
        list.push_back(std::move(card));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

QM_MemoryCard* MemoryCard() {
    auto& list = cardList();
    if (list.empty() && !OpenMemoryCard()) return nullptr;
    return list.front().get();
}

const QM_CardEntry* FindRecord(QM_MemoryCard* card, const char* name) {
    if (!usable(card) || !name) return nullptr;
    const uint32_t n = card->header->entryCount;
    for (uint32_t i = 0; i < n; ++i) {
        const QM_CardEntry* e = &card->directory[i];
        if (e->state != kStateFree && std::strcmp(e->name, name) == 0) return e;
    }
    return nullptr;
}

int ReadRecord(QM_MemoryCard* card, uint32_t id, void* buffer, uint32_t length) {
    if (!usable(card) || id == 0 || (length > 0 && !buffer)) return 0;
    CardView v(card->bytes);
    if (id > v.entryCount) return 1;
    // The last block's zero padding is not part of the record: the caller's buffer beyond
    // the record stays as it was.
    const uint32_t recordLength = v.entry(id - 1)->length;
    if (length > recordLength) length = recordLength;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    for (uint32_t k = 0; k < v.entryCount && copied < length; ++k) {
        if (v.owner(k) != id) continue;
        const uint32_t n = length - copied < v.blockSize ? length - copied : v.blockSize;
        std::memcpy(out + copied, v.data(k), n);
        copied += n;
    }
    return 1;
}

int WriteRecord(QM_MemoryCard* card, const char* name, const void* data, uint32_t length) {
    if (!usable(card) || !name || (length > 0 && !data)) return 0;
    size_t nameLen = 0;
    while (nameLen <= kMaxName && name[nameLen] != 0) ++nameLen;
    if (nameLen == 0 || nameLen > kMaxName) return 0;

    const QM_CardHeader* h = card->header;
    // Room for the new bytes besides the old version's.
    if ((uint64_t)h->freeBlocks * h->blockSize < length) return 0;

    const uint32_t n = h->entryCount;
    uint32_t index = n;
    bool replacing = false;
    for (uint32_t i = 0; i < n; ++i) {
        const QM_CardEntry& e = card->directory[i];
        if (e.state != kStateFree && std::strcmp(e.name, name) == 0) {
            if (e.state == 1 || e.state == 2) return 0;
            index = i;
            replacing = true;
            break;
        }
    }
    if (!replacing) {
        for (uint32_t i = 0; i < n && index == n; ++i)
            if (card->directory[i].state == kStateFree) index = i;
        if (index == n) return 0;
    }

    std::vector<uint8_t> image;
    if (!card->copyImage(image)) return 0;
    CardView v(image);
    if (replacing) releaseEntry(v, index);

    QM_CardEntry* e = v.entry(index);
    e->length = length;
    e->state = kStateInUse;
    std::memset(e->name, 0, kNameField);
    std::memcpy(e->name, name, nameLen);

    const uint8_t* src = static_cast<const uint8_t*>(data);
    uint32_t stored = 0;
    for (uint32_t k = 0; k < v.entryCount && stored < length; ++k) {
        if (v.owner(k) != 0) continue;
        const uint32_t chunk = length - stored < v.blockSize ? length - stored : v.blockSize;
        v.setOwner(k, e->id);
        std::memcpy(v.data(k), src + stored, chunk);
        std::memset(v.data(k) + chunk, 0, v.blockSize - chunk);
        stored += chunk;
        --v.header()->freeBlocks;
    }
    return card->commit(image) ? 1 : 0;
}

int FreeEntry(QM_MemoryCard* card, const QM_CardEntry* entry) {
    if (!usable(card) || !entry) return 0;
    const uint32_t id = entry->id;
    if (id == 0 || id > card->header->entryCount) return 0;
    std::vector<uint8_t> image;
    if (!card->copyImage(image)) return 0;
    releaseEntry(CardView(image), id - 1);
    return card->commit(image) ? 1 : 0;
}

void CloseMemoryCards() { cardList().clear(); }
