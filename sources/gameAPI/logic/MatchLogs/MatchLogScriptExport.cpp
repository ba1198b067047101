/*
 * Makes battle records usable from Lua as the class MatchLog. exportClass binds script names to
 * functions: members whose results fit are bound directly, while the small functions here cast
 * numbers, wrap nested objects or guard an index first. Templates cover the repeated cases, one
 * body for the three group lists and one for attacker and defender, chosen at compile time by
 * their arguments. An index outside a group or hero list raises an assertion and gives a fixed
 * fallback, so a script gets a number either way.
 */
#include "sources/gameAPI/logic/MatchLogs/MatchLogScriptExport.h"

#include <string>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/MatchLogs/NamedScriptObject.h"

namespace {

using gameAPI::MatchLog;
using Group = MatchLog::Group;

// What the type getters give for an index outside the list. Counts and levels fall back to 0
// instead, so the two kinds of answer differ for the same wrong index.
constexpr int32_t kNoType = 10;
constexpr int32_t kNoHero = 3;

// Reads the record through the pointer, so it tells whether the log has been loaded, not whether
// the pointer is null.
bool isValid(MatchLog* log) { return log->isLoaded(); }
uint32_t sharingCountdown(MatchLog* log) { return static_cast<uint32_t>(log->getSharingCountdown()); }
// Takes the value unsigned, as sharingCountdown gives it, and turns it back into the signed number
// the log is given. It returns 0, so the binding has a number as result, whereas resetIsNew
// returns nothing.
int32_t setSharingCountdown(MatchLog* log, uint32_t value) {
    log->setSharingCountdown(static_cast<int32_t>(value));
    return 0;
}
std::string getMatchId(MatchLog* log) { return log->getMatchId(); }
// Hands out the address of the log's own PlayerInfo, not a copy, so the script object depends on
// the log staying alive. The metatable name selects the script class and has to match the one that
// class is registered under.
NamedScriptObject<gameAPI::PlayerInfo> getAttackerInfoPtr(MatchLog* log) { return {&log->getAttacker(), "luaL_PlayerInfo"}; }
int32_t getNumStars(MatchLog* log) { return static_cast<int32_t>(log->getNumStars()); }
int32_t getDestroyedPercent(MatchLog* log) { return static_cast<int32_t>(log->getDestroyedPercent()); }
void resetIsNew(MatchLog* log) { log->resetIsNew(); }

// The values index kGroupAssertions, so both must keep the same order. A new list needs an
// enumerator, a text and a case in groupsOf.
enum GroupList { glSpawned, glSaved, glTechs };
constexpr const char* kGroupAssertions[] = {"group >= 0 && group < mSpawnedUnits.size()",
                                            "group >= 0 && group < mSavedUnits.size()",
                                            "group >= 0 && group < mUsedTechs.size()"};

// The default branch serves glTechs and also ensures that each path returns a reference.
const std::vector<Group>& groupsOf(MatchLog* log, GroupList list) {
    switch (list) {
        case glSpawned: return log->getSpawnedUnits();
        case glSaved: return log->getSavedUnits();
        default: return log->getUsedTechs();
    }
}

// Gives the upper bound for the index of groupValue with the same list: valid indices run from 0
// to this number minus 1.
template <GroupList List>
int32_t numGroups(MatchLog* log) {
    return static_cast<int32_t>(groupsOf(log, List).size());
}

// A group's field, or the fallback after the list's assertion.
template <GroupList List, int32_t Group::*Field, int32_t Fallback>
int32_t groupValue(MatchLog* log, int32_t group) {
    const auto& groups = groupsOf(log, List);
    // The negative case is caught before the cast to size_t. With three groups, 0 to 2 pass, while
    // -1 and 3 lead to the assertion and the fallback.
    if (group < 0 || static_cast<size_t>(group) >= groups.size()) {
        // Names the member that the wrong index was meant for, since this one body serves all
        // three lists.
        __zev_assert(__FILE__, __LINE__, kGroupAssertions[List]);
        return Fallback;
    }
    // Field is a pointer to a member of Group, so the type, count and level getters share this
    // line and differ just in their template argument.
    return groups[static_cast<size_t>(group)].*Field;
}

int32_t getNumUsedHeroes(MatchLog* log) { return static_cast<int32_t>(log->getUsedHeroes().size()); }
// The same guard as groupValue for the single hero list: for a wrong index the script gets kNoHero
// as type or 0 as level, as set in the table below.
template <int32_t MatchLog::Hero::*Field, int32_t Fallback>
int32_t heroValue(MatchLog* log, int32_t index) {
    const auto& heroes = log->getUsedHeroes();
    if (index < 0 || static_cast<size_t>(index) >= heroes.size()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mUsedHeroes.size()");
        return Fallback;
    }
    return heroes[static_cast<size_t>(index)].*Field;
}

// The type goes to the log as it came from the script, with no range check at this level.
int32_t getGrabResources(MatchLog* log, int32_t type) { return log->getGrabResources(type); }
std::string getAttackerPlayerID(MatchLog* log) { return log->getAttackerPlayerId(); }
std::string getDefenderPlayerID(MatchLog* log) { return log->getDefenderPlayerId(); }

// Player is a pointer to getAttacker or getDefender, fixed at compile time. This and the next four
// templates call it on the log to reach one side's PlayerInfo, so a change here affects both
// sides' script functions.
template <gameAPI::PlayerInfo& (MatchLog::*Player)()>
std::string playerName(MatchLog* log) {
    return (log->*Player)().getName();
}
template <gameAPI::PlayerInfo& (MatchLog::*Player)()>
bool playerGoldNick(MatchLog* log) {
    return (log->*Player)().getPlayerRank().isCurrentRankGold();
}
template <gameAPI::PlayerInfo& (MatchLog::*Player)()>
int32_t playerRank(MatchLog* log) {
    return (log->*Player)().getRank();
}
// Trophies are the current medals of the player's rank object, a different source from playerRank,
// which asks the PlayerInfo itself.
template <gameAPI::PlayerInfo& (MatchLog::*Player)()>
int32_t playerTrophies(MatchLog* log) {
    return (log->*Player)().getPlayerRank().currentMedals();
}
// Points at the rank object reached through the log, so the script sees its present state and must
// not outlive the log with it.
template <gameAPI::PlayerInfo& (MatchLog::*Player)()>
NamedScriptObject<PlayerRank> playerRating(MatchLog* log) {
    return {&(log->*Player)().getPlayerRank(), "luaL_PlayerRating"};
}

std::string getAttackerCorpID(MatchLog* log) { return log->getAttackerCorpId(); }
std::string getAttackerCorpName(MatchLog* log) { return log->getAttackerCorpName(); }
std::string getDefenderCorpID(MatchLog* log) { return log->getDefenderCorpId(); }
std::string getDefenderCorpName(MatchLog* log) { return log->getDefenderCorpName(); }
// The index is passed on unchecked and the resulting pointer is wrapped as it is. Scripts can take
// the range from getNumRewardModules; the locked boxes work the same way with their own count.
NamedScriptObject<gameAPI::Module> getRewardModule(MatchLog* log, int32_t index) {
    return {log->getRewardModule(index), "luaL_Module"};
}
NamedScriptObject<LockedBox> getRewardLockedBox(MatchLog* log, int32_t index) {
    return {log->getRewardLockedBox(index), "luaL_LockedBox"};
}
int32_t getTechsRecreationCostByResource(MatchLog* log, int32_t type) { return log->getTechsRecreationCost(type); }

}  // namespace

namespace match_log_export {

// Names on the left are what scripts call, so their spelling, such as "Persent" and "Defenser", is
// part of the contract and must stay even where the C++ name differs.
void exportClass() {
    using gameAPI::PlayerInfo;
    // Short constant names for the template arguments below. They have to be constexpr, since a
    // template argument must be known at compile time.
    constexpr GroupList spawned = glSpawned;
    constexpr GroupList saved = glSaved;
    constexpr GroupList techs = glTechs;
    // auto can take the address because the getter's name stands for one function; an overload of
    // getAttacker or getDefender would make this line ambiguous.
    constexpr auto attacker = &MatchLog::getAttacker;
    constexpr auto defender = &MatchLog::getDefender;
    // Each entry instantiates its own function. For a log with two spawned groups, index 5 gives
    // 10 from getSpawnedUnitType but 0 from getSpawnedUnitCount and getSpawnedUnitLevel. The
    // discount getter is bound with luaStaticMethod because it is a static member and needs no
    // log.
    luaExportClass<MatchLog>({
        {"isValid", luaMethod<&isValid>},
        {"isDeleted", luaMethod<&MatchLog::isDeleted>},
        {"sharingCountdown", luaMethod<&sharingCountdown>},
        {"setSharingCountdown", luaMethod<&setSharingCountdown>},
        {"getMatchId", luaMethod<&getMatchId>},
        {"getTime", luaMethod<&MatchLog::getTime>},
        {"getStartTime", luaMethod<&MatchLog::getStartTime>},
        {"getAttackerInfoPtr", luaMethod<&getAttackerInfoPtr>},
        {"getNumStars", luaMethod<&getNumStars>},
        {"getNumTrophies", luaMethod<&MatchLog::getNumTrophies>},
        {"getDestroyedPersent", luaMethod<&getDestroyedPercent>},
        {"isAttackerWin", luaMethod<&MatchLog::isAttackerWin>},
        {"isNew", luaMethod<&MatchLog::isNew>},
        {"resetIsNew", luaMethod<&resetIsNew>},
        {"getNumSpawnedUnitGroups", luaMethod<&numGroups<spawned>>},
        {"getSpawnedUnitType", luaMethod<&groupValue<spawned, &Group::type, kNoType>>},
        {"getSpawnedUnitCount", luaMethod<&groupValue<spawned, &Group::count, 0>>},
        {"getSpawnedUnitLevel", luaMethod<&groupValue<spawned, &Group::level, 0>>},
        {"getNumSavedUnitGroups", luaMethod<&numGroups<saved>>},
        {"getSavedUnitType", luaMethod<&groupValue<saved, &Group::type, kNoType>>},
        {"getSavedUnitCount", luaMethod<&groupValue<saved, &Group::count, 0>>},
        {"getSavedUnitLevel", luaMethod<&groupValue<saved, &Group::level, 0>>},
        {"getNumUsedTechGroups", luaMethod<&numGroups<techs>>},
        {"getUsedTechType", luaMethod<&groupValue<techs, &Group::type, kNoType>>},
        {"getUsedTechCount", luaMethod<&groupValue<techs, &Group::count, 0>>},
        {"getUsedTechLevel", luaMethod<&groupValue<techs, &Group::level, 0>>},
        {"getNumUsedHeroes", luaMethod<&getNumUsedHeroes>},
        {"getUsedHeroType", luaMethod<&heroValue<&MatchLog::Hero::type, kNoHero>>},
        {"getUsedHeroLevel", luaMethod<&heroValue<&MatchLog::Hero::level, 0>>},
        {"getGrabResources", luaMethod<&getGrabResources>},
        {"getAttackerPlayerID", luaMethod<&getAttackerPlayerID>},
        {"getDefenserPlayerID", luaMethod<&getDefenderPlayerID>},
        {"getAttackerPlayerName", luaMethod<&playerName<attacker>>},
        {"getDefenserPlayerName", luaMethod<&playerName<defender>>},
        {"getAttackerPlayerGoldNick", luaMethod<&playerGoldNick<attacker>>},
        {"getDefenserPlayerGoldNick", luaMethod<&playerGoldNick<defender>>},
        {"getAttackerPlayerRank", luaMethod<&playerRank<attacker>>},
        {"getDefenserPlayerRank", luaMethod<&playerRank<defender>>},
        {"getAttackerPlayerTrophies", luaMethod<&playerTrophies<attacker>>},
        {"getDefenserPlayerTrophies", luaMethod<&playerTrophies<defender>>},
        {"getAttackerPlayerRating", luaMethod<&playerRating<attacker>>},
        {"getDefenserPlayerRating", luaMethod<&playerRating<defender>>},
        {"isRevenge", luaMethod<&MatchLog::isRevenge>},
        {"getAttackerCorpID", luaMethod<&getAttackerCorpID>},
        {"getAttackerCorpName", luaMethod<&getAttackerCorpName>},
        {"getAttackerCorpCrystals", luaMethod<&MatchLog::getAttackerCorpCrystals>},
        {"getDefenserCorpID", luaMethod<&getDefenderCorpID>},
        {"getDefenserCorpName", luaMethod<&getDefenderCorpName>},
        {"getNumRewardModules", luaMethod<&MatchLog::getNumRewardModules>},
        {"getNumRewardChips", luaMethod<&MatchLog::getNumRewardChips>},
        {"getRewardModule", luaMethod<&getRewardModule>},
        {"getNumRewardLockedBoxes", luaMethod<&MatchLog::getNumRewardLockedBoxes>},
        {"getRewardLockedBox", luaMethod<&getRewardLockedBox>},
        {"getUnitsRecreationCostResourceCount", luaMethod<&MatchLog::getUnitsRecreationCost>},
        {"getUnitsRecreationCostCrystals", luaMethod<&MatchLog::getUnitsRecreationCostCrystals>},
        {"getUnitsRecreationCostCrystalsWithoutDiscount",
         luaMethod<&MatchLog::getUnitsRecreationCostCrystalsWithoutDiscount>},
        {"getUnitsRecreationTime", luaMethod<&MatchLog::getUnitsRecreationTime>},
        {"getTechsRecreationCostByResource", luaMethod<&getTechsRecreationCostByResource>},
        {"getInfo_unitsRecreationCrystalsDiscountPercent",
         luaStaticMethod<MatchLog, &MatchLog::getInfo_unitsRecreationCrystalsDiscountPercent>},
        {"canRecreateUnitsForResource", luaMethod<&MatchLog::canRecreateUnitsForResource>},
        {"recreateUnitsForResource", luaMethod<&MatchLog::recreateUnitsForResource>},
        {"canRecreateUnitsForCrystals", luaMethod<&MatchLog::canRecreateUnitsForCrystals>},
        {"recreateUnitsForCrystals", luaMethod<&MatchLog::recreateUnitsForCrystals>},
        {"canRecreateUnitsForCorporationCrystals", luaMethod<&MatchLog::canRecreateUnitsForCorporationCrystals>},
        {"recreateUnitsForCorporationCrystals", luaMethod<&MatchLog::recreateUnitsForCorporationCrystals>},
        {"isCanRecreateUnits", luaMethod<&MatchLog::canRecreateUnits>},
    });
}

}  // namespace match_log_export
