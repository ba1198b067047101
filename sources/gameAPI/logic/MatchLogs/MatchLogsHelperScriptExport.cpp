/*
 * Gives scripts static functions that reach the match logs of the current star base. Each call
 * looks the list up through currentList and forwards its arguments; without a base it answers with
 * the same neutral value the list uses for a wrong type.
 */
#include "sources/gameAPI/logic/MatchLogs/MatchLogsHelperScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogList.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogScriptExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace match_logs_helper_export {
namespace {

using gameAPI::MatchLog;
using gameAPI::MatchLogList;

// Looked up afresh for each call and not cached, because the list belongs to the star base and
// ends with it.
MatchLogList* currentList() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getMatchLogList() : nullptr;
}

int32_t getNum(int32_t type) {
    MatchLogList* list = currentList();
    return list ? list->getNum(type) : 0;
}
MatchLog* getLog(int32_t type, int32_t index) {
    MatchLogList* list = currentList();
    return list ? list->getLog(type, index) : nullptr;
}
// -1 means no log, since 0 is a valid index.
int32_t getLastLogIndex(int32_t type) {
    MatchLogList* list = currentList();
    return list ? list->getLastLogIndex(type) : -1;
}
int32_t getNumNewLogs(int32_t type) {
    MatchLogList* list = currentList();
    return list ? list->getNumNewLogs(type) : 0;
}
// False also covers a missing base; in that case the script function is not called later.
bool makeMatchLogsRequest(const char* type, const char* table, const char* function) {
    MatchLogList* list = currentList();
    return list && list->makeMatchLogsRequest(type, table, function);
}
void abortCallBack() {
    if (MatchLogList* list = currentList()) list->abortCallBack();
}

}  // namespace

void exportClass() {
    // Bound as static methods, so scripts need no object to call them.
    luaExportClass<MatchLogsHelper>({
        {"getNum", luaStaticMethod<MatchLogsHelper, &getNum>},
        {"getLog", luaStaticMethod<MatchLogsHelper, &getLog>},
        {"getLastLogIndex", luaStaticMethod<MatchLogsHelper, &getLastLogIndex>},
        {"getNumNewLogs", luaStaticMethod<MatchLogsHelper, &getNumNewLogs>},
        {"makeMatchLogsRequest", luaStaticMethod<MatchLogsHelper, &makeMatchLogsRequest>},
        {"abortCallBack", luaStaticMethod<MatchLogsHelper, &abortCallBack>},
    });
}

}  // namespace match_logs_helper_export
