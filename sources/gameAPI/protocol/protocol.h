#pragma once

#include <cstdint>

#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/uni_param.h"

// The user-action channel: every change the player makes on a loaded star base becomes a named user action,
// stamped with the server time and a running index, serialised and collected in the batch under "action".
// Actions are kept only in the mode their table belongs to. Main thread only.
namespace gameAPI::protocol {

constexpr int32_t numStarBaseActions = 98;
constexpr int32_t numStarBaseDeveloperActions = 37;
constexpr int32_t numStarBaseEditorActions = 6;
constexpr int32_t kMaxActionParams = 6;
// The channel's mode while stopped.
constexpr int32_t kModeStopped = 6;

// A named action argument: the name (at most 31 characters) and its typed value.
struct ActionParam {
    char name[32] = {};
    UniParam<40> value;

    ActionParam() = default;
    static ActionParam makeInt(const char* name, int32_t v);
    static ActionParam makeFloat(const char* name, float v);
    static ActionParam makeBool(const char* name, bool v);
    static ActionParam makeString(const char* name, const char* text);
};

// Names of the three tables, the star-base names first; null out of range.
const char* getStarBaseActionName(int32_t action);
const char* getDeveloperActionName(int32_t action);
const char* getEditorActionName(int32_t action);

void init();
void shutdown();

// Starts the channel for a base of the mode (0..5) with the server's next action index.
void start(int32_t mode, uint32_t nextActionIndex);
// Stops the channel and drops the batch.
void stop();
int32_t getMode();
uint32_t getNextActionIndex();

// Own mode only (true without effect elsewhere); an index of 98 or more asserts and answers false.
bool addStarBaseAction(int32_t action, const ActionParam* params, int32_t count);
// Developer mode only; an index of 37 or more asserts and answers false.
bool addDeveloperAction(int32_t action, const ActionParam* params, int32_t count);
// Editor mode only; an index of 6 or more asserts and answers false.
bool addEditorAction(int32_t action, const ActionParam* params, int32_t count);

// The collected batch: one serialised game_logic.user_actions.StarBaseUserAction per "action" entry.
const KeyValues& getBatch();

}  // namespace gameAPI::protocol
