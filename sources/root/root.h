#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"

// The game root: the game's update queues and the application-wide settings it keeps.
namespace root {

// Queue 10 steps the star base once a second.
constexpr int32_t kGameAPIQueue = 10;
inline constexpr vary::VaryQueueDesc kGameAPIQueueDesc{32, 1.0f, 1.0f, "VARY_GAME_API_QUEUE"};

// Starts the game's managers in the order of one step list; shutdown stops them in the reverse order.
void init();
void shutdown();

// How long the application keeps running in the background.
void setBGRunTime(int32_t seconds);
// Back to the configured "network.run_in_bg" when the configuration has it.
void updateBGRunTime();

}  // namespace root
