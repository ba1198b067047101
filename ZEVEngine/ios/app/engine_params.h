#pragma once

#include <string>

#include "ZEVEngine/native/app/app.h"

namespace host {

// The host's folders, absolute.
struct HostFolders {
    std::string data;       // the data folder (storage root stData)
    std::string documents;  // stDocuments and stPersistentStorage
    std::string caches;     // stCache
};

// The folders the options name, with the user's data and cache folders for those left empty. Creates the
// documents and caches folders; a missing data folder is logged and left missing.
HostFolders resolveFolders(const std::string& data, const std::string& documents, const std::string& caches);

// Fills the start-up parameter block: the folders (the local root is the data folder's parent), the device id,
// no advertising id, no renderer yet, scales 1. A text that does not fit its field or is not UTF-8 leaves the
// field empty and is reported by one assertion.
void fillInitParams(const HostFolders& folders, const std::string& deviceId, EngineInitParams& params);

}  // namespace host
