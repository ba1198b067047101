#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

// Resource kinds and the two crystal prices every "finish now" and instant upgrade is built from, with the
// economy settings of the "resources", "resource_crystals" and "resource_pack_shop" documents.
namespace gameAPI::resources {

enum ResourceType : int32_t {
    rtTitan = 0,
    rtEnergy = 1,
    rtAntimatter = 2,
    numResourceTypes = 3,
};

// "titan", "energy", "antimatter"; numResourceTypes (asserted) for any other name.
ResourceType getTypeByName(const char* name);
const char* getTypeName(ResourceType type);
// Wire values are the bits 1, 2 and 4.
ResourceType fromProto(int32_t value);
int32_t toProto(ResourceType type);
// The name of crystals where a document lists them beside the resources.
const char* getCrystalsName();

// Crystal price of that many seconds of remaining time.
int32_t getNumCrystalsForTime(int32_t seconds);
// Crystal price of an amount of a resource; -1 when it cannot be priced.
int32_t getCrystalCost(ResourceType type, int32_t count);

// Minutes: upgrades whose whole duration is at most this long finish for free.
int32_t getFreeTimeForUpgrade();
// Percent of the price given back on a cancel.
int32_t getCancelRestorePercent();
// Experience per rank step.
int32_t getExpPerRank();

// An item of the resource shop; none (asserted) when the name is not listed.
plist::Elem getShopItem(const char* name);
ResourceType getShopItemResourceType(const char* name);
// -1 when the item has no size.
int32_t getShopItemSize(const char* name);

}  // namespace gameAPI::resources
