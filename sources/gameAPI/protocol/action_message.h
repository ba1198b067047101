#pragma once

#include <cstdint>

#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI::protocol {

// Server seconds for an action's time: the given time when positive, else the server clock, or the device
// clock until the first server time has arrived.
int64_t actionTime(int64_t timeOfAction);
// Serialises one action (name, time, index, arguments by type) and appends it to the batch under "action".
void appendAction(KeyValues& batch, const char* name, const ActionParam* params, int32_t count, int64_t timeOfAction,
                  uint32_t actionIndex);

}  // namespace gameAPI::protocol
