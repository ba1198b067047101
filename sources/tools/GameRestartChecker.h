#pragma once

#include <cstdint>

// Restarts the game at the first screen when the application comes back after being away too long (or the clock
// went back) while a star base was loaded, so a stale base is never played on.
namespace GameRestartChecker {

void init(int32_t queue, int32_t lifetimeSeconds);
void shutdown();
void setArmed(bool armed);
bool isArmed();
// Now is the last active time.
void touch();
// The update of its queue and of event 1.
void updateHandler(float step);

}  // namespace GameRestartChecker
