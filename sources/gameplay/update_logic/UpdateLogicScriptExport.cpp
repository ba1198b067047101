/*
 * Binds the unit, hero, drone, building and timed-event logics and the 3D entity to Lua, and makes
 * new logics for scene objects. Small adapters in the unnamed namespace stand between a script
 * call and a C++ method, wrapping script references, casting unsigned arguments to int32_t or
 * stopping a null name. The two export functions list these adapters and direct member pointers
 * under their script names, next to tables of constants. The create functions pass the object to a
 * scene_object_export template, with a path for the unit kinds. No state is kept here between
 * calls.
 */
#include "sources/gameplay/update_logic/UpdateLogicScriptExport.h"

#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "sources/gameplay/hero3d/hero3d.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

namespace {

// The unit answers a script reference as a plain int32_t; wrapping it in LuaRef gives the binding
// a type of its own, distinct from an ordinary number.
LuaRef findNearestHero(UnitUpdateLogic* unit, float range) { return LuaRef{unit->findNearestHero(range)}; }
// Goes through the virtual findTarget, so a derived logic's override answers for its own kind. The
// -1 for no target is wrapped like any other reference.
LuaRef findClosestBuilding(UnitUpdateLogic* unit, float range) { return LuaRef{unit->findTarget(range)}; }
// The four flags are all bool, so a swapped pair would still compile: keep the order -y, +y, -x,
// +x here and in the call.
LuaRef findClosestBuildingOnAttackLines(UnitUpdateLogic* unit, bool minusY, bool plusY, bool minusX, bool plusX) {
    return LuaRef{unit->findClosestBuildingOnAttackLines(minusY, plusY, minusX, plusX)};
}
// The object argument does not change the answer.
bool mayBeNeedAnotherPosNearTarget(UnitUpdateLogic* unit) { return unit->mayBeNeedAnotherPosNearTarget(); }
bool addAbility(HeroUpdateLogic* hero, uint32_t type, uint32_t level) {
    return hero->addAbility(type, static_cast<int32_t>(level));
}
// The hero module's settings, an engine tree lent until it is freed (an invalid element while no model is loaded).
ScriptElem getHeroInfo() { return engine_export::lendUntilFreed(hero3d::getHeroInfo()); }

// A null name answers null without reaching findByName.
Entity* getEntityByName(Entity* entity, const char* name) { return name ? entity->findByName(name) : nullptr; }
void setParent(Entity* entity, Entity* parent, int32_t joint) { entity->setParent(parent, joint); }
// The script side takes unsigned indices and the entity signed ones. A value above 2147483647
// turns negative in the cast, for example 4294967295 becomes -1; no range is checked here.
void play(Entity* entity, uint32_t animation, uint32_t track, float blend) {
    entity->play(static_cast<int32_t>(animation), static_cast<int32_t>(track), blend);
}
void stop(Entity* entity, uint32_t animation, uint32_t track) {
    entity->stop(static_cast<int32_t>(animation), static_cast<int32_t>(track));
}
void setAnimLoop(Entity* entity, uint32_t animation, bool loop) {
    entity->setAnimLoop(static_cast<int32_t>(animation), loop);
}
void setAnimSpeedCoef(Entity* entity, uint32_t animation, float speed) {
    entity->setAnimSpeedCoef(static_cast<int32_t>(animation), speed);
}
void setBuildingUID(BuildingUpdateLogic* building, uint32_t uid) {
    building->setBuildingUID(static_cast<int32_t>(uid));
}

// The values repeat UnitUpdateLogic::State by hand, so a change to that enum must be made here
// too.
void exportStateConstants(const char* table, bool paused) {
    if (paused) {
        luaExportConstants(table, {{"stateAlive", 0}, {"stateDead", 1}, {"statePaused", 2}, {"stateNumStates", 3}});
    } else {
        // stateNumStates stays 3 although only two states are named: the numbering is shared with
        // units, and 2 is just left out.
        luaExportConstants(table, {{"stateAlive", 0}, {"stateDead", 1}, {"stateNumStates", 3}});
    }
}

}  // namespace

namespace update_logic_export {

void exportUnitClasses() {
    luaExportClass<UpdateLogic>({});
    luaExportClass<TimedEventsUpdater>({});
    exportStateConstants("UnitUpdateLogic", true);
    luaExportClass<UnitUpdateLogic>({
        {"setState", luaMethod<&UnitUpdateLogic::setState>},
        {"addSpriteToUpdateList", luaMethod<&UnitUpdateLogic::addSpriteToUpdateList>},
        {"removeAllSpritesFromUpdateList", luaMethod<&UnitUpdateLogic::removeAllSpritesFromUpdateList>},
        {"removeSpriteFromUpdateList", luaMethod<&UnitUpdateLogic::removeSpriteFromUpdateList>},
        {"setIsEnemy", luaMethod<&UnitUpdateLogic::setIsEnemy>},
        {"setTargetType", luaMethod<&UnitUpdateLogic::setTargetType>},
        {"setUID", luaMethod<&UnitUpdateLogic::setUID>},
        {"setupShield", luaMethod<&UnitUpdateLogic::setupShield>},
        {"findNearestHero", luaMethod<&findNearestHero>},
        {"findClosestBuilding", luaMethod<&findClosestBuilding>},
        {"findClosestBuildingOnAttackLines", luaMethod<&findClosestBuildingOnAttackLines>},
        {"mayBeNeedAnotherPosNearTarget", luaMethod<&mayBeNeedAnotherPosNearTarget>},
        {"gotoAnotherPointNearTarget", luaMethod<&UnitUpdateLogic::gotoAnotherPointNearTarget>},
    });
    // Only the hero's own methods are listed, as the class is declared to derive from
    // UnitUpdateLogic. getHeroInfo is bound as a static method because it takes no hero.
    luaExportClass<HeroUpdateLogic>({
        {"getUnitUpdateLogic", luaMethod<&HeroUpdateLogic::getUnitUpdateLogic>},
        {"setHeroType", luaMethod<&HeroUpdateLogic::setHeroType>},
        {"addAbility", luaMethod<&addAbility>},
        {"addHeroEntity", luaMethod<&HeroUpdateLogic::addHeroEntity>},
        {"setHeroScale", luaMethod<&HeroUpdateLogic::setHeroScale>},
        {"getHeroInfo", luaStaticMethod<HeroUpdateLogic, &getHeroInfo>},
        {"startIdleAnimation", luaMethod<&HeroUpdateLogic::startIdleAnimation>},
        {"startWalkAnimation", luaMethod<&HeroUpdateLogic::startWalkAnimation>},
        {"startFireAnimation", luaMethod<&HeroUpdateLogic::startFireAnimation>},
        {"setMainAnimationsSpeed", luaMethod<&HeroUpdateLogic::setMainAnimationsSpeed>},
    });
    // Scripts pass these numbers back to addAbility, so they must match what the hero logic
    // expects. The order of listing carries no meaning: fullShield comes last but is 0.
    luaExportConstants("HeroAbilityType", {{"criticalDamage", 1}, {"healing", 2}, {"fullShield", 0}});
    luaExportConstants("UnitBuffType", {{"kineticArmor", 0},
                                        {"moveSpeed", 1},
                                        {"attackDPS", 2},
                                        {"attackRange", 3},
                                        {"invulnerability", 4},
                                        {"healthRecover", 5}});
}

void exportEntityAndBuildingClasses() {
    luaExportClass<Entity>({
        {"GetEntityByName", luaMethod<&getEntityByName>},
        {"isHidden", luaMethod<&Entity::isHidden>},
        {"setHidden", luaMethod<&Entity::setHidden>},
        {"setParent", luaMethod<&setParent>},
        {"play", luaMethod<&play>},
        {"stop", luaMethod<&stop>},
        {"setAnimLoop", luaMethod<&setAnimLoop>},
        {"setAnimSpeedCoef", luaMethod<&setAnimSpeedCoef>},
        {"setColor", luaMethod<&Entity::setColor>},
    });
    exportStateConstants("DronUpdateLogic", false);
    // A pointer to an inherited member has the base's type, even if written through
    // DronUpdateLogic, so the second template argument names the class the script handle belongs
    // to.
    luaExportClass<DronUpdateLogic>({
        {"setState", luaMethod<&UnitUpdateLogic::setState, DronUpdateLogic>},
        {"addSpriteToUpdateList", luaMethod<&UnitUpdateLogic::addSpriteToUpdateList, DronUpdateLogic>},
        {"setIsEnemy", luaMethod<&UnitUpdateLogic::setIsEnemy, DronUpdateLogic>},
        {"setTargetType", luaMethod<&UnitUpdateLogic::setTargetType, DronUpdateLogic>},
    });
    luaExportClass<BuildingUpdateLogic>({
        {"isStateDestroyed", luaMethod<&BuildingUpdateLogic::isStateDestroyed>},
        {"isEmpBlocking", luaMethod<&BuildingUpdateLogic::isEmpBlocking>},
        {"isHacking", luaMethod<&BuildingUpdateLogic::isHacking>},
        {"setBuildingUID", luaMethod<&setBuildingUID>},
        {"setNeedExternalUpdate", luaMethod<&BuildingUpdateLogic::setNeedExternalUpdate>},
    });
}

// The path variant of the template serves the logics built on UnitUpdateLogic, whose constructor
// takes a path; buildings and timed events use createUpdateLogic without one.
DronUpdateLogic* createDronUpdateLogic(GameLuaObject* object, UnitPath* path) {
    return scene_object_export::createPathUpdateLogic<DronUpdateLogic>(object, path);
}

UnitUpdateLogic* createUnitUpdateLogic(GameLuaObject* object, UnitPath* path) {
    return scene_object_export::createPathUpdateLogic<UnitUpdateLogic>(object, path);
}

HeroUpdateLogic* createHeroUpdateLogic(GameLuaObject* object, UnitPath* path) {
    return scene_object_export::createPathUpdateLogic<HeroUpdateLogic>(object, path);
}

BuildingUpdateLogic* createBuildingUpdateLogic(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<BuildingUpdateLogic>(object);
}

TimedEventsUpdater* createTimedEventsUpdater(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<TimedEventsUpdater>(object);
}

}  // namespace update_logic_export
