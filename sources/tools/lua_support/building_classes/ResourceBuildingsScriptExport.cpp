// Own rows of the storages, the headquarters, the mines and the command centre.
#include "sources/tools/lua_support/building_classes/BuildingClassesScriptExport.h"

namespace {

using namespace gameAPI;

using resources::ResourceType;

// These free functions take the building as their first parameter and pass the result of the
// member call on unchanged. Those with BaseStorage* are shared: storageRows and mineRows bind the
// same functions for different classes, so a changed signature reaches storages and mines alike.
bool canStoreResource(BaseStorage* s, ResourceType type) { return s->canStoreResource(type); }
// Stored amounts travel as double here and in addResource, while free space, capacity and loot are
// int32_t.
double getResource(BaseStorage* s, ResourceType type) { return s->getResource(type); }
bool addResource(BaseStorage* s, ResourceType type, double amount) { return s->addResource(type, amount); }
int32_t getFreeSpace(BaseStorage* s, ResourceType type) { return s->getFreeSpace(type); }
int32_t getCapacity(BaseStorage* s) { return s->getCapacity(); }
int32_t getResourceAvailableForLoot(BaseStorage* s, ResourceType type) { return s->getResourceAvailableForLoot(type); }
bool canDecreaseLevel(Headquarters* hq) { return hq->canDecreaseLevel(); }

int32_t getCollected(BaseMine* m) { return m->getCollected(); }
// The type leaves as a plain int32_t, so a script compares it as a number.
int32_t getResourceType(BaseMine* m) { return m->getMineResourceType(); }
bool collectResources(BaseMine* m) { return m->collectResources(); }
bool fillResources(BaseMine* m) { return m->fillResources(); }
// Not interchangeable with getActualRPH below, which asks the mine for a separate figure.
int32_t getRPH(BaseMine* m) { return m->getProductionPerHour(); }
bool isBoostAvailable(BaseMine* m) { return m->isBoostAvailable(); }
bool canBoost(BaseMine* m) { return m->canBoost(); }
bool boost(BaseMine* m) { return m->boost(); }
bool isBoosting(BaseMine* m) { return m->isBoosting(); }
int32_t getBoostTimeRemained(BaseMine* m) { return m->getBoostTimeRemained(); }
float getBoostMiningCoef(BaseMine* m) { return m->getBoostCoef(); }
int32_t getActualRPH(BaseMine* m) { return m->getActualRPH(); }

// Needs only a level and no building, which is why its row is built with luaStaticMethod.
float productionSpeedCoef(int32_t level) { return CommandCenter::getInfo_productionSpeedCoef(level); }

// The wrappers' own parameter names only BaseStorage, so T is the one place where a row learns the
// concrete class.
template <class T>
building_classes_export::Rows storageRows() {
    return {
        {"canStoreResource", luaMethod<&canStoreResource, T>},
        {"getResource", luaMethod<&getResource, T>},
        {"addResource", luaMethod<&addResource, T>},
        {"getFreeSpace", luaMethod<&getFreeSpace, T>},
        {"getCapacity", luaMethod<&getCapacity, T>},
        {"getResourceAvailableForLoot", luaMethod<&getResourceAvailableForLoot, T>},
    };
}

// Mixes BaseMine wrappers with four BaseStorage ones (getCapacity, getResourceAvailableForLoot,
// getResource, addResource), so T has to work as both. canStoreResource and getFreeSpace get no
// row here.
template <class T>
building_classes_export::Rows mineRows() {
    return {
        {"getCollected", luaMethod<&getCollected, T>},
        {"getResourceType", luaMethod<&getResourceType, T>},
        {"collectResources", luaMethod<&collectResources, T>},
        {"fillResources", luaMethod<&fillResources, T>},
        {"getRPH", luaMethod<&getRPH, T>},
        {"getCapacity", luaMethod<&getCapacity, T>},
        {"isBoostAvailable", luaMethod<&isBoostAvailable, T>},
        {"canBoost", luaMethod<&canBoost, T>},
        {"boost", luaMethod<&boost, T>},
        {"isBoosting", luaMethod<&isBoosting, T>},
        {"getBoostTimeRemained", luaMethod<&getBoostTimeRemained, T>},
        {"getBoostMiningCoef", luaMethod<&getBoostMiningCoef, T>},
        {"getActualRPH", luaMethod<&getActualRPH, T>},
        {"getResourceAvailableForLoot", luaMethod<&getResourceAvailableForLoot, T>},
        {"getResource", luaMethod<&getResource, T>},
        {"addResource", luaMethod<&addResource, T>},
    };
}

}  // namespace

namespace building_classes_export {

// C++ requires an explicit specialization like this to be declared before the first use that would
// instantiate it.
template <>
Rows ownRows<Headquarters>() {
    Rows rows = storageRows<Headquarters>();
    // Appended after the six shared rows, which makes seven. T is left out because the wrapper
    // already takes Headquarters*.
    rows.push_back({"canDecreaseLevel", luaMethod<&canDecreaseLevel>});
    return rows;
}
template <>
Rows ownRows<TitanStorage>() {
    return storageRows<TitanStorage>();
}
template <>
Rows ownRows<EnergyStorage>() {
    return storageRows<EnergyStorage>();
}
template <>
Rows ownRows<TitanMine>() {
    return mineRows<TitanMine>();
}
template <>
Rows ownRows<EnergyGenerator>() {
    return mineRows<EnergyGenerator>();
}
template <>
Rows ownRows<CommandCenter>() {
    return {{"getInfo_productionSpeedCoef", luaStaticMethod<CommandCenter, &productionSpeedCoef>}};
}

}  // namespace building_classes_export
