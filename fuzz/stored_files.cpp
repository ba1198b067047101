// Random bytes as a file the game reads back from its storage: the first byte picks the file (string tables of
// the data folder; the local profile, the account file, the offline tutorial's state, the ignored account, the
// big-request index and cache, the news cache, the image list in Documents; the texture cache's history and a
// cached texture). Scrambled files are scrambled here with their key, so that their contents are what varies.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ZEVEngine/native/common/account_file.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "ZEVEngine/native/tools/encryption/encryption.h"
#include "fuzz/support/fuzz_storage.h"
#include "fuzz/support/played_answers.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/gameAPI/protocol/big_request_loader/big_request_loader.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "sources/gameAPI/protocol/news/news.h"
#include "sources/gameAPI/services/offline_mode.h"
#include "sources/tools/game_account.h"

namespace {

using Bytes = std::string;

struct StoredFile {
    file::StorageType storage;
    const char* path;
    // The file's bytes made from the input.
    Bytes (*make)(const Bytes& input);
    void (*read)();
};

Bytes plain(const Bytes& input) { return input; }

Bytes scrambledWith(const Bytes& input, uint32_t key) {
    uint32_t length = 0;
    uint8_t* bytes = xorEncryptCRC32(input.data(), static_cast<uint32_t>(input.size()), key, &length);
    Bytes out(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? length : 0);
    zev_free(bytes);
    return out;
}

Bytes offlineState(const Bytes& input) {
    return scrambledWith(input, static_cast<uint32_t>(settings::getCount(settings::siOfflineStateKey)));
}

Bytes accountFile(const Bytes& input) {
    uint32_t length = 0;
    uint8_t* bytes = account_file::encode(input.data(), static_cast<uint32_t>(input.size()), &length);
    Bytes out(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? length : 0);
    zev_free(bytes);
    return out;
}

void readStrings() {
    localization::reloadStrings();
    volatile size_t sink = 0;
    for (const char* id : {"a", "ok", "", "1"}) sink = sink + std::string(localization::getString(id, "")).size();
}

void readProfile() {
    game::loadProfile();
    game::releaseProfile();
}

void readBigRequests() {
    big_request_loader::init();
    big_request_loader::shutdown();
}

void readNews() {
    news::init();
    news::shutdown();
}

void readImageList() {
    image_loader::init();
    image_loader::shutdown();
}

void readOfflineState() {
    settings::set(settings::siOfflineTutorial, "1");
    offline_mode::init();
    offline_mode::shutdown();
    settings::set(settings::siOfflineTutorial, "0");
}

void readAccount() { account_new::_load(); }

void readIgnoredAccount() {
    game_account::init();
    game_account::shutdown();
}

void readTextureHistory() {
    texture_cache::loadHistory();
    texture_cache::removeExpired();
}

// A cached texture of the image "t.png" (whose own bytes are never decoded while the cache answers).
void readCachedTexture() {
    TextureLoader* loader = TextureLoader::loadFile("t", "", file::stData);
    if (loader) loader->release();
}

const StoredFile kFiles[] = {
    {file::stData, "strings/strings_eng.txt", plain, readStrings},
    {file::stData, "strings/strings_patch_eng.txt", plain, readStrings},
    {file::stDocuments, "profile.plist", plain, readProfile},
    {file::stDocuments, "big_requests_v2.plist", plain, readBigRequests},
    {file::stDocuments, "big_req_a.plist", plain, readBigRequests},
    {file::stDocuments, "news/last.data", plain, readNews},
    {file::stDocuments, "news/last.info", plain, readNews},
    {file::stDocuments, "il", plain, readImageList},
    {file::stDocuments, "om", offlineState, readOfflineState},
    {file::stDocuments, "z", accountFile, readAccount},
    {file::stDocuments, "i", plain, readIgnoredAccount},
    {texture_cache::kStorage, texture_cache::kHistoryFile, plain, readTextureHistory},
    {file::stPersistentStorage, "", plain, readCachedTexture},
};

// What stays in place for every input: the big-request index naming "a", and the image the cached texture is of.
bool placeFixedFiles() {
    const auto& storage = fuzz_support::storage();
    const Bytes index =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer>"
        "</dict></plist>";
    return storage.write(file::stDocuments, "big_requests_v2.plist", index.data(), index.size()) &&
           storage.write(file::stData, "t.png", "png", 3);
}

std::string cachedTexturePath() {
    file::PathText path;
    return texture_cache::getCachedPath(file::stData, "t.png", path) ? std::string(path.c_str()) : std::string();
}

// The texture modules for the cached texture, shut down when the run ends (before the leak check).
struct TextureModules {
    TextureModules() {
        TextureLoader::init();
        texture_cache::init();
    }
    ~TextureModules() {
        texture_cache::shutdown();
        TextureLoader::shutdown();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!fuzz_support::startGameSession() || !placeFixedFiles()) return false;
        static const TextureModules textures;
        return true;
    }();
    if (!ready || size < 1 || size > (1u << 20)) return 0;
    const StoredFile& stored = kFiles[data[0] % (sizeof(kFiles) / sizeof(kFiles[0]))];
    const std::string path = *stored.path ? std::string(stored.path) : cachedTexturePath();
    const Bytes bytes = stored.make(Bytes(reinterpret_cast<const char*>(data + 1), size - 1));
    const auto& storage = fuzz_support::storage();
    if (!path.empty() && storage.write(stored.storage, path, bytes.data(), bytes.size())) stored.read();
    fuzz_support::cancelPendingRequests();
    // Every file goes back to how it was, the index naming "a" included.
    storage.remove(stored.storage, path);
    placeFixedFiles();
    // Between inputs no frame holds what reading the file ended, as after a frame's update.
    graveyard::sweep();
    return 0;
}
