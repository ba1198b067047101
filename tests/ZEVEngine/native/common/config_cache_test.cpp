// A value kept from a configuration document: it follows every new version of the document, is built once per
// version, and is read from other threads while versions change.

#include "ZEVEngine/native/common/config_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "tests/support/engine_rig.h"

namespace {

using support::xmlPlist;

std::string volumeDoc(int volume) {
    return xmlPlist("<dict><key>volume</key><integer>" + std::to_string(volume) + "</integer></dict>");
}

// Counts runs of volumeIn, which the cache calls to build a value. SetUp resets it for each test,
// and it is atomic so that builds started by the reader threads of the last test would be counted
// without a race.
std::atomic<int> gBuilds{0};

// The volume of a sounds document; -1 without one.
int volumeIn(plist::Elem root) {
    ++gBuilds;
    return root.getElem("volume").getInt(-1);
}

// The handler is a plain function without access to the fixture, so it reaches the cache through
// this pointer. It refers to a fixture member, so the test has to unsubscribe readOnUpdate before
// it ends.
config::DocumentCache<int>* gListenedCache = nullptr;
std::vector<int> gReadOnUpdate;
void readOnUpdate(unsigned char, void*) { gReadOnUpdate.push_back(gListenedCache->get()); }

class ConfigCacheTest : public support::EngineStorageTest {
protected:
    void SetUp() override {
        EngineStorageTest::SetUp();
        gBuilds = 0;
        // The document has to exist before init, which loads it and gives every test a start at
        // volume 1.
        writeFile(file::stData, "configs/sounds.plist", volumeDoc(1));
        config::init();
    }
    void TearDown() override {
        config::shutdown();
        EngineStorageTest::TearDown();
    }

    // A new version downloaded, then taken with EVENT_CONFIGS_UPDATED.
    static void download(int volume) {
        const std::string document = volumeDoc(volume);
        plist::Element* answer = plist::createElement(plist::tDict, "", nullptr);
        plist::Element* data = plist::createElement(plist::tData, "sounds", nullptr);
        static_cast<plist::Data*>(data)->setData(document.data(), static_cast<uint32_t>(document.size()));
        static_cast<plist::Dict*>(answer)->add(data);
        // Applying the answer only leaves the new version waiting; processDownloaded installs the
        // documents whose bits are in the mask. The answer can be released between the two steps.
        config::applyUpdateResponseInfo(answer);
        plist::releaseElement(answer);
        config::processDownloaded(uint64_t(1) << ctSounds);
    }
    // A version the game installs.
    static void install(int volume) {
        const std::string document = volumeDoc(volume);
        plist::Element* root = plist::loadFromMemory(document.data(), static_cast<uint32_t>(document.size()), nullptr);
        ASSERT_NE(root, nullptr);
        // The root is handed to replaceConfig and not released here, unlike the answer in
        // download. A failed ASSERT leaves this helper only, so the calling test goes on.
        ASSERT_TRUE(config::replaceConfig(ctSounds, root, ""));
    }

    config::DocumentCache<int> cache{ctSounds, &volumeIn};
};

TEST_F(ConfigCacheTest, FollowsEveryNewVersionAndBuildsOncePerVersion) {
    EXPECT_EQ(cache.get(), 1);
    EXPECT_EQ(cache.get(), 1);
    EXPECT_EQ(gBuilds, 1);

    download(2);
    EXPECT_EQ(cache.get(), 2) << "a downloaded version, once taken";
    install(3);
    EXPECT_EQ(cache.get(), 3) << "a version the game installs";
    // One build each for volumes 1, 2 and 3; the repeated reads added none.
    EXPECT_EQ(gBuilds, 3);

    config::processDownloaded(uint64_t(1) << ctConfig);
    EXPECT_EQ(cache.get(), 3);
    EXPECT_EQ(gBuilds, 3) << "another document's change leaves the value";

    config::shutdown();
    EXPECT_EQ(cache.get(), -1) << "the document is dropped at shutdown";
    config::init();
    // The data folder still holds volume 1, so reading 3 shows that the cached file was used.
    EXPECT_EQ(cache.get(), 3) << "the cached copy of the last version";
}

TEST_F(ConfigCacheTest, ListenersOfTheChangeEventReadTheNewValue) {
    // This read leaves 1 in the cache, so a handler called before the cache notices the change
    // would record 1 instead of 5.
    EXPECT_EQ(cache.get(), 1);
    gListenedCache = &cache;
    gReadOnUpdate.clear();
    event::subscribeHandler(EVENT_CONFIGS_UPDATED, &readOnUpdate);
    download(5);
    event::unsubscribeHandler(EVENT_CONFIGS_UPDATED, &readOnUpdate);
    EXPECT_EQ(gReadOnUpdate, std::vector<int>{5});
}

TEST_F(ConfigCacheTest, ReadersOnOtherThreadsSeeWholeVersionsInOrderWhileTheyChange) {
    constexpr int kLastVolume = 40;
    std::atomic<bool> done{false};
    // Records a volume only when it differs from the last one seen, which keeps the list short.
    // The loop limit ends a reader even if done is not set.
    auto read = [&](std::vector<int>& seen) {
        for (int i = 0; i < 1000000 && !done.load(); ++i) {
            const int volume = cache.get();
            if (seen.empty() || seen.back() != volume) seen.push_back(volume);
        }
    };
    std::vector<int> seen[2];
    std::thread readers[] = {std::thread(read, std::ref(seen[0])), std::thread(read, std::ref(seen[1]))};
    for (int volume = 2; volume <= kLastVolume; ++volume) download(volume);
    done = true;
    for (std::thread& reader : readers) reader.join();

    for (const std::vector<int>& volumes : seen) {
        ASSERT_FALSE(volumes.empty());
        EXPECT_GE(volumes.front(), 1);
        EXPECT_LE(volumes.back(), kLastVolume);
        // Readers may skip versions, so 1, 4, 40 passes while 1, 4, 3 fails.
        EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end())) << "a reader never goes back to an older version";
    }
    EXPECT_EQ(cache.get(), kLastVolume);
}

}  // namespace
