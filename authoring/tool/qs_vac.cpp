/*
 * Stores records in a list of owned pointers and hands out their raw addresses as handles, which
 * stay put while other records come and go. live_ holds the addresses of existing records, and
 * Get, Set and Extend look a handle up there before following it. cache_ remembers the last record
 * Find returned, so whatever removes a record must also clear it from live_ and cache_. The free
 * functions at the end pass on to the one store of TheVac().
 */
#include "qs_vac.h"

#include <cstring>

namespace {

// Texts are cut to what a slot (or a name field) can hold with its terminator.
std::string bounded(const char* text) {
    if (!text) return std::string();
    size_t n = strnlen(text, kVacSlotSize - 1);
    return std::string(text, n);
}

}  // namespace

VacHandle Vac::Create(const char* name, int32_t count) {
    auto r = std::make_unique<VacRecord>();
    r->name = bounded(name);
    r->count = count > 0 ? count : 0;
    r->slots.resize((size_t)r->count);
    VacHandle h = r.get();
    records_.push_back(std::move(r));
    live_.insert(h);
    return h;
}

void Vac::Delete(const char* name) {
    if (!name) return;
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if ((*it)->name == name) {
            // cache_ and live_ must let go of the record before erase frees it; otherwise Find
            // would follow a dangling pointer.
            VacRecord* r = it->get();
            if (cache_ == r) cache_ = nullptr;
            live_.erase(r);
            r->tag = 0;
            records_.erase(it);
            return;
        }
    }
}

VacHandle Vac::Find(const char* name) {
    if (!name) return nullptr;
    if (cache_ && cache_->name == name) return cache_;
    for (auto& r : records_) {
        if (r->name == name) {
            cache_ = r.get();
            return cache_;
        }
    }
    return nullptr;
}

int32_t Vac::Count(const char* name) {
    VacHandle h = Find(name);
    return h ? h->count : 0;
}

void Vac::Get(VacHandle h, int32_t index, char* out) const {
    if (!out || !valid(h) || index < 0 || index >= h->count) return;
    const std::string& s = h->slots[(size_t)index];
    // Set cuts texts to 1023 bytes, so text and terminator fit the 1024-byte buffer.
    memcpy(out, s.c_str(), s.size() + 1);
}

void Vac::Set(VacHandle h, int32_t index, const char* text) {
    if (!valid(h) || index < 0 || index >= h->count) return;
    h->slots[(size_t)index] = bounded(text);
}

void Vac::Extend(VacHandle h, int32_t count) {
    if (!valid(h) || count <= h->count) return;
    // count and slots.size() must stay equal, since index checks use count alone.
    h->count = count;
    h->slots.resize((size_t)count);
}

void Vac::Clear() {
    for (auto& r : records_) r->tag = 0;
    records_.clear();
    live_.clear();
    cache_ = nullptr;
}

Vac& TheVac() {
    static Vac vac;
    return vac;
}

VacHandle VacCreate(const char* name, int32_t count) { return TheVac().Create(name, count); }
void VacDelete(const char* name) { TheVac().Delete(name); }
VacHandle VacFind(const char* name) { return TheVac().Find(name); }
int32_t VacCount(const char* name) { return TheVac().Count(name); }
void VacGet(VacHandle h, int32_t index, char* out) { TheVac().Get(h, index, out); }
void VacSet(VacHandle h, int32_t index, const char* text) { TheVac().Set(h, index, text); }
