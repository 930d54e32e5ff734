// The Vac: named text arrays, first-match lookups with a one-entry cache, and handles
// that stop working once their record is gone.
#include "qs_vac.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads a slot through a buffer primed with `before`, which tells a Get that wrote nothing
// ("unchanged") from one that wrote an empty text (""). `before` has to fit in kVacSlotSize, as
// strcpy does not check.
std::string get(Vac& v, VacHandle h, int i, const char* before = "unchanged") {
    char buf[kVacSlotSize];
    strcpy(buf, before);
    v.Get(h, i, buf);
    return buf;
}

TEST(Vac, SlotsStartEmptyAndKeepWhatIsSet) {
    Vac v;
    VacHandle h = v.Create("0", 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(v.Count("0"), 16);
    EXPECT_EQ(h->tag, kVacTag);
    EXPECT_EQ(h->slotSize, 1024);
    EXPECT_STREQ(h->typeMark, "s");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(get(v, h, i), "");
    v.Set(h, 3, "NONE");
    v.Set(h, 0, "你好");
    EXPECT_EQ(get(v, h, 3), "NONE");
    EXPECT_EQ(get(v, h, 0), "你好");
    EXPECT_EQ(get(v, h, 1), "");
}

TEST(Vac, IndexOutsideTheSlotsChangesNothing) {
    Vac v;
    VacHandle h = v.Create("r", 3);
    v.Set(h, 3, "x");  // one past the end
    v.Set(h, -1, "x");
    // With 1024-byte slots, index 1 << 30 lies at byte 2^40, which wraps to 0 in 32 bits. A range
    // check on the byte offset instead of the index would read slot 0 and return "".
    for (int i : {-1, 3, 4, 1 << 30}) EXPECT_EQ(get(v, h, i), "unchanged") << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(get(v, h, i), "");
}

TEST(Vac, HandlesOfDeletedRecordsAndNullDoNothing) {
    Vac v;
    VacHandle h = v.Create("gone", 2);
    v.Set(h, 0, "a");
    v.Delete("gone");
    EXPECT_EQ(v.Find("gone"), nullptr);
    EXPECT_EQ(v.Count("gone"), 0);
    VacHandle other = v.Create("other", 2);
    if (other != h) {  // the allocator may hand the same address to the new record
        v.Set(h, 0, "b");
        EXPECT_EQ(get(v, h, 0), "unchanged");
    }
    v.Set(nullptr, 0, "b");
    EXPECT_EQ(get(v, nullptr, 0), "unchanged");
    // Neither the write through the stale handle nor the one through the null handle may land in
    // the live record.
    EXPECT_EQ(get(v, other, 0), "");
}

TEST(Vac, LookupsFindTheFirstRecordOfANameAndDeleteRemovesOnlyIt) {
    Vac v;
    VacHandle first = v.Create("dup", 1);
    VacHandle second = v.Create("dup", 2);
    v.Create("x", 1);
    v.Set(first, 0, "first");
    v.Set(second, 0, "second");
    EXPECT_EQ(v.Find("dup"), first);
    EXPECT_EQ(v.Count("dup"), 1);
    EXPECT_EQ(v.Find("x")->count, 1);  // the cache now holds "x"
    EXPECT_EQ(v.Find("dup"), first);   // and the list is walked again
    v.Delete("dup");                   // the cached record leaves the cache too
    EXPECT_EQ(v.Find("dup"), second);
    EXPECT_EQ(v.Count("dup"), 2);
    v.Delete("dup");
    EXPECT_EQ(v.Find("dup"), nullptr);
    v.Delete("dup");  // nothing left: nothing happens
    EXPECT_EQ(v.size(), 1u);
}

TEST(Vac, NamesCompareByteForByte) {
    Vac v;
    v.Create("Result", 1);
    // "result" catches a comparison that folds case, "Result " one that trims spaces, and "Resul"
    // and "" one that stops at the shorter length.
    for (const char* n : {"result", "Result ", "Resul", ""}) EXPECT_EQ(v.Find(n), nullptr) << n;
    EXPECT_NE(v.Find("Result"), nullptr);
}

TEST(Vac, TextsAreCutToWhatASlotHolds) {
    Vac v;
    VacHandle h = v.Create("r", 1);
    std::string big(3000, 'x');
    v.Set(h, 0, big.c_str());
    char buf[kVacSlotSize + 16];
    // The 3000 characters are cut to 1023, and the terminator takes buf[1023]. buf[1024] is then
    // the first byte that has to keep its 'z'.
    memset(buf, 'z', sizeof buf);
    v.Get(h, 0, buf);
    EXPECT_EQ(strlen(buf), 1023u);
    EXPECT_EQ(buf[1024], 'z');  // nothing past the caller's 1024 bytes
}

TEST(Vac, NegativeOrZeroCountGivesARecordWithoutSlots) {
    Vac v;
    EXPECT_NE(v.Create("empty", 0), nullptr);
    EXPECT_EQ(v.Count("empty"), 0);
    EXPECT_NE(v.Create("neg", -5), nullptr);
    EXPECT_EQ(v.Count("neg"), 0);
}

TEST(Vac, ExtendAddsEmptySlotsAndKeepsTheOldOnes) {
    Vac v;
    VacHandle h = v.Create("s", 2);
    v.Set(h, 1, "kept");
    v.Extend(h, 16);
    EXPECT_EQ(v.Count("s"), 16);
    // The handle from before Extend is used again here, so growing a record must leave its handle
    // valid.
    EXPECT_EQ(get(v, h, 1), "kept");
    EXPECT_EQ(get(v, h, 15), "");
    v.Extend(h, 4);  // never shrinks
    EXPECT_EQ(v.Count("s"), 16);
}

TEST(Vac, TheToolsVacIsOneStore) {
    // This store is shared by the whole process. Since lookups return the first record of a name,
    // one left by earlier code would be found instead of the new one and spoil the counts.
    VacDelete("vac_global_probe");
    VacHandle h = VacCreate("vac_global_probe", 2);
    VacSet(h, 1, "v");
    EXPECT_EQ(VacFind("vac_global_probe"), TheVac().Find("vac_global_probe"));
    EXPECT_EQ(VacCount("vac_global_probe"), 2);
    char buf[kVacSlotSize] = {};
    VacGet(h, 1, buf);
    EXPECT_STREQ(buf, "v");
    VacDelete("vac_global_probe");
    EXPECT_EQ(VacCount("vac_global_probe"), 0);
}

}  // namespace
