#pragma once

// The engine's rewarded-video ad states.

namespace ads_manager {

void init();
void shutdown();

}  // namespace ads_manager
