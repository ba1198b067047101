#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"

// The on-disk cache of decoded textures in the persistent storage: "texcache/2.5.0" with its "_history.plist".
// Settings come from "texture_cache" of the configuration "config". Every operation takes the module lock, so the
// loader's worker and the main thread may both use it.
namespace texture_cache {

constexpr const char* kRootFolder = "texcache";
constexpr const char* kVersionFolder = "texcache/2.5.0";
constexpr const char* kHistoryFile = "texcache/2.5.0/_history.plist";
constexpr file::StorageType kStorage = file::stPersistentStorage;

// Reads the settings and subscribes to events 31, 5 and 2.
void init();
// Unsubscribes and saves a history that changed since it was last written.
void shutdown();

bool isEnabled();
// Enabled, and the persistent storage has at least the minimum free space (or an unknown amount).
bool canStore();
// Writes a cached file of bytes; false (and no file) when storing is off or the write fails.
bool store(file::StorageType storage, const char* path, const void* data, uint32_t size);
// Writes a cached file of a header followed by pixels.
bool storeImage(file::StorageType storage, const char* path, const void* header, uint32_t headerSize,
                const void* pixels, uint32_t size);
// The cached file's bytes in a new zev_malloc block (the caller frees it); null when disabled or absent.
void* load(file::StorageType storage, const char* path, uint32_t* size);
bool exists(file::StorageType storage, const char* path);
// Deletes the cached file and forgets its history entry.
void remove(file::StorageType storage, const char* path);
// Deletes the whole "texcache" folder, then re-creates the versioned folder and the history.
void clear();

// The cached file's path in the persistent storage: the storage's name, "." and the image path with "%" and "."
// escaped and "/" written as ".", so that distinct image paths never share a cached file. False when too long.
bool getCachedPath(file::StorageType storage, const char* path, file::PathText& out);

void loadHistory();
// Writes the history when it changed or when forced.
void saveHistory(bool force);
// Deletes the files of entries unused for more than "auto_remove_hours" hours.
void removeExpired();

}  // namespace texture_cache
