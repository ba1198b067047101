#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"

// What the scripts may write to a storage root: a total of bytes per root folder (a setting), counted over the
// run. A file a script truncates or removes gives its bytes back (never more than the scripts were counted), so
// the total bounds what the scripts' files take, not how often they are saved.
namespace scriptWriteQuota {

// True when the scripts may write `bytes` more to the root of `storage` (then counted), over a file of
// `replacedBytes` they replace; false past the quota, nothing counted, logged once until bytes are given back.
// `path` names the file in the log line.
bool charge(file::StorageType storage, const char* path, uint64_t bytes, uint64_t replacedBytes = 0);
// The same for what the scripts write to the program's standard output and error (`stream` names it), which share
// one total of the same size; nothing written there is given back.
bool chargeStandardStreams(const char* stream, uint64_t bytes);
// Gives back the bytes of a file the scripts truncate or remove.
void giveBack(file::StorageType storage, uint64_t bytes);
// The size of a file in a storage root, 0 when it does not exist.
uint64_t sizeOf(file::StorageType storage, const char* path);

}  // namespace scriptWriteQuota
