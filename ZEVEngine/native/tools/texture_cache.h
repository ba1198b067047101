#pragma once

// The on-disk cache of decoded textures in the cache storage: "texcache/2.5.0" with its "_history.plist".
namespace texture_cache {

constexpr const char* kRootFolder = "texcache";
constexpr const char* kVersionFolder = "texcache/2.5.0";
constexpr const char* kHistoryFile = "texcache/2.5.0/_history.plist";

void init();
void shutdown();
// Removes the cache's folder tree and re-creates the versioned folder with an empty history.
void clear();

}  // namespace texture_cache
