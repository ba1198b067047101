/*
 * Publishes PlayerInfo to the Lua scripts, mostly as reads of the record. Members whose types or
 * names do not suit the scripts go through small free functions that take the record as their
 * first argument. Scripts can change something through selectCountry, setPlayerName and
 * receiveCrystalsForCorporationJoin; the plain setters for crystals, rank and experience are not
 * listed.
 */
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfoScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Duel/DuelScriptExport.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeagueScriptExport.h"

namespace {

using gameAPI::PlayerInfo;
using gameAPI::resources::ResourceType;

int32_t getExp(PlayerInfo* p) { return p->getExperience(); }
// Scripts pass the type as a plain number. The cast does not check it; PlayerInfo does, and
// answers -1 for a number out of range.
int32_t getResource(PlayerInfo* p, int32_t type) { return p->getResource(static_cast<ResourceType>(type)); }
int32_t getResourceCapacity(PlayerInfo* p, int32_t type) { return p->getCapacity(static_cast<ResourceType>(type)); }
// Points into the record itself, so the league lives no longer than its PlayerInfo. The same holds
// for the duel info below.
gameAPI::PlayerLeague* getLeague(PlayerInfo* p) { return &p->getLeague(); }
gameAPI::DuelInfo* getDuelInfo(PlayerInfo* p) { return &p->getDuelInfo(); }

}  // namespace

namespace player_info_export {

void exportClass() {
    // Some script names differ from the C++ ones: "countNameSelected" gives the selections still
    // left, not those used.
    luaExportClass<PlayerInfo>({
        {"isValid", luaMethod<&PlayerInfo::isValid>},
        {"getName", luaMethod<&PlayerInfo::getName>},
        {"getExp", luaMethod<&getExp>},
        {"getRank", luaMethod<&PlayerInfo::getRank>},
        {"getTrophies", luaMethod<&PlayerInfo::getTrophies>},
        {"getCrystals", luaMethod<&PlayerInfo::getCrystals>},
        {"isTutorial", luaMethod<&PlayerInfo::isTutorial>},
        {"getResource", luaMethod<&getResource>},
        {"getResourceCapacity", luaMethod<&getResourceCapacity>},
        {"getLeague", luaMethod<&getLeague>},
        {"getDuelInfo", luaMethod<&getDuelInfo>},
        {"getDetectedCountryCode", luaMethod<&PlayerInfo::getDetectedCountryCode>},
        {"getSelectedCountryCode", luaMethod<&PlayerInfo::getSelectedCountryCode>},
        {"countNameSelected", luaMethod<&PlayerInfo::getNameSelectionsLeft>},
        {"selectCountry", luaMethod<&PlayerInfo::selectCountry>},
        {"hasReceivedCrystalsForCorporationJoin", luaMethod<&PlayerInfo::hasReceivedCrystalsForCorporationJoin>},
        {"receiveCrystalsForCorporationJoin", luaMethod<&PlayerInfo::receiveCrystalsForCorporationJoin>},
        {"getAmountCrystalsForCorporationJoin", luaMethod<&PlayerInfo::getAmountCrystalsForCorporationJoin>},
        {"getForceUnitCounter", luaMethod<&PlayerInfo::getForceUnitCounter>},
        {"setPlayerName", luaMethod<&PlayerInfo::setPlayerName>},
    });
}

}  // namespace player_info_export
