#pragma once

#include <cstdint>

namespace host {

// Installs the platform hooks this host can answer: device information, preferred language, physical memory,
// free storage, UUIDs, and alerts and the end of the initial loading (written to the log; nobody is there to
// close an alert).
void installPlatformHooks();

// Hook of platform::getPhysicalMemory: kilobytes.
uint64_t getPhysicalMemory();
// Hook of platform::getAvailableStorageSpace: free bytes of the file system holding the path; -1 (all bits set)
// after logging when it cannot be read.
uint64_t getAvailableStorageSpace(const char* path);

}  // namespace host
