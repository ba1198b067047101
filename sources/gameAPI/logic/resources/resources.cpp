/*
 * Translates resource kinds between names, wire bits and enum values, and prices waiting time and
 * resources in crystals. Prices and economy settings are read from the configuration documents at
 * each call, with built-in defaults for absent keys. Antimatter has a flat rate, while titan and
 * energy are priced between two rows of a table.
 */
#include "sources/gameAPI/logic/resources/resources.h"

#include <cstring>

#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/config_reader.h"

namespace {

// The position in this list is the enum value, since getTypeByName casts the found index; both
// orders must change together.
const char* const gResourceNames[gameAPI::resources::numResourceTypes] = {"titan", "energy", "antimatter"};

using namespace gameAPI::config_reader;

plist::Elem resourcesDocument() { return document(ctResources); }

// The crystal price of n titan or energy between the neighbouring rows of "resource_crystals".
int32_t priceFromRows(plist::Elem rows, int32_t n) {
    const int32_t count = rows.getNumElems();
    if (count <= 0) {
        __zev_assert(__FILE__, __LINE__, "arrayElem.getNumElems() > 0");
        return -1;
    }
    // Rows must be sorted by rising resource_count. The loop stops at the first row above n: with
    // counts 100, 1000 and 10000, n = 1000 stops at index 2, so rows 1 and 2 are the neighbours.
    int32_t i = 0;
    while (i < count && getInt(rows.getElemByIndex(i), "resource_count", 0) <= n) ++i;
    const int32_t lower = i > 0 ? i - 1 : 0;
    const int32_t upper = i < count ? i : count - 1;
    plist::Elem low = rows.getElemByIndex(lower);
    // Happens when n is below the first row or has reached the last one. The price is then that
    // row's own, without extrapolation.
    if (lower == upper) return getInt(low, "crystal_cost", 0);
    plist::Elem high = rows.getElemByIndex(upper);
    const int32_t b = getInt(low, "resource_count", 0);
    const int32_t c = getInt(high, "resource_count", 0);
    const int32_t crysMin = getInt(low, "crystal_cost", 0);
    const int32_t crysMax = getInt(high, "crystal_cost", 0);
    // Equal prices would make the division below divide by zero, and falling ones would give a
    // negative rate.
    if (crysMax <= crysMin) {
        ZEV_ASSERT(crysMax > crysMin);
        return -1;
    }
    // Integer division gives whole resources per crystal. From 100 for 1 crystal to 1000 for 5, it
    // is 900 / 4 = 225; n = 550 then costs 1 + 450 / 225 = 3.
    int32_t perCrystal = (c - b) / (crysMax - crysMin);
    if (perCrystal < 1) {
        // Rows closer than their price difference: one resource per crystal.
        ZEV_LOG_ERROR("resource_crystals: rows %d and %d span %d resources for %d crystals\n", lower, upper, c - b,
                      crysMax - crysMin);
        perCrystal = 1;
    }
    return static_cast<int32_t>(static_cast<float>(crysMin) +
                                static_cast<float>(n - b) / static_cast<float>(perCrystal) + 0.5f);
}

}  // namespace

namespace gameAPI::resources {

ResourceType getTypeByName(const char* name) {
    if (!name || !*name) {
        ZEV_ASSERT(name && *name);
        return numResourceTypes;
    }
    const int32_t type = indexOfName(gResourceNames, name);
    if (type == numResourceTypes) ZEV_ASSERT(!"Unknown resource name!");
    return static_cast<ResourceType>(type);
}

const char* getTypeName(ResourceType type) {
    return type >= 0 && type < numResourceTypes ? gResourceNames[type] : "";
}

ResourceType fromProto(int32_t value) {
    switch (value) {
        case 1: return rtTitan;
        case 2: return rtEnergy;
        case 4: return rtAntimatter;
        default: ZEV_ASSERT(!"Unknown proto resource type!"); return numResourceTypes;
    }
}

int32_t toProto(ResourceType type) {
    if (type < 0 || type >= numResourceTypes) {
        ZEV_ASSERT(!"Unknown resource type!");
        return 0;
    }
    // The inverse of fromProto: types 0, 1 and 2 become 1, 2 and 4.
    return 1 << type;
}

const char* getCrystalsName() { return "crystals"; }

// The price follows straight lines between the costs of a minute, an hour, a day and a week; the
// divisors are the lengths of those spans in seconds. With the defaults, 1830 seconds cost 1770 *
// 19 / 3540 + 1 = 10.5, cut to 10. Up to a minute costs the full minute, and beyond a week the
// last line simply continues.
int32_t getNumCrystalsForTime(int32_t seconds) {
    ZEV_ASSERT(seconds >= 0);
    if (seconds <= 0) return 0;
    plist::Elem prices = entry(resourcesDocument(), "finish_crystal_price");
    const double m = getInt(prices, "minute_cost", 1);
    const double h = getInt(prices, "hour_cost", 20);
    const double d = getInt(prices, "day_cost", 260);
    const double w = getInt(prices, "week_cost", 1000);
    const double s = seconds;
    double price;
    if (seconds <= 60) {
        price = m;
    } else if (seconds <= 3600) {
        price = (s - 60) * (h - m) / 3540 + m;
    } else if (seconds <= 86400) {
        price = (s - 3600) * (d - h) / 82800 + h;
    } else {
        price = (s - 86400) * (w - d) / 518400 + d;
    }
    // The cap comes before the cast because converting a double too large for int32_t is
    // undefined.
    return price >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(price);
}

int32_t getCrystalCost(ResourceType type, int32_t count) {
    if (type < 0 || type >= numResourceTypes || count < 0) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes && resourceCount >= 0");
        return -1;
    }
    if (count == 0) return 0;
    plist::Elem document = config_reader::document(ctResourceCrystals);
    if (type == rtAntimatter) {
        const float rate = document.getElem("antimatter_rate").getFloat(1.0f);
        // Adding 0.5 rounds to the nearest crystal: 3 antimatter at a rate of 0.5 make 1.5 and
        // cost 2.
        return static_cast<int32_t>(static_cast<float>(count) * rate + 0.5f);
    }
    return priceFromRows(entry(document, "resource_crystals"), count);
}

int32_t getFreeTimeForUpgrade() { return getInt(resourcesDocument(), "freeTimeForUpgradingBuildingAndShip", 30); }
int32_t getCancelRestorePercent() { return getInt(resourcesDocument(), "cancelResourceRestorePercent", 0); }
int32_t getExpPerRank() { return getInt(resourcesDocument(), "expPerRank", 0); }

// A null name is treated like an unlisted one. Callers must test isValid, as the two functions
// below do.
plist::Elem getShopItem(const char* name) {
    plist::Elem attr = name ? document(ctResourcePackShop).getElem(name) : plist::Elem();
    ZEV_ASSERT(attr.isValid());
    return attr;
}

ResourceType getShopItemResourceType(const char* name) {
    plist::Elem item = getShopItem(name);
    if (!item.isValid()) return numResourceTypes;
    return getTypeByName(getString(item, "resource", ""));
}

// An unlisted item and an item without a size both answer -1, each with an assertion.
int32_t getShopItemSize(const char* name) {
    plist::Elem item = getShopItem(name);
    if (!item.isValid()) return -1;
    plist::Elem countElem = item.getElem("size");
    ZEV_ASSERT(countElem.isValid());
    return countElem.getInt(-1);
}

}  // namespace gameAPI::resources
