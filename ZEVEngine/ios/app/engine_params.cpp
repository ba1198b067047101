/*
 * Turns the folder options into absolute paths and copies them, with the device id, into the
 * engine's fixed-size start-up block. resolveFolders comes first, since its HostFolders is what
 * fillInitParams reads. Folder problems are logged and not returned, so a caller gets all three
 * paths even when a folder is missing or could not be made.
 */
#include "ZEVEngine/ios/app/engine_params.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/utf8.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// $<variable>/zev_client, else $HOME/<fallback>/zev_client, else the current folder.
fs::path userFolder(const char* variable, const char* fallback) {
    // An empty variable counts as unset: without the test of *root, "" would give the relative
    // path "zev_client".
    if (const char* root = std::getenv(variable); root && *root) return fs::path(root) / "zev_client";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / fallback / "zev_client";
    return fs::current_path();
}

std::string absoluteFolder(const std::string& folder) {
    // With an error_code a failure does not throw, and the folder is used as given. Normalising
    // works on the text alone: "/a/./b/../c" becomes "/a/c" without a look at the disk.
    std::error_code error;
    const fs::path path = fs::absolute(folder, error);
    return (error ? fs::path(folder) : path).lexically_normal().string();
}

void makeFolder(const std::string& folder) {
    std::error_code error;
    // Missing parents are made too, and a folder that already exists is no error.
    fs::create_directories(folder, error);
    if (error) ZEV_LOG_ERROR("Fail to create folder '%s': %s\n", folder.c_str(), error.message().c_str());
}

// Whole UTF-8 characters only: a path in the user's language is kept as it is.
bool isUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t left = text.size();
    while (left > 0) {
        uint32_t length = 0;
        // A genuine U+FFFD in the text (bytes EF BF BD) decodes to the same value as a broken
        // sequence; its length and first byte tell them apart.
        if (utf8_decode(bytes, left, &length) == kReplacementCharacter && !(length == 3 && bytes[0] == 0xEF))
            return false;
        bytes += length;
        left -= length;
    }
    return true;
}

template <size_t N>
bool putText(char (&field)[N], const std::string& text) {
    field[0] = '\0';
    // N includes the ending zero, so a 16-byte field takes at most 15 bytes. A longer text is
    // refused whole, because a cut path would name another place.
    if (text.size() >= N || !isUtf8(text)) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

HostFolders resolveFolders(const std::string& data, const std::string& documents, const std::string& caches) {
    HostFolders folders;
    folders.data = absoluteFolder(data);
    folders.documents =
        absoluteFolder(documents.empty() ? (userFolder("XDG_DATA_HOME", ".local/share") / "Documents").string() : documents);
    folders.caches = absoluteFolder(caches.empty() ? userFolder("XDG_CACHE_HOME", ".cache").string() : caches);
    std::error_code error;
    if (!fs::is_directory(folders.data, error)) {
        ZEV_LOG_WARNING("Data folder '%s' not found, the engine runs without data!\n", folders.data.c_str());
    }
    makeFolder(folders.documents);
    makeFolder(folders.caches);
    return folders;
}

void fillInitParams(const HostFolders& folders, const std::string& deviceId, EngineInitParams& params) {
    setDefaultInitParams(params);
    const bool res1 = putText(params.dataPath, folders.data);
    const bool res2 = putText(params.documentsPath, folders.documents);
    const bool res3 = putText(params.cachePath, folders.caches);
    const bool res4 = putText(params.localPath, fs::path(folders.data).parent_path().string());
    const bool res5 = putText(params.persistentStoragePath, folders.documents);
    // The ids' lines hide their values: the log may leave the device.
    ZEV_LOG_INFO("ZEV Device UID is\n'%s'\n", deviceId.empty() ? "" : "<hidden>");
    const bool res6 = putText(params.deviceId, deviceId);
    // No advertising-identifier service on this system.
    const std::string advertisingId;
    ZEV_LOG_INFO("ZEV Advertising UID is\n'%s'\n", advertisingId.empty() ? "" : "<hidden>");
    const bool res7 = putText(params.advertisingId, advertisingId);
    // The results are gathered first because && stops at the first false: calls chained inside the
    // assertion would leave the later fields unfilled.
    ZEV_ASSERT(res1 && res2 && res3 && res4 && res5 && res6 && res7);
    params.contentScale = 1.0f;
    params.inputScale = 1.0f;
}

}  // namespace host
