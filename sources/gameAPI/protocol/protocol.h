#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/uni_param.h"

namespace game_logic::user_actions {
class StarBaseUserActionArg;
}

// The user-action channel: every change the player makes on a loaded star base becomes a named user action,
// stamped with the server time and a running index, serialised and collected in the batch under "action",
// and sent to the base's action URL on a timer or before any other game request. It also keeps the session
// alive ("is_online"), ends it after a long time without activity (error 667) and is the game's one request
// sender. Main thread only.
namespace gameAPI::protocol {

constexpr int32_t numStarBaseActions = 98;
constexpr int32_t numStarBaseDeveloperActions = 37;
constexpr int32_t numStarBaseEditorActions = 6;
constexpr int32_t numAttackActions = 10;
constexpr int32_t numTutorialAttackActions = 1;
constexpr int32_t numMiscellaneousActions = 4;
// Sent only through the hit list.
constexpr int32_t aaBuildingHit = 5;
constexpr int32_t kMaxActionParams = 6;
// The channel's mode while stopped.
constexpr int32_t kModeStopped = 6;
// Unit type of no pending star-port production.
constexpr int32_t kNoUnitType = 10;

// A named action argument: the name (at most 31 characters) and its typed value.
struct ActionParam {
    char name[32] = {};
    UniParam<40> value;

    ActionParam() = default;
    static ActionParam makeInt(const char* name, int32_t v);
    static ActionParam makeFloat(const char* name, float v);
    static ActionParam makeDouble(const char* name, double v);
    static ActionParam makeBool(const char* name, bool v);
    static ActionParam makeString(const char* name, const char* text);
    static ActionParam makeWString(const char* name, const wchar_t* text);
    // A text of any length: one longer than the value holds is borrowed, so the action must be queued while
    // the text lives.
    static ActionParam makeText(const char* name, const char* text);

    const char* longText = nullptr;
};

// Answers a request handle for a request it serves itself, or none to let the server have it.
using RequestProxy = GSRequest* (*)(const char* url, const KeyValues& args, GSQueue* queue);

// Names of the tables; null out of range.
const char* getStarBaseActionName(int32_t action);
const char* getDeveloperActionName(int32_t action);
const char* getEditorActionName(int32_t action);
const char* getAttackActionName(int32_t action);
const char* getMiscellaneousActionName(int32_t action);

void init();
void shutdown();

// Starts the channel for a base of the mode (0..5): the action URL, the send interval and the server's next
// action index; timers by mode (heartbeat on queue 9, send on queue 10; developer mode has neither).
void start(int32_t mode, bool attackHeartbeat, const char* actionsUrl, uint32_t sendIntervalMs,
           uint32_t nextActionIndex);
// A channel that only collects: no URL, no timers (a base built without a session).
void start(int32_t mode, uint32_t nextActionIndex);
// Sends what is queued (outside developer mode), removes the timers and drops the batch.
void stop();
int32_t getMode();
uint32_t getNextActionIndex();
uint32_t getSendIntervalMs();
bool isExpired();
bool isDisabled();
// Script switch: suppresses queuing except for forced actions (the heartbeat).
void setDisabled(bool disabled);
// Ends the session: nothing more is queued until the next start.
void disableActions();
void resetNoActionTime();

// The core of every action; see the table operations below for which flags they use.
bool addAction(const char* name, const ActionParam* params, int32_t count, int64_t timeOfAction, bool flushProduction,
               bool activity, bool force);

// Own mode only (true without effect elsewhere); an index out of range asserts and answers false.
bool addStarBaseAction(int32_t action, const ActionParam* params, int32_t count);
// Developer mode only.
bool addDeveloperAction(int32_t action, const ActionParam* params, int32_t count);
// Editor mode only.
bool addEditorAction(int32_t action, const ActionParam* params, int32_t count);
// Attack mode only; building hits go through addBuildingHit.
bool addAttackAction(int32_t action, const ActionParam* params, int32_t count);
// Attack mode only: "set_tutorial_info", with an argument list of any length.
bool addTutorialAttackAction(int32_t action, const ActionParam* params, int32_t count);
// As addStarBaseAction, with an argument list of any length.
bool addStarBaseActionParams(int32_t action, const ActionParam* params, int32_t count);
// Own mode only (false elsewhere).
bool addMiscellaneousAction(int32_t action, const ActionParam* params, int32_t count);

// Own mode: production adds of one unit type in one star port become one action.
bool addStarPortProduction(int32_t starPortUID, int32_t unitType, int32_t count);
void flushStarPortProduction();
// Attack mode: hits and grabs summed per building, sent as one "building_hit" each.
bool addBuildingHit(int32_t buildingUID, double damage);
bool addBuildingGrab(int32_t buildingUID, double titan, double energy);
void flushBuildingHits();
// Attack mode: a piece of the battle log; answers whether it was queued.
bool addAttackLog(const void* bytes, uint32_t size);

// Sends the batch; while one is in flight only a forced send goes.
void sendActions(bool forced);
// atNextTick: the next queue-10 update sends; else at once. Always true.
bool flushActions(bool atNextTick);

// The game's request sender: the pending batch first, then the request proxy, then the server.
GSRequest* makeRequest(const char* url, const KeyValues& args, GSQueue* queue);
void setRequestProxy(RequestProxy proxy);

// A new argument message of the argument, for the model's own actions; the caller owns it.
game_logic::user_actions::StarBaseUserActionArg* newUserActionArg(const ActionParam& param);

// The collected batch: one serialised game_logic.user_actions.StarBaseUserAction per "action" entry.
const KeyValues& getBatch();
// Batches sent and not answered yet.
uint32_t getBatchesInFlight();

void onEvent(unsigned char event, void* data);

// A scripted action (script class protocol_Action): a name, at most six arguments, sent in any mode.
class Action {
public:
    Action() = default;
    explicit Action(const char* name, int64_t timeOfAction = 0);

    void addParamInt(const char* name, int32_t value);
    void addParamBool(const char* name, bool value);
    void addParamString(const char* name, const char* text);
    // Queues it with the production flush and the no-action reset.
    bool go();

    const char* getName() const { return mName; }
    int32_t getNumParams() const { return mNumParams; }
    // Bytes a text would take kept as a long text (0: it fits a parameter).
    static size_t longTextBytes(const char* text);
    // What the action's long texts hold on the script memory account when a script added them.
    luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }

private:
    bool canAdd() const { return mNumParams < kMaxActionParams; }
    void add(const ActionParam& param);

    char mName[64] = {};
    int64_t mTimeOfAction = 0;
    ActionParam mParams[kMaxActionParams];
    // Texts longer than a parameter holds, owned here so that a copy of the action carries them too.
    std::string mLongTexts[kMaxActionParams];
    int32_t mNumParams = 0;
    luaScriptMemory::Charge mScriptMemory;
};

}  // namespace gameAPI::protocol
