/*
 * Publishes the recruiting board to the scripts as "recruiting_*" functions, through one table of
 * names and C++ functions. Local wrappers return dictionary handles by value and separate the two
 * overloads of getRecruitingBoardState, one sending a request and the other building the
 * dictionary.
 */
#include "sources/gameAPI/logic/Recruiting/RecruitingScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Recruiting/Recruiting.h"

namespace {

ScriptElem playerRecruitingRequest() { return recruiting::playerRecruitingRequest(); }
ScriptElem boardState() { return recruiting::getRecruitingBoardState(); }
// Gives the sending overload a name of its own, since the address of an overloaded function alone
// doesn't say which one is meant.
bool requestBoardState(const char* cursor, uint32_t limit, int32_t sort, int32_t grade, const char* languages,
                       uint32_t maxPrice) {
    return recruiting::getRecruitingBoardState(cursor, limit, sort, grade, languages, maxPrice);
}

}  // namespace

namespace recruiting_export {

void registerAll() {
    // Two script names differ by one letter: "getRecruitingBoardState" sends the request,
    // "getReqruitingBoardState" reads the board already received. Scripts depend on both
    // spellings.
    luaExportFunctions({
        {"recruiting_isPlayerRequestExpired", luaFunction<&recruiting::isPlayerRequestExpired>},
        {"recruiting_getPlayerRecruitingRequest", luaFunction<&recruiting::getPlayerRecruitingRequest>},
        {"recruiting_addRequestToBoard", luaFunction<&recruiting::addRequestToBoard>},
        {"recruiting_getRecruitingBoardState", luaFunction<&requestBoardState>},
        {"recruiting_buyRequest", luaFunction<&recruiting::buyRequest>},
        {"recruiting_playerRecruitingRequest", luaFunction<&playerRecruitingRequest>},
        {"recruiting_getReqruitingBoardState", luaFunction<&boardState>},
        {"recruiting_isShowCorporateUI", luaFunction<&recruiting::isShowCorporateUI>},
        {"recruiting_tutorial1stComplete", luaFunction<&recruiting::tutorial1stComplete>},
        {"recruiting_tutorial2ndComplete", luaFunction<&recruiting::tutorial2ndComplete>},
    });
}

}  // namespace recruiting_export
