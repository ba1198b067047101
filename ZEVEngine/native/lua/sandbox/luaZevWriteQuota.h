#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"

// What the scripts may write to a storage root: a total of bytes per root folder (a setting), counted over the run
// and noted per file. Every byte written is counted, and so is every byte of a hole a write leaves past a file's
// end, so a sparse file costs what it may take. A file a script truncates, removes or renames away gives back what
// was counted for it and no more (a file the scripts did not write gives nothing back), so the total bounds what
// the scripts' files take, not how often they are saved.
namespace scriptWriteQuota {

// True when the scripts may write `bytes` more to the file `path` (relative to the root of `storage`), which are
// then counted for it; false past the quota, nothing counted, logged once until bytes are given back.
bool charge(file::StorageType storage, const char* path, uint64_t bytes);
// The same for a file the scripts write whole, replacing the file there: what was counted for that file is given
// back when the new bytes are counted.
bool replace(file::StorageType storage, const char* path, uint64_t bytes);
// The same for what the scripts write to the program's standard output and error (`stream` names it), which share
// one total of the same size; nothing written there is given back.
bool chargeStandardStreams(const char* stream, uint64_t bytes);
// Gives back what was counted for a file the scripts truncate or remove.
void giveBack(file::StorageType storage, const char* path);
// Moves what was counted for a file to its new name, giving back what was counted for the file it replaces; false
// (nothing changed, logged as a refused write) when the new name is in another root whose quota it would pass.
bool move(file::StorageType fromStorage, const char* fromPath, file::StorageType toStorage, const char* toPath);

}  // namespace scriptWriteQuota
