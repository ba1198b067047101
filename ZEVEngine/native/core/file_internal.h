#pragma once

// State shared by the parts of the file module; not for other modules.

#include <cstdint>

#include <zip.h>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/task.h"

namespace file::internal {

// The file lock: archive registry, entry reads, path building and the stream table; from init to shutdown.
CriticalSection* fileLock();
void createFileLock();
void destroyFileLock();

// "_lng" -> current language suffix, "//" -> "/"; false (logged) for a path that leaves its root or
// does not fit.
bool processPath(const char* path, PathText& out);

// The entry's directory record with its size; false when unreadable or (logged) declared above kMaxEntrySize.
bool statSizedEntry(zip* archive, uint64_t index, zip_stat_t& stat);

// Result of reading one archive entry whole.
enum EntryRead {
    erData,        // bytes in a zev_malloc block of size + 1 with a trailing NUL
    erEmpty,       // the entry holds no bytes
    erFailed,      // no readable directory record, refused as too large, or read short
    erOpenFailed,  // the entry could not be opened; the archive's error tells why
    erNoMemory,    // no block for the entry's bytes
};
EntryRead readArchiveEntry(zip* archive, uint64_t index, char** data, uint32_t* size);

// Registry, under the file lock.
void openDataArchives();
void closeAllArchives();
bool isRegistered(zip* archive);

// Streams over entries of an archive that is going away are closed.
void closeStreamsOfArchive(zip* archive);
void initStreams();
void shutdownStreams();

}  // namespace file::internal
