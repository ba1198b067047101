#pragma once

// The engine's side of local and remote notifications.

namespace notification {

void init();
void shutdown();

}  // namespace notification
