/*
 * Both functions ignore their arguments and keep no state, so calls in whatever order answer
 * alike.
 */
#include "sources/gameAPI/video_request_loader/video_request_loader.h"

namespace video_request_loader {

Material* openAndPlayVideoPack(const char*, const char*, const char*) { return nullptr; }

bool stopAndCloseVideoPack(const char*, bool) { return false; }

}  // namespace video_request_loader
