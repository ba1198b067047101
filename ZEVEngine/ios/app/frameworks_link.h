#pragma once

namespace host {

// Gives the platform stand-ins the engine's log and clock; the first step of the application's launch.
void connectFrameworks();

}  // namespace host
