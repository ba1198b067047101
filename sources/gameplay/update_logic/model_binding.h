#pragma once

#include <cstdint>

class GameLuaObject;
namespace gameAPI {
class BaseObject;
class Building;
}

// Binding a scene object to its model object: the bound table's "setAPI" receives the model object as a
// userdata of its script class.
namespace model_binding {

// The script class of a building type ("Headquarters" ... "HeroPad"); null for 13, 14 and unknown types.
const char* buildingScriptClass(int32_t buildingType);
// "setAPI" with the building as its class; an unknown type raises an assertion and binds nothing.
bool setupBuildingAPI(GameLuaObject* object, gameAPI::Building* building);
// "setAPI" with a model object of the named script class ("Garbage", "Decoration"); null pushes nil. The handle
// answers nil once the model object is deleted.
void setupModelAPI(GameLuaObject* object, gameAPI::BaseObject* model, const char* scriptClass);

}  // namespace model_binding
