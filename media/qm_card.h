// The memory card "Misc\0.qmc": a fixed-size container of named records in 256-byte blocks.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct QM_CardHeader {
    uint32_t magic;  // 0x0132B607
    uint32_t blockSize;
    uint32_t entryCount;
    uint32_t freeBlocks;
};
struct QM_CardEntry {
    uint32_t id;      // index + 1, fixed for the life of the card
    uint32_t length;  // bytes of the record, 0 when free
    uint8_t state;    // 0 in use, 1 or 2 protected, 3 free
    char name[51];    // NUL-terminated, at most 50 characters
};
#pragma pack(pop)
static_assert(sizeof(QM_CardHeader) == 16);
static_assert(sizeof(QM_CardEntry) == 60);

struct QM_MemoryCard;  // an open card, defined in qm_card.cpp

// The most bytes any reader takes from one record: the game's records are a few KiB.
constexpr uint32_t QM_RECORD_READ_MAX = 4u << 20;

// Opens card 0 and appends it to the card list; true on success.
bool OpenMemoryCard();
// Card 0, opened first when the card list is empty; null when it cannot be opened.
QM_MemoryCard* MemoryCard();
// The first entry named exactly `name`, or null.
const QM_CardEntry* FindRecord(QM_MemoryCard* card, const char* name);
// Copies up to `length` bytes of record `id` into buffer; 1, or 0 when the card holds no data.
int ReadRecord(QM_MemoryCard* card, uint32_t id, void* buffer, uint32_t length);
// Stores `length` bytes under `name`, replacing an older record of that name; 1 or 0.
int WriteRecord(QM_MemoryCard* card, const char* name, const void* data, uint32_t length);
// Releases an entry and its blocks; 1 or 0.
int FreeEntry(QM_MemoryCard* card, const QM_CardEntry* entry);
// Closes every open card (at exit, and between tests).
void CloseMemoryCards();
