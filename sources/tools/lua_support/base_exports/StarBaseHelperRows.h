/*
 * Declares the plain functions behind the script-facing base helper, so the table that names them
 * can be built apart from the code that runs them. Model objects that need a type name on the Lua
 * side travel in a ForeignObject. The StarBase pointer, where there is one, comes first and has to
 * be non-null. The using-directive also brings in star_base_rows, so names from there can be
 * reached through this namespace.
 */
#pragma once

#include <cstdint>

#include "ZEVEngine/native/common/localization.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorBuildInfo.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/shield/Shield.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/tools/lua_support/base_exports/StarBaseRows.h"
#include "sources/tools/lua_support/base_exports/StarBaseScriptExport.h"

// The StarBaseHelper operations that are more than one model call on the loaded base. Those taking the base
// run only while one is loaded; the others ask for it themselves.
namespace star_base_helper_rows {

using namespace star_base_rows;
using gameAPI::heroes::Hero;
using ArmyType = units::ArmyType;
using TechType = techs::TechType;
using HeroType = gameAPI::heroes::HeroType;
using Attribute = gameAPI::Module::Attribute;

// Type names for the Lua side, used as template arguments of ForeignObject. A string literal can't
// be a template argument, but an array with static storage can, and inline gives it one address
// across the program. Without inline each source file would have its own array and so its own
// ForeignObject type, and the functions declared below wouldn't match their definitions at link
// time.
inline constexpr char kPremiumAdvisor[] = "luaL_PremiumAdvisor";
inline constexpr char kPlayerRank[] = "luaL_PlayerRank";
inline constexpr char kMatchLog[] = "luaL_MatchLog";
inline constexpr char kBuildInfo[] = "luaL_StarBaseEditor_BuildInfo";

// Base, player and features.
gameAPI::StarBaseMode getMode();
// Has no StarBase parameter, like getMode, isHomeBuild and editorGetPosition, so it is registered
// as a plain row and not as one that supplies the base.
int32_t getReplayType();
bool isHomeBuild();
Hero* getHeroByID(StarBase* b, int32_t id);
Hero* getHeroByType(StarBase* b, HeroType heroType);
int32_t getDecorationsCount(StarBase* b, Decoration::DecorationType type);
int32_t getBuildingNum(StarBase* b, Building::BuildingType type);
Building* getBuildingAtIndex(StarBase* b, Building::BuildingType type, int32_t index);
ForeignObject<gameAPI::PremiumAdvisor, kPremiumAdvisor> getPremiumAdvisor(StarBase* b);
float getCorpBonus_buildingsDamageCoef(StarBase* b);
float getCorpBonus_buildingsDefenseCoef(StarBase* b);
bool setLanguage(StarBase* b, localization::LanguageId language);
ForeignObject<::PlayerRank, kPlayerRank> getPlayerRankHelper(StarBase* b);
int32_t getModuleCoefForUnit(StarBase* b, UnitType unit, Attribute attribute);
int32_t getModuleValueForUnit(StarBase* b, UnitType unit, Attribute attribute);
int32_t getModuleValueForHero(StarBase* b, HeroType heroType, Attribute attribute);
int32_t getModuleCoefForBuilding(StarBase* b, Building::BuildingType tower, Attribute attribute);
int32_t getModuleLevelForBuilding(StarBase* b, Building::BuildingType tower);
int32_t getModuleTierForBuilding(StarBase* b, Building::BuildingType tower);
void ignorePlayerInChat(StarBase* b, const char* playerId);
void blamePlayerInChat(StarBase* b, const char* playerId);
bool isInCorporation(StarBase* b);

// Resources, prices and times.
int32_t getCrystals(StarBase* b);
bool hasFreeDronsWithAdditional(StarBase* b);
int32_t getAdditionalDroneEndTimestamp(StarBase* b, int32_t index);
int32_t getShieldReloadTime(StarBase* b, gameAPI::Shield::Type type);
int32_t getShieldRemainedTimeByType(StarBase* b, gameAPI::Shield::Type type);
bool canPurchase(StarBase* b, gameAPI::Shield::Type type);
bool purchase(StarBase* b, gameAPI::Shield::Type type);
// Needs just the type, as the name doesn't depend on a loaded base.
const char* getShieldTypeName(gameAPI::Shield::Type type);
int32_t getTechProductionTimeForCrystalsCost(StarBase* b, TechType tech, int32_t level);

// Attack and battle.
bool inBattle(StarBase* b);
// The templates in this group are declared without bodies. A caller can use an army only if the
// source file that defines them instantiates it; another choice compiles and then fails to link.
template <int32_t Army>
int32_t getNumGroups(StarBase* b);
template <int32_t Army>
UnitType getGroupUnitType(StarBase* b, int32_t group);
template <int32_t Army>
const char* getGroupUnitName(StarBase* b, int32_t group);
template <int32_t Army>
int32_t getGroupLevel(StarBase* b, int32_t group);
template <int32_t Army>
int32_t getGroupCount(StarBase* b, int32_t group);
// Instantiated for atOwn alone, unlike getNumGroups, which covers four armies.
template <int32_t Army>
int32_t getGroupSpawned(StarBase* b, int32_t group);
template <int32_t Army>
int32_t getGroupKilled(StarBase* b, int32_t group);
// Instantiated for atReinf, atMerc and atDailyUnits; own units have getGroupSpawned for each group
// instead.
template <int32_t Army>
bool isArmySpawned(StarBase* b);
template <int32_t Army>
int32_t spawn(StarBase* b, int32_t group, Vec2 cell);
// Searches the atOwn army and returns a group index, or -1 when the type isn't there.
int32_t getUnitGroupByType(StarBase* b, UnitType unit);
int32_t getAllUnitLevel(StarBase* b, UnitType unit);
int32_t spawnUnitAll(StarBase* b, UnitType unit, Vec2 cell);
// The All totals cover own units, reinforcements and daily units, while the Add totals leave own
// units out; neither includes mercenaries.
int32_t getAllUnitCount(StarBase* b, UnitType unit);
int32_t getAllUnitNumKilled(StarBase* b, UnitType unit);
int32_t getAllUnitNumSpawned(StarBase* b, UnitType unit);
int32_t getAddUnitCount(StarBase* b, UnitType unit);
int32_t getAddUnitNumKilled(StarBase* b, UnitType unit);
int32_t getAddUnitNumSpawned(StarBase* b, UnitType unit);
const char* getAttackerName(StarBase* b);
bool getAttackerGoldNick(StarBase* b);
int32_t getAttackerTrophies(StarBase* b);
// The battle functions that take a ResourceType return -1 for a type outside the valid range, so
// test for that before adding results together.
int32_t getAttackerResourcesCapacity(StarBase* b, ResourceType type);
int32_t getAttackerResources(StarBase* b, ResourceType type);
int32_t getAttackerCrystals(StarBase* b);
int32_t getAvailableResource(StarBase* b, ResourceType type);
int32_t getLootedResource(StarBase* b, ResourceType type);
int32_t getLootedResourceWithBonuses(StarBase* b, ResourceType type);
int32_t getResultResource(StarBase* b, ResourceType type);
const char* getFinishedMatchId(StarBase* b);
ForeignObject<gameAPI::MatchLog, kMatchLog> getBattleMatchLog(StarBase* b);
int32_t getAttackerMinTrophies(StarBase* b);
int32_t getAttackerMaxTrophies(StarBase* b);
int32_t getAttackerMinWarPoints(StarBase* b);
int32_t getAttackerMaxWarPoints(StarBase* b);
bool removeReinforcementsFromStarport(StarBase* b, int32_t starPortUID, UnitType unit, int32_t count);
int32_t getGuestCrystals(StarBase* b);
int32_t getGuestResources(StarBase* b, ResourceType type);
int32_t getGuestResourcesCapacity(StarBase* b, ResourceType type);
bool hitUnit(StarBase* b, int32_t uid, float percent);
bool addUnitGroupTutorial(StarBase* b, ArmyType army, UnitType unit, int32_t level, int32_t count);
void clearUnitGroups(StarBase* b);
void setReplaySpeed(StarBase* b, int32_t speed);
ArmyType getArmyType(StarBase* b, int32_t uid);

// Developer and editor tools.
Vec2 editorGetPosition(bool isDecoration, int32_t uid);
ForeignObject<gameAPI::StarBaseEditor::BuildInfo, kBuildInfo> editorGetGroupBuilding(
    StarBase* b, gameAPI::StarBaseEditor::BuildGroup group, int32_t index);

}  // namespace star_base_helper_rows
