// The content module against the content server and the game server on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ZEVEngine/native/core/file_fixture.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/content.h"
#include "tests/ZEVEngine/native/common/server_rig.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using file_test::ZipEntry;

namespace {

namespace fs = std::filesystem;

// Makes repeatable bytes with values from the seed to 60 above it. With seed 'a' (97), index 0
// gives 97 and index 1 gives 97 + 7919 % 61 = 147, cut to one char. The i / 13 term stretches the
// period from 61 to 793 bytes, which helps a comparison notice pieces joined at a wrong offset.
std::string filler(size_t size, char seed) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + (i * 7919 + i / 13) % 61);
    return text;
}

// One item of an update answer. The type is "full" for a whole archive, "update" for a patch or
// "delete"; the size is the announced length in bytes; the state becomes part of the temporary
// file's name, as in "pack1_v2".
struct AnswerEntry {
    std::string name;
    std::string type;
    std::string url;
    int32_t size;
    std::string state;
};

// A test places archives on the content server, posts an answer that lists them, starts the
// download and pumps until the completion event. It then compares the files on disk and the
// recorded events. Completion carries 1 when everything succeeded and 0 when something failed.
class ContentTest : public ServerRig {
protected:
    void SetUp() override {
        ServerRig::SetUp();
        ASSERT_TRUE(content::init());
    }
    void TearDown() override {
        // Done after every test, though only one subscribes: the handler works through gRig, which
        // must not be used once its fixture is gone.
        event::unsubscribeHandler(EVENT_CONTENT_DOWNLOADING_ERROR, &retryOnError);
        content::shutdown();
        ServerRig::TearDown();
    }

    // The bytes of an archive with the entries (stored, so that a byte can be spoilt in place).
    std::string zipBytes(const std::vector<ZipEntry>& entries) {
        // The same scratch path serves each call, so the file is read into memory and removed
        // before the next archive is made.
        const fs::path path = root / "local" / "made.zip";
        file_test::makeZip(path, entries, true);
        std::string bytes = file_test::slurp(path);
        fs::remove(path);
        return bytes;
    }
    // Where a finished archive lives. An unfinished download lies one level higher, as
    // persistent/<name>_<state>, so it cannot be taken for a finished one.
    fs::path archivePath(const std::string& name) const { return root / "persistent" / "downloadable_content" / (name + ".zip"); }

    // Posts an update answer as the start request hands it on.
    static void postAnswer(const std::vector<AnswerEntry>& entries) {
        plist::Element* answer = plist::createElement(plist::tDict, nullptr, nullptr);
        plist::Elem dict(answer);
        dict.addString("info", "test answer");
        // The keys 'a', 'b' and so on only have to differ, since a dictionary holds the items. The
        // content's name is in the item's "name" field.
        char key = 'a';
        for (const AnswerEntry& entry : entries) {
            plist::Elem item = dict.addDict(std::string(1, key++).c_str());
            item.addString("name", entry.name.c_str());
            item.addString("type", entry.type.c_str());
            item.addString("url", entry.url.c_str());
            item.addInt("size", entry.size);
            item.addString("state", entry.state.c_str());
        }
        // Listeners get the address of the Elem handle, not of the element. The answer is released
        // right after this call, so whatever they need must be taken out while the event runs.
        event::fire(EVENT_STATIC_CONTENT_UPDATE_INFO, &dict);
        plist::releaseElement(answer);
    }

    // Announces the true length and the state "v2", so the temporary file is <name>_v2. Tests that
    // need a wrong size or another state build the entry by hand.
    AnswerEntry serve(const std::string& name, const std::string& bytes, const std::string& type = "full") {
        contentServer.setFile("packs/" + name + ".zip", bytes);
        return {name, type, contentServer.url(false) + "packs/" + name + ".zip", static_cast<int32_t>(bytes.size()), "v2"};
    }

    // Recorded events are not cleared by reading them, so this stays true after the first run and
    // suits only one run per test.
    bool runEnded() const { return !seenOf(EVENT_CONTENT_DOWNLOADING_COMPLETE).empty(); }

    std::vector<intptr_t> progress() const {
        std::vector<intptr_t> values;
        for (const PostedEvent& e : seenOf(EVENT_CONTENT_DOWNLOADING_PROGRESS)) values.push_back(e.value);
        return values;
    }

    // Event 36 listener that lets the server send whole bodies again and retries the download.
    static void retryOnError(unsigned char, void* data) {
        // Without this the retried transfer would be cut as well. The handler runs inside the
        // error event, whose data is the name of the failed content.
        gRig->contentServer.setDropAfter(std::nullopt);
        content::retryDownload(static_cast<const char*>(data));
    }
    // The fixture the static handler works on, as an event handler receives no object. It must be
    // set before the handler is subscribed.
    static ContentTest* gRig;
};
ContentTest* ContentTest::gRig = nullptr;

TEST_F(ContentTest, CutDownloadRetriedResumesWithARangeAndEndsValidated) {
    const std::string first = zipBytes({{"art/a.png", filler(60000, 'a')}, {"art/b.png", filler(30000, 'b')}});
    const std::string second = zipBytes({{"snd/c.wav", filler(20000, 'c')}});
    // The stored archive holds over 90000 bytes, so the cut falls inside the first entry's data
    // and leaves a usable beginning on disk.
    const size_t cut = first.size() / 3;
    contentServer.setDropAfter(cut);
    gRig = this;
    event::subscribeHandler(EVENT_CONTENT_DOWNLOADING_ERROR, &retryOnError);

    postAnswer({serve("pack1", first), serve("pack2", second)});
    ASSERT_EQ(seenOf(EVENT_CONTENT_REQUEST_COMPLETE).size(), 1u);
    EXPECT_EQ(seenOf(EVENT_CONTENT_REQUEST_COMPLETE)[0].value, 0);
    content::startDownload();
    ASSERT_TRUE(pumpUntil([this] { return runEnded(); }));

    const std::vector<support::ContentRequest> requests = contentServer.requests();
    // The three requests are pack1 up to the cut, the rest of pack1, and pack2. Byte positions
    // count from 0, so after "cut" received bytes the first missing one has exactly the position
    // "cut".
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].range, "");
    EXPECT_EQ(requests[1].path, "/packs/pack1.zip");
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(cut) + "-");
    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_ERROR).at(0).text, "pack1");
    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_COMPLETE).at(0).value, 1);
    EXPECT_EQ(file_test::slurp(archivePath("pack1")), first);
    EXPECT_EQ(file_test::slurp(archivePath("pack2")), second);
    // The temporary file must be gone once its bytes have become the archive.
    EXPECT_FALSE(fs::exists(root / "persistent" / "pack1_v2"));
    EXPECT_NE(std::string(content::findContent("pack1")->md5Value), "0");

    // The failed piece counted as done for a while; after the retry the posted value still never went back.
    const std::vector<intptr_t> values = progress();
    ASSERT_FALSE(values.empty());
    // is_sorted accepts equal neighbours, so a value may be posted twice but may not fall. The
    // scale ends at 10000.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 10000);
}

TEST_F(ContentTest, PatchReplacesAndDeletesTheListedEntriesOnly) {
    file_test::makeZip(archivePath("base"), {{"a.txt", "old a"}, {"b.txt", "old b"}, {"c.txt", "old c"}});
    // A patch needs a registered archive to work on, and registering also gives the MD5 that is
    // compared afterwards.
    ASSERT_TRUE(content::addContentInfo("base", plist::Elem()));
    // Copied into a string, because the value held by the module changes when the patch is
    // applied.
    const std::string oldMD5 = content::findContent("base")->md5Value.c_str();
    // The patch replaces a.txt, adds d.txt and, through the list in delete.txt, removes b.txt.
    // c.txt is not mentioned and must survive, and delete.txt itself must not end up in the
    // result.
    const std::string patch = zipBytes({{"a.txt", "new a"}, {"d.txt", "new d"}, {"delete.txt", "b.txt\n"}});

    postAnswer({serve("base", patch, "update")});
    content::startDownload();
    ASSERT_TRUE(pumpUntil([this] { return runEnded(); }));

    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_COMPLETE).at(0).value, 1);
    std::vector<std::string> entries;
    for (const ZipEntry& entry : file_test::readZip(archivePath("base"))) entries.push_back(entry.name + "=" + entry.data);
    // Sorted because the order of entries inside the patched archive is not part of what is
    // checked.
    std::sort(entries.begin(), entries.end());
    EXPECT_THAT(entries, ElementsAre("a.txt=new a", "c.txt=old c", "d.txt=new d"));
    EXPECT_NE(std::string(content::findContent("base")->md5Value), oldMD5);
    // The patched archive replaced one on disk: the texture cache was emptied once.
    EXPECT_TRUE(fs::is_directory(root / "persistent" / "texcache" / "2.5.0"));
}

TEST_F(ContentTest, ArchiveThatFailsValidationNeverReplacesAGoodOne) {
    file_test::makeZip(archivePath("good"), {{"x.txt", "the good one"}});
    const std::string goodBytes = file_test::slurp(archivePath("good"));
    ASSERT_TRUE(content::addContentInfo("good", plist::Elem()));
    const std::string payload = filler(5000, 'x');
    std::string spoilt = zipBytes({{"x.txt", payload}});
    // The payload can be found by its first 64 bytes only because the entry is stored
    // uncompressed. Flipping bits at offset 100 keeps the length as announced, so the size check
    // passes and only the CRC can reveal the damage.
    spoilt[spoilt.find(payload.substr(0, 64)) + 100] ^= 0x55;  // the entry's bytes no longer match its CRC

    postAnswer({serve("good", spoilt)});
    content::startDownload();
    ASSERT_TRUE(pumpUntil([this] { return runEnded(); }));

    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_ERROR).at(0).text, "good");
    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_COMPLETE).at(0).value, 0);
    EXPECT_EQ(file_test::slurp(archivePath("good")), goodBytes);
    // The rejected download is removed too, so a later attempt cannot resume from spoilt bytes.
    EXPECT_FALSE(fs::exists(root / "persistent" / "good_v2"));
}

TEST_F(ContentTest, TransferCutAtTheAnnouncedSizeIsNoSuccess) {
    file_test::makeZip(archivePath("kept"), {{"y.txt", "kept"}});
    const std::string keptBytes = file_test::slurp(archivePath("kept"));
    ASSERT_TRUE(content::addContentInfo("kept", plist::Elem()));
    // The server's file is longer than announced and the connection drops right after the announced bytes,
    // which on their own make a valid patch.
    const std::string patch = zipBytes({{"y.txt", "changed"}});
    contentServer.setFile("packs/kept.zip", patch + std::string(5000, 'z'));
    contentServer.setDropAfter(patch.size());

    // Built by hand, as serve() would announce the real, longer length. The bytes received equal
    // the announced size, so a count alone would call the download complete; the failed transfer
    // has to decide.
    postAnswer({{"kept", "update", contentServer.url(false) + "packs/kept.zip", static_cast<int32_t>(patch.size()), "v3"}});
    content::startDownload();
    ASSERT_TRUE(pumpUntil([this] { return runEnded(); }));

    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_COMPLETE).at(0).value, 0);
    EXPECT_EQ(file_test::slurp(archivePath("kept")), keptBytes);
}

// Two entries with one URL: each download takes its own bytes and completion, both archives are written and
// the run ends.
TEST_F(ContentTest, TwoEntriesWithOneUrlBothDownloadAndTheRunEnds) {
    const std::string bytes = zipBytes({{"shared.txt", filler(3000, 'a')}});
    AnswerEntry first = serve("shared", bytes);
    AnswerEntry second = first;
    // The copy keeps URL, size and state. The name alone separates the temporary files and the
    // archives of the two downloads.
    second.name = "twin";
    postAnswer({first, second});
    content::startDownload();
    ASSERT_TRUE(pumpUntil([this] { return runEnded(); }));

    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_COMPLETE).at(0).value, 1);
    EXPECT_TRUE(seenOf(EVENT_CONTENT_DOWNLOADING_ERROR).empty());
    EXPECT_EQ(file_test::slurp(archivePath("shared")), bytes);
    EXPECT_EQ(file_test::slurp(archivePath("twin")), bytes);
    // Two requests show that neither download was served from the other's transfer.
    EXPECT_EQ(contentServer.requests().size(), 2u);
}

// A server that sends more than the answer announced is cut at the announced size: nothing past it reaches
// the disk and the good archive stays.
TEST_F(ContentTest, ArchiveLongerThanAnnouncedIsRefused) {
    file_test::makeZip(archivePath("kept"), {{"y.txt", "kept"}});
    const std::string keptBytes = file_test::slurp(archivePath("kept"));
    ASSERT_TRUE(content::addContentInfo("kept", plist::Elem()));
    const std::string archive = zipBytes({{"y.txt", "changed"}});
    // 1 << 20 adds one mebibyte after the valid archive, far more than the announced size.
    contentServer.setFile("packs/kept.zip", archive + std::string(1 << 20, 'z'));

    logCapture.start();
    postAnswer({{"kept", "full", contentServer.url(false) + "packs/kept.zip", static_cast<int32_t>(archive.size()), "v3"}});
    content::startDownload();
    const bool ended = pumpUntil([this] { return runEnded(); });
    const std::string log = logCapture.take();
    ASSERT_TRUE(ended);

    EXPECT_THAT(log, HasSubstr("is longer than its limit of " + std::to_string(archive.size()) + " bytes"));
    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_COMPLETE).at(0).value, 0);
    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_ERROR).at(0).text, "kept");
    EXPECT_EQ(file_test::slurp(archivePath("kept")), keptBytes);
    const fs::path temporary = root / "persistent" / "kept_v3";
    // Whether a partial file may remain is left open, but it may not exceed the announced size.
    // The existence check comes first because file_size throws for a missing file.
    EXPECT_LE(fs::exists(temporary) ? fs::file_size(temporary) : 0, archive.size());
}

TEST_F(ContentTest, ServerNamesAndStatesStayInsideTheContentFolder) {
    const std::string bytes = zipBytes({{"e.txt", "evil"}});
    contentServer.setFile("packs/e.zip", bytes);
    const std::string url = contentServer.url(false) + "packs/e.zip";
    const int32_t size = static_cast<int32_t>(bytes.size());
    logCapture.start();
    // Each entry turns one field into a path: a name that climbs out, a name with a subfolder, a
    // state that would go into the temporary file's name, and a delete of "..". Unchecked, the
    // first would give downloadable_content/../../docs/z.zip, which is docs/z.zip under the root.
    postAnswer({{"../../docs/z", "full", url, size, "v1"},
                {"sub/dir", "full", url, size, "v1"},
                {"plain", "full", url, size, "../../docs/evil"},
                {"..", "delete", url, size, "v1"}});
    const std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("not registered!"));
    // The name "plain" is acceptable, so it is the state that keeps this entry out of the queue.
    EXPECT_EQ(content::testing::getDownload("plain"), nullptr);
    content::startDownload();
    // With every entry refused the queue is empty, yet the run must still post its completion, or
    // a waiting caller would hang.
    ASSERT_TRUE(pumpUntil([this] { return runEnded(); }));
    EXPECT_TRUE(contentServer.requests().empty());
    EXPECT_FALSE(fs::exists(root / "docs" / "z.zip"));
    EXPECT_FALSE(fs::exists(root / "docs" / "evil"));
}

TEST_F(ContentTest, ResumeOffsetFromTheTemporaryFile) {
    const std::string bytes = zipBytes({{"r.txt", filler(100000, 'r')}});
    // Both leftovers must exist before the answer is posted, because the resume offset is settled
    // while the answer is handled, before any download starts.
    file_test::spit(root / "persistent" / "res_v2", bytes.substr(0, 40000));
    file_test::spit(root / "persistent" / "big_v2", bytes + "tail");
    postAnswer({serve("res", bytes), serve("big", bytes)});
    EXPECT_EQ(content::testing::getDownload("res")->resumeOffset, 40000);
    // This leftover is 4 bytes longer than announced, so it cannot be the beginning of the
    // archive. It is deleted and the download starts from 0.
    EXPECT_EQ(content::testing::getDownload("big")->resumeOffset, 0);
    EXPECT_FALSE(fs::exists(root / "persistent" / "big_v2"));
    // The total counts full sizes: the 40000 bytes already on disk are not subtracted.
    EXPECT_EQ(content::getTotalDownloadSize(), 2 * bytes.size());
    content::startDownload();
    ASSERT_TRUE(pumpUntil([this] { return runEnded(); }));
    EXPECT_EQ(contentServer.requests().at(0).range, "bytes=40000-");
    EXPECT_EQ(file_test::slurp(archivePath("res")), bytes);
}

TEST_F(ContentTest, ServerThatIgnoresTheRangeSpoilsNoArchive) {
    const std::string bytes = zipBytes({{"r.txt", filler(50000, 'q')}});
    file_test::spit(root / "persistent" / "ign_v2", bytes.substr(0, 20000));
    // The client asks for the part after byte 20000 but gets the file from its start. Joined to
    // the leftover, that would give a broken file, so the run must end with 0 and write no
    // archive.
    contentServer.setIgnoreRange(true);
    postAnswer({serve("ign", bytes)});
    content::startDownload();
    ASSERT_TRUE(pumpUntil([this] { return runEnded(); }));
    EXPECT_EQ(seenOf(EVENT_CONTENT_DOWNLOADING_COMPLETE).at(0).value, 0);
    EXPECT_FALSE(fs::exists(archivePath("ign")));
    // The spoilt temporary file is gone, so the next attempt starts over.
    EXPECT_FALSE(fs::exists(root / "persistent" / "ign_v2"));
}

TEST_F(ContentTest, DeleteAnswerRemovesClosedArchivesAndLeavesOpenOnes) {
    file_test::makeZip(archivePath("gone"), {{"g.txt", "g"}});
    file_test::makeZip(archivePath("busy"), {{"b.txt", "b"}});
    // Opened twice and closed once, the archive has a count of 1 when the delete arrives. Uses are
    // counted, so one close does not free an archive that another user still holds.
    ASSERT_TRUE(content::open("busy"));
    ASSERT_TRUE(content::open("busy"));
    content::close("busy");
    // Deletes are carried out while the answer is handled; no startDownload is needed before the
    // checks below.
    postAnswer({{"gone", "delete", "", 0, ""}, {"busy", "delete", "", 0, ""}});
    EXPECT_FALSE(fs::exists(archivePath("gone")));
    EXPECT_EQ(content::findContent("gone"), nullptr);
    EXPECT_TRUE(fs::exists(archivePath("busy")));
    EXPECT_EQ(content::findContent("busy")->openCount, 1);
    content::close("busy");
    // The entry can still be found after the last close, so the refused delete left it registered.
    EXPECT_EQ(content::findContent("busy")->openCount, 0);
}

TEST_F(ContentTest, UpdateCheckSendsNamesAndMD5sAndQueuesTheAnswer) {
    file_test::makeZip(archivePath("disk"), {{"k.txt", "k"}});
    ASSERT_TRUE(content::addContentInfo("disk", plist::Elem()));
    const std::string md5 = content::findContent("disk")->md5Value.c_str();
    const std::string bytes = zipBytes({{"n.txt", "n"}});
    contentServer.setFile("packs/disk.zip", bytes);
    // The answer travels as an XML property list inside the game server's success envelope and has
    // the same layout that postAnswer builds in memory.
    gameServer.setAnswer("proto_gs_api/static_content/check_updates",
                         support::GameServer::success(
                             "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>info</key><string>ok</string>"
                             "<key>a</key><dict><key>name</key><string>disk</string><key>type</key><string>full</string>"
                             "<key>url</key><string>" + contentServer.url(false) + "packs/disk.zip</string>"
                             "<key>size</key><integer>" + std::to_string(bytes.size()) + "</integer>"
                             "<key>state</key><string>v9</string></dict></dict></plist>"));
    content::checkForUpdates(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !seenOf(EVENT_CONTENT_REQUEST_COMPLETE).empty(); }));
    EXPECT_EQ(seenOf(EVENT_CONTENT_REQUEST_COMPLETE)[0].value, 0);
    const auto requests = gameServer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/proto_gs_api/static_content/check_updates");
    // The argument is named after the content and its value is the MD5 of the archive on disk,
    // which lets the server decide what differs.
    EXPECT_EQ(requests[0].arg("disk"), md5);
    // The check only queues the download. Nothing is fetched until startDownload, which this test
    // does not call.
    ASSERT_NE(content::testing::getDownload("disk"), nullptr);

    // A define service's own address for the check, and back to the default without one.
    plist::Element* params = plist::createElement(plist::tDict, nullptr, nullptr);
    plist::Elem(params).addString("url_static_content", "proto_gs_api/static_content/elsewhere");
    account_new::testing::setControlParams(params);
    // Setting the parameters alone is not enough: the event makes the content module read them
    // again. The same holds for the way back to the default below.
    event::fire(EVENT_DEFINE_SERVICE_PARAMS, nullptr);
    EXPECT_STREQ(content::testing::getUpdateCheckUrl(), "proto_gs_api/static_content/elsewhere");
    account_new::testing::setControlParams(nullptr);
    event::fire(EVENT_DEFINE_SERVICE_PARAMS, nullptr);
    EXPECT_STREQ(content::testing::getUpdateCheckUrl(), content::kDefaultUpdateCheckUrl);
}

TEST_F(ContentTest, ChecksThatCannotBeSentOrFail) {
    content::checkForUpdates(nullptr);  // nothing registered, nothing on disk
    ASSERT_EQ(seenOf(EVENT_CONTENT_REQUEST_COMPLETE).size(), 1u);
    // With no names to send the check ends during the call, and -1 tells the listener that no
    // request went out.
    EXPECT_EQ(seenOf(EVENT_CONTENT_REQUEST_COMPLETE)[0].value, -1);

    // One name more than the limit of 1024. The call must refuse the whole list, with a log line
    // and an assertion, rather than send a shortened one.
    std::vector<content::ContentName> names(1025, content::ContentName("x"));
    logCapture.start();
    EXPECT_FALSE(content::requestDiffs(names.data(), static_cast<uint32_t>(names.size())));
    EXPECT_THAT(logCapture.take(), HasSubstr("numNames > ENGINE_CONTENT_MAX_NUM! 1025 > 1024"));
    EXPECT_EQ(asserts.take(), Texts{"numNames <= ENGINE_CONTENT_MAX_NUM"});

    plist::Element* answer = plist::createElement(plist::tDict, nullptr, nullptr);
    // An "error" dictionary in the answer replaces the list of contents, and its code is handed on
    // as the value of the completion event.
    plist::Elem error = plist::Elem(answer).addDict("error");
    error.addInt("code", 77);
    error.addString("message", "broken");
    plist::Elem handle(answer);
    event::fire(EVENT_STATIC_CONTENT_UPDATE_INFO, &handle);
    plist::releaseElement(answer);
    // back() is used because the -1 from the first check is still the first recorded event.
    EXPECT_EQ(seenOf(EVENT_CONTENT_REQUEST_COMPLETE).back().value, 77);
}

}  // namespace
