/*
 * Answers questions about the shop's supply packs straight from the configuration document and
 * keeps no state of its own. The getters reach a pack by name through packKey, and the slot
 * getters go one step deeper through slotChances and foldSlotTiers. A missing entry raises an
 * assertion, and the getters still return a value afterwards.
 */
#include "sources/gameAPI/logic/locked_boxes/ModulesSupplyPacks.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace {

using gameAPI::Module;

// The document is looked up again on each call, so no element is held between calls.
plist::Elem packs() { return gameAPI::config_reader::document(ctSupplyPacks).getElem("module_packs"); }

// A key of the pack's dictionary; asserts when the pack is missing.
plist::Elem packKey(const char* packName, const char* key) {
    plist::Elem packParams = ModulesSupplyPacks::getPackParams(packName);
    // A missing pack asserts twice, in getPackParams and here, which shows that a key was being
    // read from it.
    if (!packParams.isValid()) __zev_assert(__FILE__, __LINE__, "packParams.isValid()");
    return packParams.getElem(key);
}

// The slot's tier chances; none with the assertions when the slot is missing.
plist::Elem slotChances(const char* packName, int32_t slotIndex) {
    plist::Elem slotsArray = packKey(packName, "slots_info");
    if (!slotsArray.isValid()) {
        __zev_assert(__FILE__, __LINE__, "slotsArray.isValid()");
        return {};
    }
    // The index comes from the caller, scripts included, so it is checked before the array is
    // read.
    if (slotIndex < 0 || slotIndex >= slotsArray.getNumElems()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < slotsArray.getNumElems()");
        return {};
    }
    return slotsArray.getElemByIndex(slotIndex).getElem("tier_type_chance");
}

// Folds the tiers with a chance above 0 from the start value; 0 for a slot without chances.
template <typename Pick>
int32_t foldSlotTiers(const char* packName, int32_t slotIndex, int32_t start, Pick pick) {
    plist::Elem chances = slotChances(packName, slotIndex);
    if (!chances.isValid() || chances.getNumElems() == 0) return Module::tSimple;
    // The start value must be one that a real tier can replace: the lowest for a maximum, the
    // highest for a minimum. It is also the result when the slot lists chances but none is above
    // 0.
    int32_t result = start;
    // For chances of 0.7 for tier 1, 0.3 for tier 2 and 0 for tier 3, a maximum from tSimple gives
    // 2 and a minimum from tLegendary gives 1; tier 3 is never picked.
    for (int32_t i = 0; i < chances.getNumElems(); ++i) {
        plist::Elem chance = chances.getElemByIndex(i);
        int32_t tier = Module::getTierByName(chance.getName());
        if (tier >= Module::numTiers) {
            __zev_assert(__FILE__, __LINE__, "tierType < Module::Tier::numTiers");
            tier = Module::numTiers;
        }
        if (chance.getFloat(0.0f) > 0.0f) result = pick(result, tier);
    }
    return result;
}

}  // namespace

namespace ModulesSupplyPacks {

int32_t getPacksCount() { return packs().getNumElems(); }

const char* getPackName(int32_t index) {
    plist::Elem elem = packs().getElemByIndex(index);
    if (!elem.isValid()) {
        __zev_assert(__FILE__, __LINE__, "elem.isValid()");
        return "";
    }
    return elem.getName();
}

plist::Elem getPackParams(const char* packName) {
    // A null name skips the lookup and ends as an invalid element, like a name without a pack.
    plist::Elem attr = packName ? packs().getElem(packName) : plist::Elem();
    if (!attr.isValid()) __zev_assert(__FILE__, __LINE__, "attr.isValid()");
    return attr;
}

bool isPackVisible(const char* packName) { return packKey(packName, "visible").getBool(false); }

int32_t getPackTier(const char* packName) {
    const int32_t tierType = Module::getTierByName(packKey(packName, "tier").getString(""));
    // An unknown tier name is still returned as numTiers or above, so a caller must check the
    // range before using it as an index.
    if (tierType >= Module::numTiers) __zev_assert(__FILE__, __LINE__, "tierType < Module::Tier::numTiers");
    return tierType;
}

int32_t getPackOrder(const char* packName) { return packKey(packName, "order").getInt(1); }

int32_t getPackTimestamp(const char* packName) { return packKey(packName, "timestamp").getInt(0); }

const char* getPackModuleType(const char* packName) {
    plist::Elem type = packKey(packName, "module_type");
    return type.isValid() ? type.getString("") : nullptr;
}

bool isPackByCrystals(const char* packName) {
    return std::strcmp(packKey(packName, "cost_resource").getString(""), "crystals") == 0;
}

int32_t getPackCostType(const char* packName) {
    const int32_t resType = gameAPI::resources::getTypeByName(packKey(packName, "cost_resource").getString(""));
    // A resource outside the range is asserted but returned unchanged, so the result needs a check
    // before it indexes anything.
    if (resType < 0 || resType >= gameAPI::resources::numResourceTypes)
        __zev_assert(__FILE__, __LINE__, "resType < resources::ResourceType::numResourceTypes");
    return resType;
}

int32_t getPackCost(const char* packName) { return packKey(packName, "cost").getInt(0); }

int32_t getPackSlotsNum(const char* packName) { return packKey(packName, "slots_info").getNumElems(); }

int32_t getPackSlotRarestTier(const char* packName, int32_t slotIndex) {
    return foldSlotTiers(packName, slotIndex, Module::tSimple, [](int32_t a, int32_t b) { return std::max(a, b); });
}

int32_t getPackSlotSimplestTier(const char* packName, int32_t slotIndex) {
    return foldSlotTiers(packName, slotIndex, Module::tLegendary, [](int32_t a, int32_t b) { return std::min(a, b); });
}

}  // namespace ModulesSupplyPacks
