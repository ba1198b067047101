#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

// The module shop's supply packs: a read-only view of "module_packs" of the supply-pack document, whose
// entries are indexed in the dictionary's sorted key order.
namespace ModulesSupplyPacks {

int32_t getPacksCount();
// "" for an index without an entry.
const char* getPackName(int32_t index);
plist::Elem getPackParams(const char* packName);
bool isPackVisible(const char* packName);
int32_t getPackTier(const char* packName);
int32_t getPackOrder(const char* packName);
int32_t getPackTimestamp(const char* packName);
// Null when the pack names no module type.
const char* getPackModuleType(const char* packName);
bool isPackByCrystals(const char* packName);
int32_t getPackCostType(const char* packName);
int32_t getPackCost(const char* packName);
int32_t getPackSlotsNum(const char* packName);
// The rarest and the simplest tier with a chance above 0 in the slot.
int32_t getPackSlotRarestTier(const char* packName, int32_t slotIndex);
int32_t getPackSlotSimplestTier(const char* packName, int32_t slotIndex);

}  // namespace ModulesSupplyPacks
