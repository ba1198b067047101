/*
 * Looks up per-level module numbers in the ctModules configuration document and holds the two
 * level caps. The lookups check their indices before touching the document, so when an assertion
 * lets execution go on, a bad index ends in 0. The caps are shared by the whole program: both
 * start at POTENTIAL_MAX_LEVEL and keep that value until setMaxLevels replaces the pair.
 */
#include <cstdio>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/modules/Module.h"

namespace {

int32_t gMaxLevel = gameAPI::Module::POTENTIAL_MAX_LEVEL;
int32_t gLegendaryMaxLevel = gameAPI::Module::POTENTIAL_MAX_LEVEL;

// An integer of a configuration element, asserting the text when it is missing.
int32_t valueOf(plist::Elem valueElem) {
    if (!valueElem.isValid()) __zev_assert(__FILE__, __LINE__, "valueElem.isValid()");
    return valueElem.getInt(0);
}

}  // namespace

namespace gameAPI {

int32_t Module::getInfo_attributeValue(int32_t attribute, int32_t tier, int32_t level) {
    if (attribute < 0 || attribute >= numAttributes) {
        __zev_assert(__FILE__, __LINE__, "attribute < numAttributes");
        return 0;
    }
    if (tier < 0 || tier >= numTiers) {
        __zev_assert(__FILE__, __LINE__, "tier < numTiers");
        return 0;
    }
    if (level < 0 || level > POTENTIAL_MAX_LEVEL) {
        __zev_assert(__FILE__, __LINE__, "level <= POTENTIAL_MAX_LEVEL");
        return 0;
    }
    // The level is the element index as it stands, so the list needs an entry for level 0 as well
    // as one for POTENTIAL_MAX_LEVEL.
    plist::Elem statElem = config_reader::document(ctModules).getElem("module_stat").getElemByIndex(level);
    if (!statElem.isValid()) __zev_assert(__FILE__, __LINE__, "statElem.isValid()");
    char key[64];
    // Tiers count from 0 in the code but from 1 in the keys: tier 2 with attribute 0 reads
    // "tier3_attack".
    std::snprintf(key, sizeof(key), "tier%d_%s", tier + 1, getAttributeName(attribute));
    return valueOf(statElem.getElem(key));
}

int32_t Module::getInfo_salePrice(int32_t tier, int32_t level) {
    if (tier < 0 || tier >= numTiers) {
        __zev_assert(__FILE__, __LINE__, "tier < numTiers");
        return 0;
    }
    if (level < 0 || level > POTENTIAL_MAX_LEVEL) {
        __zev_assert(__FILE__, __LINE__, "level <= POTENTIAL_MAX_LEVEL");
        return 0;
    }
    // Prices are nested by tier name first and level second, unlike the stats: tier 1 picks the
    // "rare" list.
    plist::Elem prices = config_reader::document(ctModules).getElem("module_sale_price").getElem(getTierName(tier));
    return valueOf(prices.getElemByIndex(level));
}

void Module::setMaxLevels(int32_t maxLevel, int32_t legendaryMaxLevel) {
    // A cap above the potential is lowered to it, because the lookups above answer 0 for higher
    // levels.
    if (maxLevel > POTENTIAL_MAX_LEVEL) {
        __zev_assert(__FILE__, __LINE__, "maxLevel <= POTENTIAL_MAX_LEVEL");
        maxLevel = POTENTIAL_MAX_LEVEL;
    }
    if (legendaryMaxLevel > POTENTIAL_MAX_LEVEL) {
        __zev_assert(__FILE__, __LINE__, "legendaryMaxLevel <= POTENTIAL_MAX_LEVEL");
        legendaryMaxLevel = POTENTIAL_MAX_LEVEL;
    }
    gMaxLevel = maxLevel;
    gLegendaryMaxLevel = legendaryMaxLevel;
}

int32_t Module::getMaxLevel(int32_t tier) { return tier == tLegendary ? gLegendaryMaxLevel : gMaxLevel; }

}  // namespace gameAPI
