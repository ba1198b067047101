#pragma once

// Holds what the request errors without a dialog say (maintenance 503 and 4110, base under attack 4100) until
// the scene of a base has loaded, then hands it to the script table GUICallbackCenter, once.
namespace server_error_checker {

void init();
void shutdown();
void onEvent(unsigned char event, void* data);

}  // namespace server_error_checker
