/*
 * Holds the fixed tables of places and character names that trigger conditions are compared with,
 * and the replaceable random source behind the random time condition.
 */
#include <cstdlib>
#include <cstring>

#include "qm_logic.h"

// A row's position is its place index, which also selects the slot in charactersAt; without a
// qualifying entry, ChooseBook builds the book name from the id, as in "Park.book".
const QM_Place kPlaces[kPlaceCount + 1] = {
    {"", "", "", false},
    {"Sowntown", "商业街", "Map_Building_Sowntown", false},
    {"Amusement_Park", "游乐园", "Map_Building_AmusementPark", false},
    {"TuyaResidence", "涂鸦公馆", "Map_Building_HeroineCHouse", false},
    {"Toggery", "服装店", "Map_Building_Toggery", false},
    {"CoffeeShop", "小桃甜点", "Map_Building_CoffeeShop", true},
    {"SowntownB", "工科园", "Map_Building_SowntownB", true},
    {"PlayerHouse", "自宅", "Map_Building_PlayerHouse", true},
    {"Park", "公园", "Map_Building_Park", true},
    {"Shop", "超市", "Map_Building_Shop", true},
    {"HeroineAHouse", "吉祥公寓", "Map_Building_HeroineAHouse", false},
    {"AugurHouse", "占卜屋", "Map_Building_AugurHouse", true},
    {"Hospital", "医院", "Map_Building_Hospital", false},
};

// The position is the character code that actorHolds compares with charactersAt.
const char* const kCharacterNames[kCharacterCount + 1] = {"", "孟小桃", "Emily", "夏蓝", "王豆妈"};

int PlaceIndexOfId(const char* id) {
    if (!id) return 0;
    for (int i = 1; i <= kPlaceCount; ++i)
        if (std::strcmp(kPlaces[i].id, id) == 0) return i;
    return 0;
}

namespace {
int (*g_random)() = nullptr;
}

void SetLogicRandom(int (*source)()) { g_random = source; }

int LogicRandom() {
    int r = g_random ? g_random() : std::rand();
    // Adding 1 before negating keeps INT_MIN from overflowing: it becomes INT_MAX, and -1 becomes
    // 0.
    return r < 0 ? -(r + 1) : r;  // moduli below need a non-negative value
}
