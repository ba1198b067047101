#pragma once

#include <cstdint>

// The game server's error codes that have a dialog of their own.
namespace game_errors {

constexpr int32_t kErrorOpponentNotFound = 404;
constexpr int32_t kErrorUpdateAvailable = 505;
constexpr int32_t kErrorMaintenance = 503;
constexpr int32_t kErrorCheater = 666;
constexpr int32_t kErrorSessionExpired = 667;
constexpr int32_t kErrorUnderAttack = 4100;
constexpr int32_t kErrorMaintenanceLong = 4110;
constexpr int32_t kErrorAnotherDevice = 4200;
constexpr int32_t kErrorSessionLocked = 4300;

}  // namespace game_errors
