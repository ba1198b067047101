#pragma once

#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"
#include "sources/gameplay/update_logic/DronUpdateLogic.h"
#include "sources/gameplay/update_logic/HeroUpdateLogic.h"
#include "sources/gameplay/update_logic/TimedEventsUpdater.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

class GameLuaObject;
class UnitPath;

ZEV_LUA_CLASS(UpdateLogic, "BasicUpdateLogic");
ZEV_LUA_CLASS(TimedEventsUpdater, "TimedEventsUpdater");
ZEV_LUA_CLASS(UnitUpdateLogic, "UnitUpdateLogic");
ZEV_LUA_DERIVED_CLASS(HeroUpdateLogic, UnitUpdateLogic, "HeroUpdateLogic");
ZEV_LUA_DERIVED_CLASS(DronUpdateLogic, UnitUpdateLogic, "DronUpdateLogic");
ZEV_LUA_CLASS(BuildingUpdateLogic, "BuildingUpdateLogic");
ZEV_LUA_CLASS(Entity, "Entity");

// The scripts' faces of the unit, hero, drone and building logics and of the hero's 3D entity.
namespace update_logic_export {

// BasicUpdateLogic, TimedEventsUpdater, the unit constants and classes, HeroUpdateLogic and its ability and buff
// constants, in their order.
void exportUnitClasses();
// Entity, the drone constants and class and BuildingUpdateLogic, in their order.
void exportEntityAndBuildingClasses();

// The factories of GameLuaObject: each attaches a new logic to the object and answers it.
DronUpdateLogic* createDronUpdateLogic(GameLuaObject* object, UnitPath* path);
UnitUpdateLogic* createUnitUpdateLogic(GameLuaObject* object, UnitPath* path);
HeroUpdateLogic* createHeroUpdateLogic(GameLuaObject* object, UnitPath* path);
BuildingUpdateLogic* createBuildingUpdateLogic(GameLuaObject* object);
TimedEventsUpdater* createTimedEventsUpdater(GameLuaObject* object);

}  // namespace update_logic_export
