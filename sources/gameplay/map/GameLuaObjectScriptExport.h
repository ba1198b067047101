#pragma once

#include <memory>
#include <utility>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/map/GameLuaObject.h"

ZEV_LUA_CLASS(GameLuaObject, "GameLuaObject");
ZEV_LUA_CLASS(GamePosition, "GamePosition");

// The scripts' faces of scene objects and their positions.
namespace scene_object_export {

// The logic factories' one attach: builds the logic over the object's position (and the further inputs),
// attaches it and answers it.
template <class Logic, class... Args>
Logic* createUpdateLogic(GameLuaObject* object, Args&&... args) {
    auto logic = std::make_unique<Logic>(object->getGamePosition(), std::forward<Args>(args)...);
    Logic* made = logic.get();
    object->attachLogic(std::move(logic));
    return made;
}

// As createUpdateLogic for the unit, drone and hero logics, which follow a path: none without one.
template <class Logic>
Logic* createPathUpdateLogic(GameLuaObject* object, UnitPath* path) {
    if (!path) return nullptr;
    return createUpdateLogic<Logic>(object, path);
}

// Class GamePosition (first of the map-object classes).
void exportPositionClass();
// Class GameLuaObject (last of the map-object classes) with the logic factories in their order.
void exportObjectClass(std::initializer_list<luaL_Reg> factories);
// The map's script globals.
void exportMapFunctions();

}  // namespace scene_object_export
