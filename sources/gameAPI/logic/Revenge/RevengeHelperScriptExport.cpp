/*
 * Builds the class table RevengeHelper for the scripts and holds the functions behind it. Entries
 * about the kept values lead to the static methods of Revenge, some through a wrapper that changes
 * the argument type. Entries about the last attack go through currentRevenge() to the star base
 * the profile holds at that moment. Without a star base these answer false, 0, an empty string or
 * a null object.
 */
#include "sources/gameAPI/logic/Revenge/RevengeHelperScriptExport.h"

#include <string>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogScriptExport.h"
#include "sources/gameAPI/logic/MatchLogs/NamedScriptObject.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/Revenge/Revenge.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace revenge_helper_export {
namespace {

using gameAPI::MatchLog;
using gameAPI::Revenge;

// Looked up anew on each call, because the revenge belongs to its star base and a pointer kept
// across a change of base could dangle.
Revenge* currentRevenge() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getRevenge() : nullptr;
}

bool isLoaded() {
    // A base alone is not enough: its revenge counts as loaded only after its own load() has set
    // the flag.
    Revenge* revenge = currentRevenge();
    return revenge && revenge->isLoaded();
}
// The scripts pass results unsigned; the model logs a wrong one as the signed value it prints.
uint32_t getAvaibleTrophies(uint32_t result) { return Revenge::getAvaibleTrophies(static_cast<int32_t>(result)); }
// The pointer leads to the rating inside the revenge, not to a copy, and travels with the class
// name the scripts know it by.
NamedScriptObject<PlayerRank> getAttackPlayerRating() {
    Revenge* revenge = currentRevenge();
    return {revenge ? &revenge->getAttackPlayerRating() : nullptr, "luaL_PlayerRating"};
}
uint32_t getAttackPlayerLevel() {
    Revenge* revenge = currentRevenge();
    return revenge ? revenge->getAttackPlayerLevel() : 0;
}
// Returned by value, since the fallback is a temporary and a reference to it would dangle.
std::string getAttackPlayerName() {
    Revenge* revenge = currentRevenge();
    return revenge ? revenge->getAttackPlayerName() : std::string();
}
MatchLog* getBestMatchLog() {
    Revenge* revenge = currentRevenge();
    return revenge ? revenge->getBestMatchLog() : nullptr;
}
MatchLog* getHasBeenAttackedMatchLog() {
    Revenge* revenge = currentRevenge();
    return revenge ? revenge->getHasBeenAttackedMatchLog() : nullptr;
}
int32_t getNumNewLogs() {
    Revenge* revenge = currentRevenge();
    return revenge ? static_cast<int32_t>(revenge->getNumNewLogs()) : 0;
}
// The cast lets a script's 4294967295 arrive as -1, which the model logs and ignores like any
// result outside 0 to 3.
void updateCurrentResult(uint32_t result) { Revenge::updateCurrentResult(static_cast<int32_t>(result)); }
}  // namespace

void exportClass() {
    // The strings are what scripts call, so they must stay the same when a C++ function behind
    // them is renamed.
    luaExportClass<RevengeHelper>({
        {"isLoaded", luaStaticMethod<RevengeHelper, &isLoaded>},
        {"isActive", luaStaticMethod<RevengeHelper, &Revenge::isActive>},
        {"isTutorial", luaStaticMethod<RevengeHelper, &Revenge::isTutorial>},
        {"getAvaibleTrophies", luaStaticMethod<RevengeHelper, &getAvaibleTrophies>},
        {"getFinishTime", luaStaticMethod<RevengeHelper, &Revenge::getFinishTime>},
        {"getDurationTime", luaStaticMethod<RevengeHelper, &Revenge::getDurationTime>},
        {"getCurrentResult", luaStaticMethod<RevengeHelper, &Revenge::getCurrentResult>},
        {"getAttackPlayerRating", luaStaticMethod<RevengeHelper, &getAttackPlayerRating>},
        {"getAttackPlayerLevel", luaStaticMethod<RevengeHelper, &getAttackPlayerLevel>},
        {"getAttackPlayerName", luaStaticMethod<RevengeHelper, &getAttackPlayerName>},
        {"getBestMatchLog", luaStaticMethod<RevengeHelper, &getBestMatchLog>},
        {"addBonusTime", luaStaticMethod<RevengeHelper, &Revenge::addBonusTime>},
        {"abortRevenge", luaStaticMethod<RevengeHelper, &Revenge::abortRevenge>},
        {"updateCurrentResult", luaStaticMethod<RevengeHelper, &updateCurrentResult>},
        {"saveCurrentMatchLogID", luaStaticMethod<RevengeHelper, &Revenge::saveCurrentMatchLogID>},
        {"getHasBeenAttackedMatchLog", luaStaticMethod<RevengeHelper, &getHasBeenAttackedMatchLog>},
        {"getNumNewLogs", luaStaticMethod<RevengeHelper, &getNumNewLogs>},
    });
}

}  // namespace revenge_helper_export
