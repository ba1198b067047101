#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/tools/simple_string.h"

// Small helpers of the game session.
namespace game_tools {

using AdminUrl = SimpleString<512>;

// Seconds of a duration text: a number and a unit letter per group, units in the order w, d, h, m, s (either
// case). Each unit found takes the number at the start of what is left, so the units must come in that order
// ("1d12h" is 129,600; "5m1h" is 18,000; "90" is 0). Texts are cut to 31 characters; null or empty gives 0.
int32_t parseTimeStr(const char* text);
// The server time in seconds when one has been received, else the local clock.
int64_t getServerTime();
// 0 to range - 1 for the angle's turn fraction; negative angles wrap.
int32_t rotationToIntRange(int32_t range, float angleRadians);

// The player's page in the admin panel for the account id.
AdminUrl getPlayerAdminUrl(const char* accountId);
// The same for the current account.
AdminUrl getPlayerAdminUrl();
// An account id, coupon code or token fit for a log line: all but its last four characters become '*'
// (all of it when it is that short).
SimpleString<128> maskSecret(const char* text);

// Parses a property list; on failure sends the exception report "plist_load" with "<file>:<line>, <description>"
// (the base name of the source file) and answers null.
plist::Element* loadPlistChecked(const void* bytes, uint32_t size, plist::Allocator* allocator,
                                 const char* description, const char* sourceFile, int32_t sourceLine);

// Restarts the game at the first screen from anywhere: at the next root-queue update while the application is
// active, else as soon as it becomes active.
void restartGame();

}  // namespace game_tools
