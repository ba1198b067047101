#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"

namespace game_logic::pvp_match {
class PVPMatchLog;
}

namespace gameAPI {

class StarBase;

// The own base's attack and defence logs, each asked of the server once per star base; the answer calls the
// script function named with the request, also when the request failed.
class MatchLogList : public event::Listener {
public:
    enum LogType : int32_t { ltAttack = 0, ltDefense, numLogTypes };
    static constexpr size_t kMaxLogs = 20;

    explicit MatchLogList(StarBase* starBase);
    MatchLogList(const MatchLogList&) = delete;
    MatchLogList& operator=(const MatchLogList&) = delete;
    virtual ~MatchLogList();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    // 0, nil or -1 with the assertion "type < numLogTypes" for a type outside the two.
    int32_t getNum(int32_t type) const;
    MatchLog* getLog(int32_t type, int32_t index) const;
    // The log with the greatest time above 0, the first of equal ones; -1 when none.
    int32_t getLastLogIndex(int32_t type) const;
    int32_t getNumNewLogs(int32_t type) const;
    bool isLoaded(int32_t type) const;

    // typeName "attack" or "defence"; table and function name the script function the answer calls (either
    // may be empty). False for a wrong type, a loaded or pending type, or a request that cannot be made.
    bool makeMatchLogsRequest(const char* typeName, const char* table, const char* function);
    void abortCallBack();
    // The answer's entries into the type's list (at most 20; wrong entries are logged and left out).
    void load(const game_logic::pvp_match::PVPMatchLog& log, int32_t type);

    void onEvent(unsigned char event, void* data) override;

private:
    bool validType(int32_t type) const;
    void cancelRequests();
    void updateSubscription();

    StarBase* mStarBase;
    std::vector<std::unique_ptr<MatchLog>> mPool;  // the first 20 for attacks, the last 20 for defences
    std::array<std::vector<MatchLog*>, numLogTypes> mLogs;
    std::array<bool, numLogTypes> mLoaded = {};
    std::array<GSRequest*, numLogTypes> mRequests = {};
    bool mSubscribed = false;
    std::string mCallbackTable;
    std::string mCallbackFunction;
};

}  // namespace gameAPI
