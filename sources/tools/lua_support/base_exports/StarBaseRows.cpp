/*
 * Turns script operations on a star base into calls on the model, with the base as the first
 * parameter. Most forward their arguments unchanged; a few go through script_changes, chain two
 * model calls or wrap the result. Objects the base answers by reference go out as pointers to
 * them, not as copies. The base is dereferenced without a null check, so the caller has to bring a
 * loaded one.
 */
#include "sources/tools/lua_support/base_exports/StarBaseRows.h"

#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Surfaces/Surfaces.h"
#include "sources/gameAPI/logic/actions/script_changes.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"

namespace star_base_rows {

Garbage* createGarbage(StarBase* b, Garbage::GarbageType type, Vec2 cell) { return b->createGarbage(type, cell); }
Decoration* createDecoration(StarBase* b, Decoration::DecorationType type, Vec2 cell) {
    return b->createDecoration(type, cell);
}
Decoration* tutor_createDecoration(StarBase* b, Decoration::DecorationType type, Vec2 cell) {
    return b->tutor_createDecoration(type, cell);
}
const char* getPlayerName(StarBase* b) { return b->getPlayerInfo().getName(); }
int32_t getResourceCapacity(StarBase* b, ResourceType type) { return b->getResourceCapacity(type); }
int32_t getResource(StarBase* b, ResourceType type) { return b->getResource(type); }
// The three add operations go through script_changes rather than a call on the base.
bool addResource(StarBase* b, ResourceType type, int32_t count) { return script_changes::addResource(*b, type, count); }
bool addCrystals(StarBase* b, int32_t count, const char* reason) { return script_changes::addCrystals(*b, count, reason); }
bool addAntimatter(StarBase* b, int32_t count) { return script_changes::addAntimatter(*b, count); }
int32_t getBuildingsCount(StarBase* b, Building::BuildingType type) { return b->getBuildingsCount(type); }
int32_t getUnitProductionTime(StarBase* b, UnitType type, int32_t level) {
    return b->getUnitProductionTime(type, level);
}
// The time for the type and level is worked out first and then converted: if it is 600, the second
// call receives 600, not the type or the level.
int32_t getUnitProductionTimeForCrystalsCost(StarBase* b, UnitType type, int32_t level) {
    return b->getUnitProductionTimeForCrystals(b->getUnitProductionTime(type, level));
}
// The base answers a const reference, while the wrapper is given a pointer to non-const.
ForeignObject<gameAPI::CorporationInfo, kCorporationInfo> getCorporationInfo(StarBase* b) {
    return {const_cast<gameAPI::CorporationInfo*>(&b->getCorporationInfo())};
}
ForeignObject<Building, kStarPort> getStarportAtIndex(StarBase* b, int32_t index) {
    return {b->getStarportAtIndex(index)};
}
gameAPI::AttackInfo* getAttackInfoPtr(StarBase* b) { return &b->getAttackInfo(); }
gameAPI::Surfaces* getSurfacesPtr(StarBase* b) { return &b->getSurfaces(); }

}  // namespace star_base_rows
