#pragma once

#include <atomic>

#include "ZEVEngine/ios/app/host_options.h"

namespace host {

// The whole run: folders and start-up parameters, platform hooks, engine start-up, frames until stop is set or
// a limit is reached, engine shutdown, then the run's exit lines ("Frames drawn: N", "Script errors: N"). Answers
// the process's exit code.
int runHost(const HostOptions& options, const std::atomic<bool>& stop);

}  // namespace host
