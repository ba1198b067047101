#pragma once

// How long the application keeps running in the background: back to the configured "network.run_in_bg" when the
// configuration has it.
namespace background_run_time {

void update();

}  // namespace background_run_time
