#pragma once

// Named resources brought to the state they should be in, at once or on a worker task.

namespace resource_loader {

void init();
void shutdown();

}  // namespace resource_loader
