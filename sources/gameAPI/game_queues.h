/*
 * Gives the game's update queues fixed numbers and a descriptor each, matched to the number by
 * name. The numbers 10 to 14 are the range that game_state::setGameSpeed walks, so renumbering a
 * queue can make it start or stop following the game speed.
 */
#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"

// The game's update queues: their numbers and sizes, shared by the modules that fill them.
namespace game_queues {

constexpr int32_t kRootQueue = 9;
constexpr int32_t kGameAPIQueue = 10;
constexpr int32_t kObjectsQueue = 11;
constexpr int32_t kEffectsQueue = 12;
constexpr int32_t kAttackLogQueue = 14;
// Outside that range, like the root queue, so setGameSpeed leaves it alone.
constexpr int32_t kParticlesQueue = 15;
inline constexpr vary::VaryQueueDesc kRootQueueDesc{16, 0.01f, 0.25f, "VARY_ROOT_QUEUE"};
inline constexpr vary::VaryQueueDesc kGameAPIQueueDesc{4, 1.0f, 1.0f, "VARY_GAME_API_QUEUE"};
inline constexpr vary::VaryQueueDesc kObjectsQueueDesc{1024, 0.01f, 0.25f, "GAME_LUA_OBJECTS_VARY_QUEUE"};
inline constexpr vary::VaryQueueDesc kEffectsQueueDesc{6144, 0.01f, 0.25f, "VARY_GAME_EFFECTS_QUEUE"};
inline constexpr vary::VaryQueueDesc kParticlesQueueDesc{256, 0.01f, 0.25f, "VARY_PARTICLES_QUEUE"};
inline constexpr vary::VaryQueueDesc kAttackLogQueueDesc{1, 0.01f, 0.25f, "GAME_ATTACK_LOG_QUEUE"};

}  // namespace game_queues
