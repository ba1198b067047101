/*
 * Binds script names to native functions for two classes, the war record and the logo it hands
 * out. Ordinary methods of CorporateWars are bound directly, while its static ones go through
 * small wrappers and the fields of a logo through getters. Nothing is checked here: ranges of
 * indexes and missing corporations are dealt with in the methods themselves.
 */
#include "sources/gameAPI/logic/CorporateWars/CorporateWarsScriptExport.h"

#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::CorporateWars;
using LogoInfo = gameAPI::CorporateWars::LogoInfo;

// Scripts call these on a war object like any other method, though the values behind them are
// process-wide. The wrappers take the object and ignore it, so the answer is the same whichever
// one is asked.
bool isQualificationFail(CorporateWars*) { return CorporateWars::isQualificationFail(); }
bool needTutorial(CorporateWars*) { return CorporateWars::needTutorial(); }
bool needShowInHUD(CorporateWars*) { return CorporateWars::needShowInHUD(); }
void showInHUD(CorporateWars*) { CorporateWars::showInHUD(); }
void resetQualificationFail(CorporateWars*) { CorporateWars::resetQualificationFail(); }
// The script's element has to be resolved to a plist::Elem before its keys can be read.
void qualificationFail(CorporateWars*, ScriptElem info) { CorporateWars::qualificationFail(engine_export::resolveElem(info)); }
void warFinish(CorporateWars*) {}

uint32_t bg(LogoInfo* logo) { return logo->bg; }
uint32_t fg(LogoInfo* logo) { return logo->fg; }
uint32_t shape(LogoInfo* logo) { return logo->shape; }
// The pointer leads into text held by the logo itself, so it holds only while that text isn't
// rewritten.
const char* bgColor(LogoInfo* logo) { return logo->bgColor.c_str(); }
const char* fgColor(LogoInfo* logo) { return logo->fgColor.c_str(); }
const char* shapeColor(LogoInfo* logo) { return logo->shapeColor.c_str(); }

}  // namespace

namespace corporate_wars_export {

void exportClasses() {
    // The strings are what scripts call, so changing one breaks its callers, while a C++ method
    // can be renamed freely. One name differs from its method: selectBaseForAttack runs
    // setSelectedBase().
    luaExportClass<CorporateWars>({
        {"getStatus", luaMethod<&CorporateWars::getStatus>},
        {"getLastWarResultsCount", luaMethod<&CorporateWars::getLastWarResultsCount>},
        {"getLastWarResult", luaMethod<&CorporateWars::getLastWarResult>},
        {"getDestroyPercent", luaMethod<&CorporateWars::getDestroyPercent>},
        {"totalDamage", luaMethod<&CorporateWars::totalDamage>},
        {"getCorporationName", luaMethod<&CorporateWars::getCorporationName>},
        {"getCorporationId", luaMethod<&CorporateWars::getCorporationId>},
        {"selectedBase", luaMethod<&CorporateWars::selectedBase>},
        {"corporationsCount", luaMethod<&CorporateWars::corporationsCount>},
        {"getLogo", luaMethod<&CorporateWars::getLogo>},
        {"getPlayerRole", luaMethod<&CorporateWars::getPlayerRole>},
        {"getMembersCount", luaMethod<&CorporateWars::getMembersCount>},
        {"playerCorporationId", luaMethod<&CorporateWars::playerCorporationId>},
        {"rewardsCount", luaMethod<&CorporateWars::rewardsCount>},
        {"chestCount", luaMethod<&CorporateWars::chestCount>},
        {"chestType", luaMethod<&CorporateWars::chestType>},
        {"getFinishTime", luaMethod<&CorporateWars::getFinishTime>},
        {"getWaitingTime", luaMethod<&CorporateWars::getWaitingTime>},
        {"isQualificationFail", luaMethod<&isQualificationFail>},
        {"canJoinWar", luaMethod<&CorporateWars::canJoinWar>},
        {"getCantJoinTimer", luaMethod<&CorporateWars::getCantJoinTimer>},
        {"needTutorial", luaMethod<&needTutorial>},
        {"needShowInHUD", luaMethod<&needShowInHUD>},
        {"isWar_2_Disabled", luaMethod<&CorporateWars::isWar_2_Disabled>},
        {"showInHUD", luaMethod<&showInHUD>},
        {"resetQualificationFail", luaMethod<&resetQualificationFail>},
        {"qualificationFail", luaMethod<&qualificationFail>},
        {"warFinish", luaMethod<&warFinish>},
        {"selectBaseForAttack", luaMethod<&CorporateWars::setSelectedBase>},
        {"requestStartWar", luaMethod<&CorporateWars::requestStartWar>},
        {"requestWarStatus", luaMethod<&CorporateWars::requestWarStatus>},
        {"requestWarRating", luaMethod<&CorporateWars::requestWarRating>},
    });
    // getLogo() returns this type, so scripts need the class to read its fields. It offers getters
    // only.
    luaExportClass<LogoInfo>({
        {"bg", luaMethod<&bg>},
        {"fg", luaMethod<&fg>},
        {"shape", luaMethod<&shape>},
        {"bgColor", luaMethod<&bgColor>},
        {"fgColor", luaMethod<&fgColor>},
        {"shapeColor", luaMethod<&shapeColor>},
    });
}

}  // namespace corporate_wars_export
