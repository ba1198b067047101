#pragma once

// The stack of script pages and the input they receive.

namespace page_manager {

void init();
void shutdown();

}  // namespace page_manager
