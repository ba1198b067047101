// Downloaded pictures from the content server on 127.0.0.1 into fresh Documents: one download per last file name,
// the index "il" across restarts, the purge of unrequested pictures, and hostile names, paths and URLs.

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <string>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "sources/gameAPI/game_events.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/content_server/content_server.h"

namespace {

namespace fs = std::filesystem;

class ImageLoaderTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        ASSERT_TRUE(content.start());
        // Both icon.png files share their last file name but not their bytes, so the saved content
        // tells which one was fetched.
        content.setFile("v1/icon.png", "PNG-one");
        content.setFile("v2/icon.png", "PNG-two");
        content.setFile("v1/other.png", "PNG-other");
        content.setFile("v1/noextension", "bytes");
        // The event carries a plain char pointer. Copying it into a string during the event lets
        // the tests compare the name afterwards.
        events.listen(EVENT_GAME_IMAGE_LOADED,
                      [](unsigned char, void* data) { return std::any(std::string(static_cast<char*>(data))); });
        image_loader::init();
    }
    void TearDown() override {
        // The loader is shut down before the server it downloads from.
        image_loader::shutdown();
        content.stop();
        SessionRig::TearDown();
    }

    std::string urlOf(const std::string& path) const { return content.url(false) + path; }
    bool request(const char* name, const std::string& path) {
        return image_loader::requestImage("offers", name, urlOf(path).c_str());
    }
    // The count is taken before the request, so an announcement from an earlier picture cannot end
    // the wait. A refused request returns false at once without waiting.
    bool requestAndWait(const char* name, const std::string& path) {
        const size_t before = events.count(EVENT_GAME_IMAGE_LOADED);
        return request(name, path) && pumpUntilSeen(EVENT_GAME_IMAGE_LOADED, before + 1);
    }
    size_t downloads() const { return content.requests().size(); }
    // Reads the URL from the index file on disk and not from the loader, so it shows what a
    // restart would find. The text is copied before the tree is released; a missing entry gives an
    // empty string.
    std::string indexUrlOf(const char* name) const {
        plist::Element* index = loadPlistFromFile("il", file::stDocuments);
        const std::string url = plist::Elem(index).getElemByPath((std::string(name) + ".url").c_str()).getString("");
        if (index) plist::releaseElement(index);
        return url;
    }
    bool documentExists(const std::string& path) const { return storage->fileExists(file::stDocuments, path); }
    // Drops the loader's memory within the same process, so whatever is known afterwards came from
    // the index and the files.
    void restart() {
        image_loader::shutdown();
        image_loader::init();
    }

    support::ContentServer content;
};

TEST_F(ImageLoaderTest, ASavedPictureIsAnnouncedIndexedAndKeptAcrossARestart) {
    ASSERT_TRUE(requestAndWait("Button", "v1/icon.png"));
    EXPECT_EQ(events.dataOf<std::string>(EVENT_GAME_IMAGE_LOADED), std::vector<std::string>{"Button"});
    ASSERT_TRUE(image_loader::isImageLoaded("Button"));
    EXPECT_STREQ(image_loader::getImagePath("Button"), "offers/Button.png");
    EXPECT_EQ(storage->readFile(file::stDocuments, "offers/Button.png"), "PNG-one");
    // The position 0 means that the index begins with this marker, not merely that it contains it.
    EXPECT_EQ(storage->readFile(file::stDocuments, "il").rfind("ZAR3_PBH", 0), 0u) << "compact form";
    EXPECT_EQ(indexUrlOf("Button"), urlOf("v1/icon.png"));

    restart();
    EXPECT_TRUE(image_loader::isImageLoaded("Button"));
    EXPECT_STREQ(image_loader::getImagePath("Button"), "offers/Button.png");
}

TEST_F(ImageLoaderTest, OnlyAnotherLastFileNameDownloadsAgain) {
    ASSERT_TRUE(requestAndWait("Button", "v1/icon.png"));
    ASSERT_EQ(downloads(), 1u);

    // Both URLs end in icon.png, so the loader treats the picture as present: it answers true,
    // fetches nothing and keeps the v1 URL. A changed picture reaches the player only under a new
    // last file name.
    EXPECT_TRUE(request("Button", "v2/icon.png")) << "same last file name";
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(downloads(), 1u);
    EXPECT_TRUE(image_loader::isImageLoaded("Button"));
    EXPECT_EQ(indexUrlOf("Button"), urlOf("v1/icon.png")) << "the old URL stays";

    // With other.png as the last name the old file goes at once, before the new one has arrived.
    // Between request and announcement the name has no picture, and callers must cope with that
    // gap.
    EXPECT_TRUE(request("Button", "v1/other.png"));
    EXPECT_FALSE(image_loader::isImageLoaded("Button")) << "not saved yet";
    EXPECT_FALSE(documentExists("offers/Button.png")) << "old file deleted";
    ASSERT_TRUE(pumpUntilSeen(EVENT_GAME_IMAGE_LOADED, 2));
    EXPECT_EQ(storage->readFile(file::stDocuments, "offers/Button.png"), "PNG-other");
    EXPECT_EQ(downloads(), 2u);
}

TEST_F(ImageLoaderTest, LastFileNames) {
    // The name is what follows the last slash, but a slash at the very end does not count as that
    // one and stays in the result: a/b/ gives b/. Without a slash the name is empty.
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://h/a/b.png", "b.png"}, {"http://h/a/b/", "b/"}, {"nofolder.png", ""}, {"", ""}, {"/x", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(image_loader::lastFileName(c.url), c.name) << c.url;
}

TEST_F(ImageLoaderTest, APictureWithoutExtensionIsRemovedWithoutAnnouncement) {
    // The request itself is accepted. The picture is dropped once its download has finished, so
    // the test waits for both the request at the server and the vanished entry.
    ASSERT_TRUE(request("Plain", "v1/noextension"));
    ASSERT_TRUE(pumpUntil([this] { return downloads() == 1 && !image_loader::getImagePath("Plain"); }));
    asserts.take();
    EXPECT_EQ(events.count(EVENT_GAME_IMAGE_LOADED), 0u);
    EXPECT_FALSE(fs::exists(storage->pathOf(file::stDocuments, "offers/Plain")));
}

TEST_F(ImageLoaderTest, TheScriptInterfaceOfTheOwnBasePurgesPicturesNotRequestedThisRun) {
    ASSERT_TRUE(requestAndWait("Kept", "v1/icon.png"));
    ASSERT_TRUE(requestAndWait("Dropped", "v1/other.png"));
    // After the restart both pictures are still indexed but neither has been requested in this
    // run. Asking for Kept again downloads nothing, as its URL is unchanged, yet it is what saves
    // the picture from the purge.
    restart();
    ASSERT_TRUE(request("Kept", "v1/icon.png"));
    gameAPI::session::start();
    events.listen({EVENT_STAR_BASE_READY});
    ASSERT_NE(enterOwnBase(session_test::builder::sampleOwnBase()), nullptr);

    // The event sets off the purge, which must take the entry, the file and the index line of
    // Dropped together.
    event::fire(EVENT_GAME_SCRIPT_INTERFACE_READY, nullptr);
    EXPECT_TRUE(image_loader::isImageLoaded("Kept"));
    EXPECT_FALSE(image_loader::isImageLoaded("Dropped"));
    EXPECT_FALSE(documentExists("offers/Dropped.png"));
    EXPECT_EQ(indexUrlOf("Dropped"), "");
    EXPECT_EQ(indexUrlOf("Kept"), urlOf("v1/icon.png"));
}

TEST_F(ImageLoaderTest, HostileNamesFoldersAndUrlsAreRefused) {
    // Each row spoils one thing and leaves the rest valid: the name in five rows, the folder in
    // two, the URL scheme in two, and an empty name at the end. A refusal can thus be traced to
    // its cause.
    const struct {
        const char* folder;
        const char* name;
        std::string url;
    } cases[] = {
        {"offers", "../x", urlOf("v1/icon.png")},
        {"offers", "a/b", urlOf("v1/icon.png")},
        {"offers", ".png/../../y", urlOf("v1/icon.png")},
        {"offers", "a\\b", urlOf("v1/icon.png")},
        {"offers", "line\nbreak", urlOf("v1/icon.png")},
        {"..", "x", urlOf("v1/icon.png")},
        {"a/b", "x", urlOf("v1/icon.png")},
        {"offers", "x", "file:///etc/passwd.png"},
        {"offers", "x", "ftp://127.0.0.1/a.png"},
        {"offers", "", urlOf("v1/icon.png")},
    };
    for (const auto& c : cases) {
        logCapture.start();
        EXPECT_FALSE(image_loader::requestImage(c.folder, c.name, c.url.c_str())) << c.folder << " " << c.name;
        EXPECT_FALSE(image_loader::isImageLoaded(c.name));
        logCapture.take();
    }
    // A download would start in the background, so the loop is given time before the server's
    // request list is counted.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(downloads(), 0u);
}

TEST_F(ImageLoaderTest, AHostileIndexTouchesNothingOutsideTheImageFolders) {
    // Lies directly above Documents, exactly where the path ../outside.png of the entry Escape
    // leads.
    const fs::path outside = storage->pathOf(file::stDocuments, "..") / "outside.png";
    { std::ofstream(outside) << "keep"; }
    storage->writeFile(file::stDocuments, "keep.png", "keep");
    storage->writeFile(file::stDocuments, "offers/Stale.png", "stale");
    plist::Element* index = plist::createElement(plist::tDict, nullptr, nullptr);
    // Writes index entries by hand, since requestImage would refuse such names and paths. Top
    // points to a file inside Documents but outside its own folder offers, which must not count as
    // its picture either.
    const auto add = [&](const char* name, const char* dir, const char* url, const char* path) {
        plist::Elem child = plist::Elem(index).addDict(name);
        child.addString("dir", dir);
        child.addString("url", url);
        child.addString("path", path);
    };
    add("Escape", "offers", "http://h/a.png", "../outside.png");
    add("Top", "offers", "http://h/a.png", "keep.png");
    add("Deep", "..", "http://h/a.png", "../../outside.png");
    add("Stale", "offers", "", "offers/Stale.png");
    ASSERT_TRUE(savePlistToFile("il", file::stDocuments, index, true));
    plist::releaseElement(index);

    logCapture.start();
    // The crafted index is read during this start. Entries with bad paths are forgotten without
    // touching the file they point to; only Stale, whose path lies in its own folder, loses its
    // file.
    restart();
    logCapture.take();
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(documentExists("keep.png"));
    EXPECT_FALSE(documentExists("offers/Stale.png")) << "an empty URL drops the child and its file";
    for (const char* name : {"Escape", "Top", "Deep", "Stale"}) EXPECT_FALSE(image_loader::isImageLoaded(name));
    // The file lies outside Documents, so the test removes it itself.
    fs::remove(outside);
}

// Uses the storage fixture alone, without the session rig that the tests above download through.
class ImageLoaderWithoutTransportTest : public support::EngineStorageTest {};

TEST_F(ImageLoaderWithoutTransportTest, ADownloadThatCannotStartAnswersFalseAndLeavesNoEntry) {
    image_loader::init();
    logCapture.start();
    EXPECT_FALSE(image_loader::requestImage("offers", "Button", "http://127.0.0.1:1/icon.png"));
    logCapture.take();
    EXPECT_EQ(image_loader::getImagePath("Button"), nullptr);
    asserts.take();
    // False here means there was nothing to remove: the failed request left no half-made entry
    // that would look like a running download.
    EXPECT_FALSE(image_loader::removeImage("Button"));
    image_loader::shutdown();
}

}  // namespace
