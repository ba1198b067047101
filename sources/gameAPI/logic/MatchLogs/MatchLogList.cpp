/*
 * Fetches the attack and defence logs of one star base from the server and serves them by type and
 * index. makeMatchLogsRequest sends the request and keeps its handle; the answer comes back
 * through onEvent, which finds the type by that handle, fills the type's list through load and
 * then calls the remembered script function. The entries live in one pool and the lists hold plain
 * pointers into it, so a returned log lives no longer than this object. The object listens to the
 * event bus just while a request is pending.
 */
#include "sources/gameAPI/logic/MatchLogs/MatchLogList.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {
namespace {

constexpr const char* kRequestPath = "/proto_gs_api/star_base/owner/match_log";
// Indexed by LogType, so the order must follow the enum. The same words are matched against the
// caller's typeName and sent as the "log_type" argument.
constexpr const char* kTypeNames[MatchLogList::numLogTypes] = {"attack", "defence"};
constexpr const char* kHandleNames[MatchLogList::numLogTypes] = {"gAttackMatchLogsHandle", "gDefenceMatchLogsHandle"};
constexpr size_t kMaxName = 63;

}  // namespace

MatchLogList::MatchLogList(StarBase* starBase) : mStarBase(starBase) { ZEV_ASSERT(mStarBase); }

MatchLogList::~MatchLogList() { leaveBase(); }

// Can run twice, by a direct call and again from the destructor: the second time the handles are
// null, the names empty and the subscription gone. The pool is kept, so pointers already handed
// out stay valid until destruction.
void MatchLogList::leaveBase() {
    cancelRequests();
    abortCallBack();
    for (const auto& log : mPool) log->leaveBase();
}

bool MatchLogList::validType(int32_t type) const {
    if (type >= 0 && type < numLogTypes) return true;
    __zev_assert(__FILE__, __LINE__, "type < numLogTypes");
    return false;
}

int32_t MatchLogList::getNum(int32_t type) const {
    return validType(type) ? static_cast<int32_t>(mLogs[static_cast<size_t>(type)].size()) : 0;
}

MatchLog* MatchLogList::getLog(int32_t type, int32_t index) const {
    if (!validType(type)) return nullptr;
    const auto& logs = mLogs[static_cast<size_t>(type)];
    // The sign is tested before the cast, so the unsigned comparison sees no negative index.
    if (index < 0 || static_cast<size_t>(index) >= logs.size()) {
        __zev_assert(__FILE__, __LINE__, "index < logs.size()");
        return nullptr;
    }
    return logs[static_cast<size_t>(index)];
}

// The strict comparison keeps the first of equal times and skips time 0: times 5, 9, 9 give index
// 1, and a list with nothing but zeros gives -1.
int32_t MatchLogList::getLastLogIndex(int32_t type) const {
    if (!validType(type)) return -1;
    int32_t last = -1;
    uint32_t lastTime = 0;
    const auto& logs = mLogs[static_cast<size_t>(type)];
    for (size_t i = 0; i < logs.size(); ++i) {
        if (logs[i]->getTime() > lastTime) {
            lastTime = logs[i]->getTime();
            last = static_cast<int32_t>(i);
        }
    }
    return last;
}

int32_t MatchLogList::getNumNewLogs(int32_t type) const {
    if (!validType(type)) return 0;
    int32_t count = 0;
    for (const MatchLog* log : mLogs[static_cast<size_t>(type)]) count += log->isNew() ? 1 : 0;
    return count;
}

bool MatchLogList::isLoaded(int32_t type) const { return validType(type) && mLoaded[static_cast<size_t>(type)]; }

// Refuses first and changes state last: the handle and callback names are stored once the request
// exists, so a call that returns false leaves an earlier pending callback as it was.
bool MatchLogList::makeMatchLogsRequest(const char* typeName, const char* table, const char* function) {
    size_t type = 0;
    while (type < numLogTypes && (!typeName || std::strcmp(typeName, kTypeNames[type]) != 0)) ++type;
    if (type == numLogTypes) {
        ZEV_LOG_ERROR("Wrong type('%s')! Valid types: 'attack', 'defence'\n", typeName ? typeName : "");
        return false;
    }
    // A failed answer leaves both of these unset, which is what lets the type be asked for again.
    if (mLoaded[type] || mRequests[type]) return false;
    // Placed after the refusals, so a call for a loaded or pending type flushes nothing.
    protocol::flushActions(false);
    KeyValues args;
    addKeyValue(args, "log_type", kTypeNames[type]);
    GSRequest* handle = GSProtocol::makeRequest(kRequestPath, args, profile::getGameAPIQueue());
    if (!handle) {
        ZEV_LOG_ERROR("makeRequest '%s' Failed!\n", kRequestPath);
        return false;
    }
    mRequests[type] = handle;
    // One pair of names serves both types: a later request replaces the names of an earlier one.
    // Names longer than 63 characters are cut.
    mCallbackTable = std::string(table ? table : "").substr(0, kMaxName);
    mCallbackFunction = std::string(function ? function : "").substr(0, kMaxName);
    updateSubscription();
    return true;
}

void MatchLogList::abortCallBack() {
    mCallbackTable.clear();
    mCallbackFunction.clear();
}

void MatchLogList::load(const game_logic::pvp_match::PVPMatchLog& log, int32_t type) {
    if (!validType(type)) return;
    if (log.matches_size() > 0 && mPool.empty()) {
        // The pool is built at the first non-empty answer and not resized afterwards. The lists
        // and scripts hold raw pointers to its logs, so replacing an element would leave them
        // dangling.
        mPool.reserve(kMaxLogs * numLogTypes);
        for (size_t i = 0; i < kMaxLogs * numLogTypes; ++i) mPool.push_back(std::make_unique<MatchLog>());
    }
    auto& logs = mLogs[static_cast<size_t>(type)];
    const char* self = mStarBase->getPlayerId();
    const int32_t count = std::min<int32_t>(log.matches_size(), static_cast<int32_t>(kMaxLogs));
    for (int32_t i = 0; i < count; ++i) {
        // Each type has its own block of 20 slots: defence entry 3 uses slot 1 * 20 + 3 = 23, so
        // loading one type leaves the other's logs alone.
        MatchLog* entry = mPool[static_cast<size_t>(type) * kMaxLogs + static_cast<size_t>(i)].get();
        // A rejected entry still uses up its slot, but the list stays dense: if the second of
        // three entries is wrong, the list holds slots 0 and 2 as indices 0 and 1.
        if (!entry->load(log.matches(i))) continue;
        const char* id = entry->getMatchId().c_str();
        if (entry->getAttackerPlayerId().empty() || entry->getDefenderPlayerId().empty()) {
            ZEV_LOG_ERROR("Wrong match log with match_id(%s), defenserPlayerID or attackerPlayerID is Empty!\n", id);
        } else if (type == ltAttack && entry->getDefenderPlayerId() == self) {
            ZEV_LOG_ERROR("Wrong match log with match_id(%s), not fit with Attack log type, defencer == playerSelf!\n",
                          id);
        } else if (type == ltDefense && entry->getAttackerPlayerId() == self) {
            ZEV_LOG_ERROR("Wrong match log with match_id(%s), not fit with Defence log type, attaker == playerSelf!\n",
                          id);
        } else if (logs.size() < kMaxLogs) {
            logs.push_back(entry);
        }
    }
}

void MatchLogList::onEvent(unsigned char event, void* data) {
    // When the base is released, pending requests are dropped without calling the script function.
    if (event == EVENT_STAR_BASE_RELEASED) {
        cancelRequests();
        return;
    }
    auto* response = static_cast<GSProtocol::Response*>(data);
    if (event != EVENT_GS_REQUEST_FINISHED || !response || !response->request) return;
    // The event reports finished requests of other senders too; a handle that matches neither slot
    // is ignored.
    size_t type = 0;
    while (type < numLogTypes && mRequests[type] != response->request) ++type;
    if (type == numLogTypes) return;
    // Cleared before the answer is judged, so that after a failure the type counts as neither
    // pending nor loaded.
    mRequests[type] = nullptr;
    // A server error arrives completed with its code; it loads nothing either.
    if (response->status != GSProtocol::Response::sCompleted || response->errorCode != 0) {
        ZEV_LOG_ERROR("(EVENT_GS_REQUEST_FINISHED): response(%s) isn't completed!\n\n", kHandleNames[type]);
    } else {
        game_logic::pvp_match::PVPMatchLog log;
        if (log.ParseFromArray(response->data, static_cast<int>(response->dataSize))) {
            load(log, static_cast<int32_t>(type));
            mLoaded[type] = true;
        } else {
            ZEV_LOG_ERROR("(EVENT_GS_REQUEST_FINISHED): response(%s) isn't a match log!\n", kHandleNames[type]);
        }
    }
    // Stays subscribed if the other type is still waiting. Done before the script call, which may
    // itself start a request and subscribe again.
    updateSubscription();
    if (!mCallbackFunction.empty()) {
        // Forgotten before the call, so that the called function may ask again.
        const std::string table = mCallbackTable;
        const std::string function = mCallbackFunction;
        abortCallBack();
        callLuaProc(table.empty() ? nullptr : table.c_str(), function.c_str());
    }
}

void MatchLogList::cancelRequests() {
    for (GSRequest*& request : mRequests) {
        GSRequest* pending = request;
        // The slot is emptied before the cancelling, so an event raised during it would find no
        // matching handle in onEvent.
        request = nullptr;
        if (pending) GSProtocol::cancelRequest(pending);
    }
    updateSubscription();
}

// Brings the subscription in line with the handles, so it must follow each change to mRequests.
// Calling it with nothing changed does nothing, which keeps the two events from being subscribed
// twice.
void MatchLogList::updateSubscription() {
    const bool pending = mRequests[ltAttack] || mRequests[ltDefense];
    if (pending == mSubscribed) return;
    mSubscribed = pending;
    if (pending) {
        event::subscribe(EVENT_GS_REQUEST_FINISHED, this);
        event::subscribe(EVENT_STAR_BASE_RELEASED, this);
    } else {
        event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
        event::unsubscribe(EVENT_STAR_BASE_RELEASED, this);
    }
}

}  // namespace gameAPI
