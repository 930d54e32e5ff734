// The Vac: the tool's store of named arrays of text slots. The project (conditions,
// rewards and every step) lives in it for the whole run of the tool.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

constexpr uint32_t kVacTag = 0x04624861;
constexpr int kVacSlotSize = 1024;  // every slot holds at most 1023 bytes and its terminator

struct VacRecord {
    std::string name;  // at most 1023 bytes
    uint32_t tag = kVacTag;
    const char* typeMark = "s";
    int32_t count = 0;
    int32_t slotSize = kVacSlotSize;
    std::vector<std::string> slots;  // each shorter than kVacSlotSize
};

using VacHandle = VacRecord*;

class Vac {
public:
    Vac() = default;
    Vac(const Vac&) = delete;
    Vac& operator=(const Vac&) = delete;

    // Appends a record of `count` empty slots (a negative count gives none); an existing
    // record of the same name is not looked for.
    VacHandle Create(const char* name, int32_t count);
    // Removes the first record of that name.
    void Delete(const char* name);
    // First record of that name; the last record found is tried first.
    VacHandle Find(const char* name);
    int32_t Count(const char* name);
    // Copies slot `index` into a kVacSlotSize-byte buffer; nothing for a stale, foreign
    // or null handle or an index out of range.
    void Get(VacHandle h, int32_t index, char* out) const;
    void Set(VacHandle h, int32_t index, const char* text);
    // Grows a record to at least `count` slots; the new ones are empty.
    void Extend(VacHandle h, int32_t count);

    size_t size() const { return records_.size(); }
    void Clear();

private:
    bool valid(VacHandle h) const { return h && live_.count(h) && h->tag == kVacTag; }

    std::list<std::unique_ptr<VacRecord>> records_;  // creation order
    std::unordered_set<const VacRecord*> live_;
    VacRecord* cache_ = nullptr;
};

// The tool's one Vac.
Vac& TheVac();

VacHandle VacCreate(const char* name, int32_t count);
void VacDelete(const char* name);
VacHandle VacFind(const char* name);
int32_t VacCount(const char* name);
void VacGet(VacHandle h, int32_t index, char* out);
void VacSet(VacHandle h, int32_t index, const char* text);
