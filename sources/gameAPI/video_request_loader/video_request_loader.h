#pragma once

class Material;

// The video-pack loader. This system plays no video packs: opening answers no material and closing answers false.
namespace video_request_loader {

// The material the pack plays into; null when nothing plays.
Material* openAndPlayVideoPack(const char* packName, const char* second, const char* third);
bool stopAndCloseVideoPack(const char* packName, bool flag);

}  // namespace video_request_loader
