/*
 * Builds the table that makes base operations callable from Lua under the StarBaseHelper class.
 * Each row pairs a script name with a C function generated at compile time from a C++ function. A
 * helper row works on the loaded base and can first step through an accessor to one of the base's
 * parts, such as its attack info or shield; a plain row needs no base. The functions bound are
 * methods of the model classes, free functions, and small wrappers in this file for calls that
 * need an extra step. The rows take effect once exportClass has run.
 */
#include "sources/tools/lua_support/base_exports/StarBaseHelperScriptExport.h"

#include "ZEVEngine/native/common/localization.h"
#include "sources/ads/video_ads.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWarsScriptExport.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/Duel/DuelInfo.h"
#include "sources/gameAPI/logic/Duel/DuelScriptExport.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeague.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeagueScriptExport.h"
#include "sources/gameAPI/logic/SinglePlayer/SinglePlayer.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffersScriptExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/WarGames/WarGames.h"
#include "sources/gameAPI/logic/WarGames/WarGamesScriptExport.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/dev_modes/DevAttackGroups.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/logic/shield/Shield.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/tools/lua_support/base_exports/StarBaseHelperRows.h"

namespace {

using namespace star_base_helper_rows;
using gameAPI::AttackInfo;
using gameAPI::DevAttackGroups;
using gameAPI::Drones;
using gameAPI::Shield;
using gameAPI::heroes::HeroesInventory;
using units::atDailyUnits;
using units::atMerc;
using units::atOwn;
using units::atReinf;
using star_base_helper_export::helperRow;

// A row that reads no base.
template <auto Fn>
constexpr lua_CFunction plainRow = luaStaticMethod<StarBaseHelper, Fn>;

// Accessors given as the second argument of helperRow, for methods that live on a part of the base
// instead of on StarBase. The row applies the accessor to the loaded base and calls the method on
// what it returns: goToBattle with kAttack amounts to base->getAttackInfo().goToBattle(). Rows
// with nullptr in this place call a StarBase method and fill the slot just so they can pass a
// LuaArgs list after it. With auto, the address must name a single method, so an overload of the
// accessor would stop this from compiling.
constexpr auto kAttack = &StarBase::getAttackInfo;
// Drone counts are read straight from Drones with this accessor. hasFreeDronsWithAdditional and
// getAdditionalDroneEndTimestamp go through functions of their own, since one fixes an argument
// and the other turns a missing drone into 0.
constexpr auto kDrones = &StarBase::getDrones;
// Serves isShielded, getRemainedTime, getFullTime and cancel. Rows for one shield type use the
// wrappers that take a Shield::Type, so getShieldRemainedTime and getShieldRemainedTimeByType
// reach different Shield methods.
constexpr auto kShield = &StarBase::getShield;
// Used by the dev_conf rows. Those that deal with units or techs also pass a LuaArgs list, which
// spells out the argument types for the row: a setup row takes an integer, a UnitType or TechType,
// and two more integers. The rows that count, add and remove groups pass no list.
constexpr auto kDevGroups = &StarBase::getDevAttackGroups;
using BuildGroup = gameAPI::StarBaseEditor::BuildGroup;
using OfferType = gameAPI::SpecialOffers::OfferType;
using UnitSetupArgs = LuaArgs<int32_t, UnitType, int32_t, int32_t>;
using TechSetupArgs = LuaArgs<int32_t, TechType, int32_t, int32_t>;

// Gives the script the language id as a plain integer. It needs no base and is a plain row, while
// setLanguage takes one: a script can read the language before a base is loaded but needs a loaded
// base to change it.
int32_t getLanguage() { return localization::getLanguage(); }
// Hands out the address of an object that the base returns by reference, so the caller gets the
// live object and not a snapshot. The pointer is good only as long as that object exists, so it
// must not be kept beyond that. The same holds for the other wrappers here that return pointers.
gameAPI::DuelInfo* getCurrentDuelInfo(StarBase* b) { return &b->getCurrentDuelInfo(); }
// Returns the object without asking isWarGamesUnlocked, which has a row of its own. Getting a
// pointer back therefore says nothing about whether the feature is unlocked.
gameAPI::WarGames* getWarGames(StarBase* b) { return &b->getWarGames(); }
// The row uses this spelling for the script name as well, while the model method is
// getCorporateWars. Scripts look functions up by the string in the row, so changing that string
// breaks their calls.
gameAPI::CorporateWars* getCorporatWars(StarBase* b) { return &b->getCorporateWars(); }
// Needs two steps from the base, first to the player info and then to the league. A helperRow
// takes one accessor, so the path is written out as a function.
gameAPI::PlayerLeague* getPlayerLeague(StarBase* b) { return &b->getPlayerInfo().getLeague(); }
// Goes through the attack info's player record, the same path getCrystals takes while the base is
// in attack mode. The rows for the attacker's name and trophies use getOpponentInfo instead, so a
// change to one path leaves the other as it was.
gameAPI::PlayerLeague* getAttackerLeague(StarBase* b) { return &b->getAttackInfo().getPlayerInfo().getLeague(); }
// isMissionPlayed and getMissionNumStars pass their index on as it comes, so a script that walks
// the missions takes its limit from this count.
int32_t getNumMissions(StarBase* b) { return b->getSinglePlayer().getNumMissions(); }
bool isMissionPlayed(StarBase* b, int32_t index) { return b->getSinglePlayer().isMissionPlayed(index); }
int32_t getMissionNumStars(StarBase* b, int32_t index) { return b->getSinglePlayer().getMissionNumStars(index); }

}  // namespace

namespace star_base_helper_export {

// Has to run before a script uses StarBaseHelper. To add an operation, bind a model method
// directly if its arguments and result suit Lua; otherwise declare a function in
// StarBaseHelperRows.h, define it in one of the rows files and list it here. A group reader for
// another army also needs an explicit instantiation beside the template's definition. The address
// in a row must name exactly one function: this file pulls in both star_base_helper_rows and
// star_base_rows, and a second overload of the name in either makes the row fail to compile.
void exportClass() {
    // The strings are what scripts call, and several differ from the function behind them.
    // getNumUnits, getNumReinforcements, getNumMercs and getNumDailyUnits return the number of
    // groups, not of units: own groups of 10 and 5 units give 2, and adding up getUnitCount over
    // both groups gives 15. canPurchase, purchase, cancel and getTypeName are shield operations in
    // spite of their general names. A group index belongs to one army, so one from
    // getUnitGroupByType fits getUnitLevel or spawnUnit but not getReinfUnitLevel or spawnMercs.
    luaExportClass<StarBaseHelper>({
        {"getHeroByID", helperRow<&getHeroByID>},
        {"getHeroByType", helperRow<&getHeroByType>},
        {"getHeroesCount", helperRow<&HeroesInventory::getHeroesCount, &StarBase::getHeroesInventory>},
        {"getMode", plainRow<&getMode>},
        {"isRevengeMode", helperRow<&StarBase::isRevenge>},
        {"createBuilding", helperRow<&StarBase::createBuilding>},
        {"createGarbage", helperRow<&createGarbage>},
        {"createDecoration", helperRow<&createDecoration>},
        {"tutor_createDecoration", helperRow<&tutor_createDecoration>},
        {"getPlayerId", helperRow<&StarBase::getPlayerId>},
        {"getIsEpicBase", helperRow<&StarBase::isEpicBase>},
        {"getPlayerName", helperRow<&getPlayerName>},
        {"getPlayerRank", helperRow<&StarBase::getRank>},
        {"getResourceCapacity", helperRow<&getResourceCapacity>},
        {"getResource", helperRow<&getResource>},
        {"addResource", helperRow<&addResource>},
        {"getNumCrystalsForFinishProcess", plainRow<&gameAPI::resources::getNumCrystalsForTime>},
        {"getVideoAdSpeedUpTimeSeconds", plainRow<&video_ads::getVideoAdSpeedUpTimeSeconds>},
        {"convertToUnitsProductionTimeWithCommandCenter",
         helperRow<&StarBase::convertToUnitsProductionTimeWithCommandCenter>},
        {"getCrystals", helperRow<&getCrystals>},
        {"addCrystals", helperRow<&addCrystals>},
        {"getAntimatter", helperRow<&StarBase::getAntimatter>},
        {"addAntimatter", helperRow<&addAntimatter>},
        {"getExp", helperRow<&StarBase::getExp>},
        {"getExpForRankUp", helperRow<&StarBase::getExpForRankUp>},
        {"getTrophies", helperRow<&StarBase::getTrophies>},
        {"getHeadquartersLevel", helperRow<&StarBase::getHeadquartersLevel>},
        {"getBuildingsCount", helperRow<&getBuildingsCount>},
        {"getDecorationsCount", helperRow<&getDecorationsCount>},
        {"hasFreeDronsWithAdditional", helperRow<&hasFreeDronsWithAdditional>},
        {"getDronsCount", helperRow<&Drones::getDronesCount, kDrones>},
        {"getDronsCountWithAdditional", helperRow<&Drones::getDronesCountWithAdditional, kDrones>},
        {"getFreeDronsCountWithAdditional", helperRow<&Drones::getFreeDronesCount, kDrones>},
        {"getAdditionalDronesCount", helperRow<&Drones::getAdditionalDronesCount, kDrones>},
        {"getAdditionalDroneEndTimestamp", helperRow<&getAdditionalDroneEndTimestamp>},
        {"getNumMissionsNeedToCompleteForMultiplayer", helperRow<&StarBase::getMissionsForMultiplayer>},
        {"getAttackInfoPtr", helperRow<&getAttackInfoPtr>},
        {"getGarbageCount", helperRow<&StarBase::getGarbagesCount>},
        {"getGarbageByIndex", helperRow<&StarBase::getGarbage>},
        {"getBuildingNum", helperRow<&getBuildingNum>},
        {"getBuildingAtIndex", helperRow<&getBuildingAtIndex>},
        {"getStarportsCount", helperRow<&StarBase::getStarportsCount>},
        {"getStarportAtIndex", helperRow<&getStarportAtIndex>},
        // Attack and battle.
        {"goToBattle", helperRow<&AttackInfo::goToBattle, kAttack>},
        {"getStatus", helperRow<&AttackInfo::getStatus, kAttack>},
        {"getAttackDisplayRemainedTime", helperRow<&AttackInfo::getDisplayRemainedTime, kAttack>},
        {"getDestroyedPercent", helperRow<&AttackInfo::getDestroyedPercent, kAttack>},
        {"inBattle", helperRow<&inBattle>},
        {"getNumUnits", helperRow<&getNumGroups<atOwn>>},
        {"getUnitType", helperRow<&getGroupUnitType<atOwn>>},
        {"getUnitStringType", helperRow<&getGroupUnitName<atOwn>>},
        {"getUnitLevel", helperRow<&getGroupLevel<atOwn>>},
        {"getUnitCount", helperRow<&getGroupCount<atOwn>>},
        {"getUnitNumSpawned", helperRow<&getGroupSpawned<atOwn>>},
        {"getUnitGroupByType", helperRow<&getUnitGroupByType>},
        {"getNumReinforcements", helperRow<&getNumGroups<atReinf>>},
        {"getReinfUnitType", helperRow<&getGroupUnitType<atReinf>>},
        {"getReinfStringType", helperRow<&getGroupUnitName<atReinf>>},
        {"getReinfUnitLevel", helperRow<&getGroupLevel<atReinf>>},
        {"getReinfUnitCount", helperRow<&getGroupCount<atReinf>>},
        {"isReinforcementsSpawned", helperRow<&isArmySpawned<atReinf>>},
        {"getNumMercs", helperRow<&getNumGroups<atMerc>>},
        {"getMercUnitType", helperRow<&getGroupUnitType<atMerc>>},
        {"getMercStringType", helperRow<&getGroupUnitName<atMerc>>},
        {"getMercUnitLevel", helperRow<&getGroupLevel<atMerc>>},
        {"getMercUnitCount", helperRow<&getGroupCount<atMerc>>},
        {"getMercUnitNumKilled", helperRow<&getGroupKilled<atMerc>>},
        {"isMercenariesSpawned", helperRow<&isArmySpawned<atMerc>>},
        {"getNumDailyUnits", helperRow<&getNumGroups<atDailyUnits>>},
        {"getDailyUnitsType", helperRow<&getGroupUnitType<atDailyUnits>>},
        {"getDailyUnitsStringType", helperRow<&getGroupUnitName<atDailyUnits>>},
        {"getDailyUnitsLevel", helperRow<&getGroupLevel<atDailyUnits>>},
        {"getDailyUnitsCount", helperRow<&getGroupCount<atDailyUnits>>},
        {"isDailyUnitsSpawned", helperRow<&isArmySpawned<atDailyUnits>>},
        {"getAllUnitLevel", helperRow<&getAllUnitLevel>},
        {"spawnUnitAll", helperRow<&spawnUnitAll>},
        {"getAllUnitCount", helperRow<&getAllUnitCount>},
        {"getAllUnitNumKilled", helperRow<&getAllUnitNumKilled>},
        {"getAllUnitNumSpawned", helperRow<&getAllUnitNumSpawned>},
        {"getAddUnitCount", helperRow<&getAddUnitCount>},
        {"getAddUnitNumKilled", helperRow<&getAddUnitNumKilled>},
        {"getAddUnitNumSpawned", helperRow<&getAddUnitNumSpawned>},
        {"getAttackerName", helperRow<&getAttackerName>},
        {"getAttackerGoldNick", helperRow<&getAttackerGoldNick>},
        {"getAttackerTrophies", helperRow<&getAttackerTrophies>},
        {"getAttackerResourcesCapacity", helperRow<&getAttackerResourcesCapacity>},
        {"getAttackerResources", helperRow<&getAttackerResources>},
        {"getAttackerCrystals", helperRow<&getAttackerCrystals>},
        {"getAvailableResource", helperRow<&getAvailableResource>},
        {"getLootedResource", helperRow<&getLootedResource>},
        {"getLootedResourceWithBonuses", helperRow<&getLootedResourceWithBonuses>},
        {"getResultResource", helperRow<&getResultResource>},
        {"canSearchOtherStarBaseForAttack", helperRow<&AttackInfo::canSearchOther, kAttack>},
        {"getFinishedMatchId", helperRow<&getFinishedMatchId>},
        {"getAttackerHeadquartersLevel", helperRow<&AttackInfo::getHQLevel, kAttack>},
        {"getBattleMatchLog", helperRow<&getBattleMatchLog>},
        {"suka", helperRow<&AttackInfo::setResultFlag, kAttack>},
        {"getAttackerMinTrophies", helperRow<&getAttackerMinTrophies>},
        {"getAttackerMaxTrophies", helperRow<&getAttackerMaxTrophies>},
        {"getAttackerTrophiesForStar", helperRow<&AttackInfo::getTrophiesForStars, kAttack>},
        {"getAttackerMinWarPoints", helperRow<&getAttackerMinWarPoints>},
        {"getAttackerMaxWarPoints", helperRow<&getAttackerMaxWarPoints>},
        {"getAttackerWarPointsForStar", helperRow<&AttackInfo::getWarPointsForStars, kAttack>},
        {"removeReinforcementsFromStarport", helperRow<&removeReinforcementsFromStarport>},
        {"getGuestCrystals", helperRow<&getGuestCrystals>},
        {"getGuestResources", helperRow<&getGuestResources>},
        {"getGuestResourcesCapacity", helperRow<&getGuestResourcesCapacity>},
        {"startPreview", helperRow<&AttackInfo::startPreview, kAttack>},
        {"finishBattle", helperRow<&AttackInfo::finishBattle, kAttack>},
        {"spawnUnit", helperRow<&spawn<atOwn>>},
        {"spawnReinforcements", helperRow<&spawn<atReinf>>},
        {"spawnDailyUnits", helperRow<&spawn<atDailyUnits>>},
        {"spawnMercs", helperRow<&spawn<atMerc>>},
        {"hitUnit", helperRow<&hitUnit>},
        {"hitHero", helperRow<&AttackInfo::hitHero, kAttack>},
        {"unitAttack", helperRow<&AttackInfo::unitAttack, kAttack>},
        {"unitTarget", helperRow<&AttackInfo::unitTarget, kAttack>},
        {"setUnitShield", helperRow<&AttackInfo::setUnitShield, kAttack>},
        // Shield.
        {"isShieldActive", helperRow<&Shield::isShielded, kShield>},
        {"isShieldResetNeeded", helperRow<&StarBase::isShieldResetNeeded>},
        {"getShieldRemainedTime", helperRow<&Shield::getRemainedTime, kShield>},
        {"getShieldFullTime", helperRow<&Shield::getFullTime, kShield>},
        {"getShieldReloadTime", helperRow<&getShieldReloadTime>},
        {"getShieldRemainedTimeByType", helperRow<&getShieldRemainedTimeByType>},
        {"canPurchase", helperRow<&canPurchase>},
        {"purchase", helperRow<&purchase>},
        {"cancel", helperRow<&Shield::cancel, kShield>},
        {"getTypeName", plainRow<&getShieldTypeName>},
        {"getPremiumAdvisor", helperRow<&getPremiumAdvisor>},
        {"getStarBase", plainRow<&gameAPI::profile::getStarBase>},
        // Developer attack groups.
        {"dev_confAttackGetNumGroups", helperRow<&DevAttackGroups::getNumGroups, kDevGroups>},
        {"dev_confAttackAddGroup", helperRow<&DevAttackGroups::addGroup, kDevGroups>},
        {"dev_confAttackRemoveGroup", helperRow<&DevAttackGroups::removeGroup, kDevGroups>},
        {"dev_confUnitsGetCount", helperRow<&DevAttackGroups::getUnitCount, kDevGroups, LuaArgs<int32_t, UnitType>>},
        {"dev_confUnitsGetLevel", helperRow<&DevAttackGroups::getUnitLevel, kDevGroups, LuaArgs<int32_t, UnitType>>},
        {"dev_confUnitsSetup", helperRow<&DevAttackGroups::setupUnits, kDevGroups, UnitSetupArgs>},
        {"dev_confTechsGetCount", helperRow<&DevAttackGroups::getTechCount, kDevGroups, LuaArgs<int32_t, TechType>>},
        {"dev_confTechsGetLevel", helperRow<&DevAttackGroups::getTechLevel, kDevGroups, LuaArgs<int32_t, TechType>>},
        {"dev_confTechsSetup", helperRow<&DevAttackGroups::setupTechs, kDevGroups, TechSetupArgs>},
        {"canManageOwnStarBase", helperRow<&StarBase::canManageOwnStarBase>},
        {"canManageMission", helperRow<&StarBase::canManageMission>},
        {"canManageOtherStarBase", helperRow<&StarBase::canManageOtherStarBase>},
        {"isDeveloper", helperRow<&StarBase::isDeveloper>},
        // Prices and times.
        {"getBuildingUpgradeCost", helperRow<&StarBase::getBuildingUpgradeCost>},
        {"getBuildingUpgradeTime", helperRow<&StarBase::getBuildingUpgradeTime>},
        {"getUnitProductionTimeForCrystalsCost", helperRow<&getUnitProductionTimeForCrystalsCost>},
        {"getUnitProductionTime", helperRow<&getUnitProductionTime>},
        {"getTechProductionTimeForCrystalsCost", helperRow<&getTechProductionTimeForCrystalsCost>},
        {"getTechProductionTime", helperRow<&StarBase::getTechProductionTime, nullptr, LuaArgs<TechType, int32_t>>},
        {"getUnitResearchCost", helperRow<&StarBase::getUnitResearchCost, nullptr, LuaArgs<UnitType, int32_t>>},
        {"getUnitResearchTime", helperRow<&StarBase::getUnitResearchTime, nullptr, LuaArgs<UnitType, int32_t>>},
        {"getTechResearchCost", helperRow<&StarBase::getTechResearchCost, nullptr, LuaArgs<TechType, int32_t>>},
        {"getTechResearchTime", helperRow<&StarBase::getTechResearchTime, nullptr, LuaArgs<TechType, int32_t>>},
        {"getStarPortShipUpgradeTime", helperRow<&StarBase::getStarPortShipUpgradeTime>},
        {"getCorporationInfo", helperRow<&getCorporationInfo>},
        {"getCorpBonus_buildingsDamageCoef", helperRow<&getCorpBonus_buildingsDamageCoef>},
        {"getCorpBonus_buildingsDefenseCoef", helperRow<&getCorpBonus_buildingsDefenseCoef>},
        {"getNumMissions", helperRow<&getNumMissions>},
        {"isMissionPlayed", helperRow<&isMissionPlayed>},
        {"getMissionNumStars", helperRow<&getMissionNumStars>},
        {"getAvailableLootCrystalsThisMission", helperRow<&StarBase::getCrystals>},
        {"addUnitGroupTutorial", helperRow<&addUnitGroupTutorial>},
        {"clearUnitGroups", helperRow<&clearUnitGroups>},
        {"setReplaySpeed", helperRow<&setReplaySpeed>},
        {"getLanguage", plainRow<&getLanguage>},
        {"setLanguage", helperRow<&setLanguage>},
        {"getPlayerLeague", helperRow<&getPlayerLeague>},
        {"getAttackerLeague", helperRow<&getAttackerLeague>},
        {"getPlayerRankHelper", helperRow<&getPlayerRankHelper>},
        {"getBuilding", helperRow<&StarBase::getBuildingByUID>},
        {"getSpecialOffersPtr", helperRow<&StarBase::getSpecialOffers, nullptr, LuaArgs<OfferType>>},
        {"canBuyResource", helperRow<&StarBase::canBuyResource>},
        {"getCrystalCost", plainRow<&gameAPI::resources::getCrystalCost>},
        {"buyResource", helperRow<&StarBase::buyResource>},
        {"getLastRatingsUpdateTime", helperRow<&StarBase::getLastRatingsUpdateTime>},
        {"getModuleCoefForUnit", helperRow<&getModuleCoefForUnit>},
        {"getModuleValueForUnit", helperRow<&getModuleValueForUnit>},
        {"getModuleCoefForHero", helperRow<&getModuleValueForHero>},
        {"getModuleValueForHero", helperRow<&getModuleValueForHero>},
        {"getModuleCoefForBuilding", helperRow<&getModuleCoefForBuilding>},
        {"getModuleLevelForBuilding", helperRow<&getModuleLevelForBuilding>},
        {"getModuleTierForBuilding", helperRow<&getModuleTierForBuilding>},
        {"getSurfacesPtr", helperRow<&getSurfacesPtr>},
        {"getCurrentDuelInfo", helperRow<&getCurrentDuelInfo>},
        {"getWarGames", helperRow<&getWarGames>},
        {"isWarGamesUnlocked", helperRow<&StarBase::isWarGamesUnlocked>},
        {"getCorporatWars", helperRow<&getCorporatWars>},
        {"ignorePlayerInChat", helperRow<&ignorePlayerInChat>},
        {"blamePlayerInChat", helperRow<&blamePlayerInChat>},
        {"getNumIgnoredPlayersInChat", helperRow<&StarBase::getIgnoredChatPlayersCount>},
        {"getIgnoredPlayerInChat", helperRow<&StarBase::getIgnoredChatPlayer>},
        {"isBannedInChat", helperRow<&StarBase::isBannedInChat>},
        {"timestampBannedInChat", helperRow<&StarBase::getChatBanEndTime>},
        {"isItMyBase", helperRow<&StarBase::isItMyBase>},
        {"getArmyType", helperRow<&getArmyType>},
        {"isInCorporation", helperRow<&isInCorporation>},
        {"isHomeBuild", plainRow<&isHomeBuild>},
        {"getReplayType", plainRow<&getReplayType>},
        {"rateIsNeedShowPopup", helperRow<&StarBase::needShowRatePopup>},
        {"rateOnShowPopup", helperRow<&StarBase::rateOnShowPopup>},
        {"rateOnPopupCloseWithoutAction", helperRow<&StarBase::rateOnPopupCloseWithoutAction>},
        // Layout editor.
        {"editorRemove", helperRow<&StarBase::editorRemove>},
        {"editorRemoveAll", helperRow<&StarBase::editorRemoveAll>},
        {"editorResetPositions", helperRow<&StarBase::editorResetPositions>},
        {"editorReset", helperRow<&StarBase::editorReset>},
        {"editorGetPosition", plainRow<&editorGetPosition>},
        {"editorIsAllBuildingsInstalled", helperRow<&StarBase::editorIsAllBuildingsInstalled>},
        {"editorPublish", helperRow<&StarBase::editorPublish>},
        {"editorGetGroupSize", helperRow<&StarBase::editorGetGroupSize, nullptr, LuaArgs<BuildGroup>>},
        {"editorGetGroupBuilding", helperRow<&editorGetGroupBuilding>},
        {"editorBuild", helperRow<&StarBase::editorBuild>},
        {"hudAnalytics", helperRow<&StarBase::hudAnalytics>},
    });
}

}  // namespace star_base_helper_export
