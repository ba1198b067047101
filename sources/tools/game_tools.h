#pragma once

#include <cstdint>

// Small helpers of the game session.
namespace game_tools {

// Seconds of a duration text: groups of a number and a unit letter w, d, h, m or s (either case), e.g. "1h30m".
// The text is cut to 31 characters; a null or empty text, or one that is not a duration, gives 0.
int32_t parseTimeStr(const char* text);
// The server time in seconds when one has been received, else the local clock.
int64_t getServerTime();

}  // namespace game_tools
