#pragma once

#include <string>

// Pictures the game server names by URL, downloaded once into a folder of Documents and found again after a
// restart through the index "il". Every saved picture is announced with EVENT_GAME_IMAGE_LOADED (its name as
// data); pictures not asked for during a run are purged when the own base's script interface is ready.
// Main thread only.
namespace image_loader {

void init();
void shutdown();

// Makes the picture available under the name; false when an argument is missing or empty, refused (a name or
// folder that is not a plain file name, a URL that is not http or https) or the download cannot start.
bool requestImage(const char* folder, const char* name, const char* url);
bool isImageLoaded(const char* name);
// The saved file's path in Documents; null without an entry, empty until the file is saved.
const char* getImagePath(const char* name);
bool removeImage(const char* name);

// A name that may become part of a file name in Documents: a single component, no "..", no control characters.
bool isSafeFileName(const char* name);
// True for an http or https URL.
bool isWebUrl(const char* url);
// The last file name of a URL: the text after the last "/" that is followed by something (at most 127 chars).
std::string lastFileName(const char* url);

void onImageDownloaded(const char* url, void* bytes, int64_t size, bool& keep);
void onEvent(unsigned char event, void* data);

}  // namespace image_loader
