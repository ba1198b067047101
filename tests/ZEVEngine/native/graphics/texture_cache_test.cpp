// The texture cache over real files: WebP images decoded once and read back raw, damaged entries decoded again,
// expiry by the history, the settings of "config", free space, one cached file per image path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "tests/support/driven_clock.h"
#include "tests/support/engine_rig.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

using ::testing::HasSubstr;

constexpr int64_t kNow = 1800000000;
constexpr int64_t kMegabyte = 1048576;

// The -1 turns into the largest uint64_t in the platform callback, so by default there is more
// free space than a minimum in the settings could ask for. Tests lower it while the cache is
// running, because the callback reads it afresh at every call.
int64_t gFreeSpace = -1;

// Wraps the given key and value pairs in the "texture_cache" dictionary of a plist, so a test
// names just the settings it cares about and leaves the rest out.
std::string settingsDoc(const std::string& entries) {
    return support::xmlPlist("<dict><key>texture_cache</key><dict>" + entries + "</dict></dict>");
}

class TextureCacheTest : public support::EngineStorageTest {
protected:
    // The settings file has to exist before config::init, and the configuration has to be up
    // before the cache that takes its settings from it. Each test calls this itself instead of
    // SetUp, so it can first put files into storage that the cache should find at its start.
    void start(const std::string& settings) {
        writeFile(file::stData, "configs/config.plist", settingsDoc(settings));
        config::init();
        TextureLoader::init();
        texture_cache::init();
    }
    void SetUp() override {
        EngineStorageTest::SetUp();
        zev_time::testing::setSecondsSince1970(kNow);
        gFreeSpace = -1;
        // The lambda captures nothing and reads the global, so a test changes the reported space
        // by assigning to gFreeSpace, without installing a new callback.
        platform::setGetAvailableStorageSpaceCallback([](const char*) { return uint64_t(gFreeSpace); });
        const std::vector<uint8_t> pixels{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        // A 2 x 2 image without alpha, 12 bytes of RGB. The tests compare the decoded bytes for
        // equality, so the encoded file must carry them without loss.
        webp = texture_files::webp(2, 2, false, pixels);
        writeFile(file::stData, "t/a.webp", webp);
    }
    void TearDown() override {
        // Shut down in the reverse order of start(), the cache first, while the loader and the
        // configuration still exist.
        texture_cache::shutdown();
        TextureLoader::shutdown();
        config::shutdown();
        platform::setGetAvailableStorageSpaceCallback(nullptr);
        EngineStorageTest::TearDown();
    }
    // The decoded pixels of t/<name>.webp through the lookup.
    static std::vector<uint8_t> loadPixels(const char* name) {
        // Goes through the full lookup, so the answer may come from the cache or from decoding the
        // source. A null loader or a loader with an error gives an empty vector, which never
        // equals kDecoded.
        TextureLoader* loader = TextureLoader::loadFile(name, "t", file::stData);
        std::vector<uint8_t> out;
        if (loader && loader->getError() == tleOK) {
            const auto* p = static_cast<const uint8_t*>(loader->getPixels());
            // The pixels belong to the loader, so they are copied out before the release below.
            out.assign(p, p + loader->getSize());
        }
        if (loader) loader->release();
        return out;
    }
    // Gives an empty string when the cache has no name for the path. The text is copied into the
    // returned string before the local buffer goes away.
    static std::string cachedPathOf(file::StorageType storage, const char* path) {
        file::PathText cached;
        return texture_cache::getCachedPath(storage, path, cached) ? cached.c_str() : "";
    }
    // Looks at the disk directly instead of calling texture_cache::load, so it also tells whether
    // a file is there while the cache is disabled.
    bool cached(const char* path) const {
        return fileExists(file::stPersistentStorage, cachedPathOf(file::stData, path));
    }
    std::string historyText() const {
        plist::Element* history = loadPlistFromFile(texture_cache::kHistoryFile, file::stPersistentStorage);
        if (!history) return "<none>";
        std::string keys;
        for (int32_t i = 0; i < plist::Elem(history).getNumElems(); ++i) {
            keys += plist::Elem(history).getElemByIndex(i).getName();
            keys += ";";
        }
        plist::releaseElement(history);
        return keys;
    }

    support::DrivenClock clock;
    std::string webp;
};

// The same bytes that SetUp encodes into t/a.webp.
const std::vector<uint8_t> kDecoded{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

TEST_F(TextureCacheTest, WebpIsDecodedOnceThenReadBackRaw) {
    start("<key>enabled</key><true/>");
    EXPECT_EQ(loadPixels("a"), kDecoded);
    ASSERT_TRUE(cached("t/a.webp"));
    const std::string bytes = readFile(file::stPersistentStorage, cachedPathOf(file::stData, "t/a.webp"));
    // Three 32-bit header fields make 12 bytes, and 2 x 2 pixels of 3 bytes make the other 12.
    ASSERT_EQ(bytes.size(), 12u + 12u);
    uint32_t header[3];
    // The header is copied out rather than read through a cast pointer, since the string's bytes
    // need not be aligned for uint32_t. The fields are format, width and height, in the machine's
    // own byte order.
    std::memcpy(header, bytes.data(), 12);
    EXPECT_EQ(header[0], uint32_t(tfRGB888));
    EXPECT_EQ(header[1], 2u);
    EXPECT_EQ(header[2], 2u);

    // The source no longer decodes: only the cached pixels can answer.
    writeFile(file::stData, "t/a.webp", "RIFF garbage");
    EXPECT_EQ(loadPixels("a"), kDecoded);
}

TEST_F(TextureCacheTest, DamagedCachedFileIsForgottenAndDecodedAgain) {
    start("<key>enabled</key><true/>");
    ASSERT_EQ(loadPixels("a"), kDecoded);
    const std::string cachedPath = cachedPathOf(file::stData, "t/a.webp");
    const std::string good = readFile(file::stPersistentStorage, cachedPath);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badFormat = good;
    // Byte 0 is the low byte of the format field on a little-endian machine, so this turns the
    // format into 99 and leaves the size and the pixels intact.
    badFormat[0] = 99;
    std::string compressed = good;
    // A format that exists but is compressed. The cache holds decoded pixels, so such an entry
    // counts as damaged too.
    compressed[0] = tfPVRTC4;
    const Case cases[] = {
        {"shorter than its header", good.substr(0, 7)},
        {"shorter than its pixels", good.substr(0, 20)},
        {"unknown format", badFormat},
        {"compressed format", compressed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the entry behind the cache's back. The cut at 7 bytes ends inside the header,
        // and the one at 20 leaves 8 of the 12 pixel bytes.
        writeFile(file::stPersistentStorage, cachedPath, c.bytes);
        logCapture.start();
        EXPECT_EQ(loadPixels("a"), kDecoded);
        EXPECT_THAT(logCapture.take(), HasSubstr("is damaged, decoding it again"));
        // The second decoding must also have replaced the bad entry, byte for byte as it was first
        // stored. Otherwise each later load would decode again.
        EXPECT_EQ(readFile(file::stPersistentStorage, cachedPath), good);
    }
}

TEST_F(TextureCacheTest, PathsThatDifferInSlashAgainstDotHaveTheirOwnFiles) {
    start("<key>enabled</key><true/>");
    // Slashes become dots in the flat file name, so a dot of the original path is written as %2E
    // to stay different from a slash.
    EXPECT_EQ(cachedPathOf(file::stData, "textures/ui/a.webp"), "texcache/2.5.0/Data.textures.ui.a%2Ewebp");
    EXPECT_NE(cachedPathOf(file::stData, "a/b.webp"), cachedPathOf(file::stData, "a.b.webp"));
    // The percent sign needs escaping as well: left alone, "a%2Eb" would take the very name that
    // "a.b" is turned into.
    EXPECT_NE(cachedPathOf(file::stData, "a%2Eb"), cachedPathOf(file::stData, "a.b"));
    // The storage is part of the name, so equal paths in two storages do not share a file.
    EXPECT_NE(cachedPathOf(file::stData, "a.webp"), cachedPathOf(file::stDocuments, "a.webp"));
    ASSERT_TRUE(texture_cache::store(file::stData, "a/b.webp", "first", 5));
    ASSERT_TRUE(texture_cache::store(file::stData, "a.b.webp", "second", 6));
    uint32_t size = 0;
    // Loaded after the second store, so a shared file would give "second" here. The buffer is the
    // caller's to free with zev_free, and its length comes from size, as the stored 5 bytes
    // include no terminator.
    char* first = static_cast<char*>(texture_cache::load(file::stData, "a/b.webp", &size));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first, size), "first");
    zev_free(first);
    // A name that would have to be cut is not cached at all.
    EXPECT_FALSE(texture_cache::store(file::stData, std::string(600, 'x').c_str(), "x", 1));
}

TEST_F(TextureCacheTest, EntriesUnusedForMoreThanTheHoursAreRemoved) {
    start("<key>enabled</key><true/><key>auto_remove_enabled</key><true/><key>auto_remove_hours</key><integer>24</integer>");
    ASSERT_TRUE(texture_cache::store(file::stData, "old.webp", "o", 1));
    zev_time::testing::setSecondsSince1970(kNow + 60);
    ASSERT_TRUE(texture_cache::store(file::stData, "kept.webp", "k", 1));
    // Now old.webp is exactly 25 hours old (90000 seconds) and kept.webp one minute less (89940).
    // A setting of 24 lets the second stay, which fits an age counted in whole hours: 25 is more
    // than 24, but 24 is not.
    zev_time::testing::setSecondsSince1970(kNow + 25 * 3600);

    event::fire(EVENT_INITIAL_LOADING_COMPLETE, nullptr);
    EXPECT_FALSE(cached("old.webp"));
    EXPECT_TRUE(cached("kept.webp"));  // 24 hours and 59 minutes
    // The removal at the end of loading works on files and on the history in memory. The
    // deactivation writes the history out, so that historyText can show that the entry of old.webp
    // went along with its file.
    event::fire(EVENT_APP_DEACTIVATE, nullptr);
    EXPECT_EQ(historyText(), cachedPathOf(file::stData, "kept.webp") + ";");
}

TEST_F(TextureCacheTest, HoursOfZeroRemoveNothing) {
    start("<key>enabled</key><true/><key>auto_remove_enabled</key><true/><key>auto_remove_hours</key><integer>0</integer>");
    ASSERT_TRUE(texture_cache::store(file::stData, "old.webp", "o", 1));
    // 1000 hours would exceed any reasonable limit, so the file survives only if zero switches
    // expiry off instead of meaning "at once".
    zev_time::testing::setSecondsSince1970(kNow + 1000 * 3600);
    event::fire(EVENT_INITIAL_LOADING_COMPLETE, nullptr);
    EXPECT_TRUE(cached("old.webp"));
}

TEST_F(TextureCacheTest, HistoryChangedSinceTheLastDeactivationIsSavedAtShutdown) {
    start("<key>enabled</key><true/><key>auto_remove_enabled</key><true/>");
    EXPECT_EQ(historyText(), "");  // made empty at once
    ASSERT_TRUE(texture_cache::store(file::stData, "late.webp", "l", 1));
    // Storing changes the history in memory only; the file on disk is still the empty one made at
    // the start.
    EXPECT_EQ(historyText(), "");
    // No deactivation comes before this event, so the shutdown event itself has to write the
    // pending change. It is checked before TearDown calls texture_cache::shutdown.
    event::fire(EVENT_APP_SHUTDOWN, nullptr);
    EXPECT_EQ(historyText(), cachedPathOf(file::stData, "late.webp") + ";");
}

TEST_F(TextureCacheTest, DisabledCacheIsDeletedAtTheEndOfTheInitialLoadingAndNeitherStoresNorReads) {
    // Both files are written before start(), as leftovers of earlier runs. They lie in two
    // directories under texcache, so clearing just one of them would not be enough.
    writeFile(file::stPersistentStorage, "texcache/2.5.0/Data.old", "stale");
    writeFile(file::stPersistentStorage, "texcache/1.0/Data.older", "stale");
    start("<key>enabled</key><false/>");
    event::fire(EVENT_INITIAL_LOADING_COMPLETE, nullptr);
    EXPECT_FALSE(fileExists(file::stPersistentStorage, "texcache/2.5.0/Data.old"));
    EXPECT_FALSE(fileExists(file::stPersistentStorage, "texcache/1.0"));
    // With the cache off the image must still load, decoded from its source, and leave no file
    // behind.
    EXPECT_EQ(loadPixels("a"), kDecoded);
    EXPECT_FALSE(cached("t/a.webp"));
    EXPECT_EQ(texture_cache::load(file::stData, "t/a.webp", nullptr), nullptr);
}

TEST_F(TextureCacheTest, TooLittleFreeSpaceStopsStoringButNotReading) {
    start("<key>enabled</key><true/><key>min_storage_space_mb</key><integer>250</integer>");
    // Stored while gFreeSpace is still -1, so there is an entry to read once space runs short.
    ASSERT_EQ(loadPixels("a"), kDecoded);
    gFreeSpace = 100 * kMegabyte;
    EXPECT_FALSE(texture_cache::canStore());
    EXPECT_FALSE(texture_cache::store(file::stData, "new.webp", "n", 1));
    EXPECT_FALSE(cached("new.webp"));
    // The source can no longer be decoded, so correct pixels prove that the entry was read from
    // the cache despite the low space.
    writeFile(file::stData, "t/a.webp", "RIFF garbage");
    EXPECT_EQ(loadPixels("a"), kDecoded);
    // Exactly the minimum is enough: 250 MB free against a setting of 250 allows storing again.
    gFreeSpace = 250 * kMegabyte;
    EXPECT_TRUE(texture_cache::canStore());
}

// The loader's worker stores and reads while the main thread switches automatic removal off and on (dropping and
// reloading the history) and saves it.
TEST_F(TextureCacheTest, LoaderWorkerAndMainThreadShareTheHistory) {
    start("<key>enabled</key><true/><key>auto_remove_enabled</key><true/>");
    // Atomic because the worker sets it while the main thread polls it in the loop condition.
    std::atomic<bool> done{false};
    std::thread worker([&done] {
        for (int i = 0; i < 300; ++i) {
            // Only 20 different paths over 300 rounds, so entries are soon stored again and not
            // just added, while the main thread drops or saves the history.
            const std::string path = "worker/" + std::to_string(i % 20) + ".webp";
            texture_cache::store(file::stData, path.c_str(), "bytes", 5);
            uint32_t size = 0;
            zev_free(texture_cache::load(file::stData, path.c_str(), &size));
        }
        done = true;
    });
    // This edits the live configuration in memory. The cache takes the change over only when the
    // update event is fired with bit 0 set in the mask.
    plist::Elem settings = plist::Elem(config::get(ctConfig)).getElem("texture_cache");
    uint64_t mask = 1;
    // Ends as soon as the worker is done, with 2000 rounds as an upper bound. Even rounds switch
    // automatic removal off and odd ones on, so the loop may end in either state.
    for (int i = 0; i < 2000 && !done; ++i) {
        settings.removeElem("auto_remove_enabled");
        settings.addBool("auto_remove_enabled", i % 2 == 1);
        event::fire(EVENT_CONFIGS_UPDATED, &mask);
        event::fire(EVENT_APP_DEACTIVATE, nullptr);
    }
    worker.join();
    // The loop may have left removal off and the history dropped. It is switched on again so that
    // the last store is recorded whatever the timing was.
    settings.removeElem("auto_remove_enabled");
    settings.addBool("auto_remove_enabled", true);
    event::fire(EVENT_CONFIGS_UPDATED, &mask);
    EXPECT_TRUE(texture_cache::store(file::stData, "last.webp", "l", 1));
    event::fire(EVENT_APP_DEACTIVATE, nullptr);
    // Only the last entry is certain to be there. How many of the worker's entries survived
    // depends on when the history was dropped, hence a substring and not the whole text.
    EXPECT_THAT(historyText(), HasSubstr(cachedPathOf(file::stData, "last.webp")));
}

TEST_F(TextureCacheTest, OnlyAnUpdateOfTheConfigConfigurationRereadsTheSettings) {
    start("<key>enabled</key><true/>");
    plist::Elem settings = plist::Elem(config::get(ctConfig)).getElem("texture_cache");
    settings.removeElem("enabled");
    settings.addBool("enabled", false);
    // Bit 1 stands for some other configuration. The changed plist must have no effect yet, which
    // shows that the cache keeps its own copy of the setting.
    uint64_t otherConfig = uint64_t(1) << 1;
    event::fire(EVENT_CONFIGS_UPDATED, &otherConfig);
    EXPECT_TRUE(texture_cache::isEnabled());
    // Bit 0 is the one for "config", and the value changed earlier is now read.
    uint64_t withConfig = 1;
    event::fire(EVENT_CONFIGS_UPDATED, &withConfig);
    EXPECT_FALSE(texture_cache::isEnabled());
}

}  // namespace
