/*
 * Publishes lookups on units, heroes, techs, buildings and reference missions as global script
 * functions. Small typed wrappers forward to the game model, and the two export functions bind
 * them to their script names through luaFunction. The wrappers keep no state, so calls may come in
 * any order once the functions are registered.
 */
#include "sources/tools/lua_support/type_names/TypeNamesScriptExport.h"

#include <string>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/reference_missions/ReferenceMissions.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"

namespace {

using gameAPI::Building;
namespace missions = gameAPI::reference_missions;

// A type beyond the range is still answered as type + 1 (after the model's assertion), for every type.
int64_t protoUnitType(units::UnitType type) {
    // Called only for its check of the type; the returned value is dropped and the answer is
    // computed below.
    units::toProto(type);
    // Widened to 64 bits before the addition, so even the largest 32-bit value cannot overflow.
    // Type 0 gives 1.
    return int64_t{type} + 1;
}
int64_t protoBuildingType(Building::BuildingType type) {
    Building::toProto(type);
    return int64_t{type} + 1;
}
int32_t unitMaxLevel(units::UnitType type) { return units::getInfo_unitMaxLevel(type); }
const char* unitTypeName(units::UnitType type) { return units::getUnitName(type); }
// The model's number is handed on as it is, so a script sees whatever getUnitType answers for an
// unknown name.
int32_t unitTypeByName(const char* name) { return units::getUnitType(name); }
const char* heroTypeName(gameAPI::heroes::HeroType type) { return gameAPI::heroes::getHeroName(type); }
int32_t heroTypeByName(const char* name) { return gameAPI::heroes::getHeroType(name); }
int32_t numMissions() { return missions::getNumSinglePlayerMissions(); }
// The index is forwarded without a range check here; numMissions gives the count that belongs to
// it.
std::string missionName(int32_t index) { return missions::getSinglePlayerMissionName(index); }
int32_t numTutorialMissions() { return missions::getNumTutorialMissions(); }
std::string tutorialMissionName(int32_t index) { return missions::getTutorialMissionName(index); }
const char* techTypeName(techs::TechType type) { return techs::getTechName(type); }
float heroPadDetectionRadius(int32_t level) { return gameAPI::HeroPad::getInfo_detectionRadius(level); }

}  // namespace

namespace type_names_export {

// The strings are the names scripts call, and several differ from the wrapper's name, so renaming
// a wrapper is harmless while changing a string breaks its callers.
void exportFunctions() {
    luaExportFunctions({
        {"getProtoUnitTypeByUnitType", luaFunction<&protoUnitType>},
        {"getInfo_unitMaxLevel", luaFunction<&unitMaxLevel>},
        {"getUnitTypeName", luaFunction<&unitTypeName>},
        {"getUnitTypeByName", luaFunction<&unitTypeByName>},
        {"getHeroTypeName", luaFunction<&heroTypeName>},
        {"getHeroTypeByName", luaFunction<&heroTypeByName>},
        {"getInfo_getReferenceNumMissions", luaFunction<&numMissions>},
        {"getInfo_getReferenceMissionName", luaFunction<&missionName>},
        {"getInfo_getReferenceNumTutorialMissions", luaFunction<&numTutorialMissions>},
        {"getInfo_getReferenceTutorialMissionName", luaFunction<&tutorialMissionName>},
        {"getTechTypeName", luaFunction<&techTypeName>},
        {"getProtoBuildingTypeByBuildingType", luaFunction<&protoBuildingType>},
    });
}

// Kept apart from exportFunctions, so a caller can register this function at a different point.
void exportHeroPadFunction() {
    luaExportFunctions({{"heroPad_getdetectionRadius", luaFunction<&heroPadDetectionRadius>}});
}

}  // namespace type_names_export
