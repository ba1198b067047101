#pragma once

#include <cstdint>

#include "ZEVEngine/native/network/GSProtocol.h"

// The first start's tutorial without the game server: while active and not complete it answers the tutorial's
// requests from recorded answers ("modes/offline/<path with dots>.<n>.bin" in the data folder, n following the
// completed tutorial themes) or with an empty success, one answer per update at least 0.1 s apart. Its state,
// scrambled in "om" (Documents), holds the completed themes and the offline base; once the third attack theme is
// complete the real server answers and the offline buildings and resources are carried over to the real base, each
// building where the editor scene lets it stand. The setting siOfflineTutorial "0" leaves it off. Main thread only.
namespace offline_mode {

void init();
void shutdown();
bool isActive();
bool isCompleted();
// The tutorial's skip: the mode stops at the next base release and the scripts skip the tutorial.
void requestSkip();
// Deletes the state file and leaves the game to the server.
void stop();
// The installed request proxy: a handle when the mode answers the path, else null.
GSRequest* proxyCallback(const char* path, const KeyValues& args, GSQueue* queue);
// The answer pump (update queue 9).
void update(float seconds);
void onEvent(unsigned char event, void* data);

}  // namespace offline_mode
