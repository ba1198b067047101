#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_string.h"

namespace game_tools {

// The messages of one frame-group load, one line each.
using AnimFramesError = SimpleString<2048>;

// At most this many frames in one group, the backward frames of ping-pong included.
constexpr int32_t kMaxAnimFrames = 1024;

// Makes a frame group of the materials named by the printf pattern with each frame number: first (1 when
// below 0) to last, counting down when 0 <= last < first; a last below 0 runs up to the first missing material.
// Ping-pong appends the frames backwards without the last one. A missing material ends the list when allowed,
// else it is skipped; either way it is reported in error. Answers the group's index, or -1 (reported) when
// no frame was found or the engine's group table is full.
int32_t _loadAnimFrames(const char* pattern, int32_t first, int32_t last, bool pingPong, bool allowMissing,
                        AnimFramesError& error);

}  // namespace game_tools
