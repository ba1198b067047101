#include "sources/gameplay/update_logic/model_binding.h"

#include <lua.hpp>

#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameplay/map/GameLuaObject.h"

namespace {

using gameAPI::Building;

// By building type; the armoured variants share their base type's class.
constexpr const char* kBuildingClasses[Building::numBuildingTypes] = {
    "Headquarters",      "DronPod",        "TitanMine",         "EnergyGenerator",  "AtomicCavalry",
    "TitanStorage",      "EnergyStorage",  "ShellSquadron",     "CommandCenter",    "StarPort",
    "Academy",           "MachineShop",    "HeavyVehicleFactory", nullptr,          nullptr,
    "CorporateHQ",       "GattlingTower",  "RocketLauncher",    "MultiRocket",      "AntiAircraftTower",
    "TeslaTower",        "PlasmaTower",    "Wall",              "TechForceZeta",    "TitanMine",
    "EnergyGenerator",   "GattlingTower",  "RocketLauncher",    "MultiRocket",      "AntiAircraftTower",
    "TeslaTower",        "PlasmaTower",    "AmplifyingTower",   "HelicopterPlatform", "TechCenter",
    "HeroPad",
};

}  // namespace

namespace model_binding {

const char* buildingScriptClass(int32_t buildingType) {
    if (buildingType < 0 || buildingType >= Building::numBuildingTypes) return nullptr;
    return kBuildingClasses[buildingType];
}

bool setupBuildingAPI(GameLuaObject* object, Building* building) {
    if (!object || !building) return false;
    const char* scriptClass = buildingScriptClass(building->getBuildingType());
    if (!scriptClass) {
        ZEV_ASSERT(!"Unknown building type!");
        return false;
    }
    setupModelAPI(object, building, scriptClass);
    return true;
}

void setupModelAPI(GameLuaObject* object, gameAPI::BaseObject* model, const char* scriptClass) {
    lua_State* L = luaZev::getLuaState();
    if (!object || !L) return;
    const int top = lua_gettop(L);
    pushLuaRef(L, object->getLuaObj());
    if (lua_istable(L, -1)) {
        // The method is looked up inside the protected call: the table is the script's, its __index too.
        luaZevDetail::pushRefCall(L, object->getLuaObj(), "setAPI");
        const std::string metatable = std::string("luaL_") + (scriptClass ? scriptClass : "");
        // Typed, so the handle carries the object's live cell. Every model class derives from BaseObject alone,
        // so the object's address is the one its script class's methods take.
        luaPushObject(L, model, metatable.c_str());
        if (callLuaProtected(L, 3, 0) != 0) ZEV_LOG_ERROR("%s\n", lua_tostring(L, -1));
    }
    lua_settop(L, top);
}

}  // namespace model_binding
