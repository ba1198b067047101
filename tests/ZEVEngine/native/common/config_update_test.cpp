// The engine's own update check of its configurations against the test game server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ZEVEngine/native/network/gs_rig.h"
#include "ZEVEngine/native/common/config.h"
#include "tests/support/engine_storage.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

using support::xmlPlist;

// The prepared answer is registered under this action, and the recorded request path is the same
// text with a slash in front.
constexpr const char* kCheckAction = "proto_gs_api/configs/check_updates";

// Codes posted when a check ends, in order of arrival, so the size tells how many checks have
// ended. It is global because the event system takes a plain function without a context, and it
// outlives a test, so SetUp must clear it.
std::vector<int32_t> gChecked;
void recordChecked(unsigned char, void* data) { gChecked.push_back(*static_cast<int32_t*>(data)); }

// A different number gives different bytes and so a different MD5, while volumeOf can read the
// number back. That lets a test tell both which version was reported and which one is in use.
std::string volumeDoc(int volume) {
    return xmlPlist("<dict><key>volume</key><integer>" + std::to_string(volume) + "</integer></dict>");
}

std::string md5Of(const std::string& bytes) {
    // An MD5 in hex has 32 digits; the last character is for the terminating zero that the
    // conversion to std::string needs.
    char out[33];
    getMD5String(bytes.data(), static_cast<int32_t>(bytes.size()), out);
    return out;
}

// An answer's data: a dictionary with one data child per document, in the binary form.
std::string updateAnswer(const std::string& name, const std::string& document) {
    plist::Element* root = plist::createElement(plist::tDict, "", nullptr);
    plist::Element* data = plist::createElement(plist::tData, name.c_str(), nullptr);
    static_cast<plist::Data*>(data)->setData(document.data(), static_cast<uint32_t>(document.size()));
    static_cast<plist::Dict*>(root)->add(data);
    uint32_t length = 0;
    uint8_t* bytes = plist::saveToMemory(root, true, &length);
    // The length is passed on because the binary form can contain zero bytes, at which a plain C
    // string would end. The copy must be made before the buffer is freed.
    std::string answer(reinterpret_cast<char*>(bytes), length);
    zev_free(bytes);
    plist::releaseElement(root);
    return answer;
}

// Each test starts with "config" at volume 1 and "sounds" at volume 2 installed, and nothing for
// the other configurations. The request layer is not running until a test calls startLayer.
class ConfigUpdateTest : public GSRig {
protected:
    ConfigUpdateTest() : GSRig(true) {}

    void SetUp() override {
        GSRig::SetUp();
        gChecked.clear();
        event::subscribeHandler(EVENT_CONFIG_UPDATE_CHECKED, &recordChecked);
        // The documents must be on disk before config::init, since the tests expect them to be
        // loaded from the start.
        storage->writeFile(file::stData, "configs/config.plist", volumeDoc(1));
        storage->writeFile(file::stData, "configs/sounds.plist", volumeDoc(2));
        config::init();
    }
    void TearDown() override {
        config::shutdown();
        // The flag outlives the fixture; left on, it would let an activation event in a later test
        // start a check too early.
        app::testing::setInitialLoadingComplete(false);
        GSRig::TearDown();
    }
    // The default of -1 keeps a missing document or key apart from the volumes 1, 2 and 9 used
    // here.
    static int volumeOf(ConfigType type) { return plist::Elem(config::get(type)).getElem("volume").getInt(-1); }
    // The count is the total since SetUp, not the number of further checks: to wait for a second
    // check, pass 2.
    static bool pumpUntilChecked(size_t count) {
        return pumpUntil([count] { return gChecked.size() >= count; });
    }
};

TEST_F(ConfigUpdateTest, ActivationAsksForTheEngineConfigurationsAndTakesTheAnswer) {
    ASSERT_TRUE(startLayer());
    std::string sounds = volumeDoc(9);
    server.setAnswer(kCheckAction, support::GameServer::success(updateAnswer("sounds", sounds)));

    event::fire(EVENT_APP_ACTIVATE, nullptr);
    EXPECT_EQ(server.requestCount(), 0u) << "nothing is checked before the initial loading is complete";

    app::testing::setInitialLoadingComplete(true);
    event::fire(EVENT_APP_ACTIVATE, nullptr);
    logCapture.start();
    // Nothing has been pumped since the activation, so its check is still open. This second call
    // is refused with a log line and posts no code of its own, which is why one code and one
    // request are expected below.
    config::checkForUpdates(config::kAllConfigs, nullptr);
    std::string log = logCapture.take();
    EXPECT_NE(log.find("Fail to start update request, because it's already started!"), std::string::npos);
    ASSERT_TRUE(pumpUntilChecked(1));
    EXPECT_EQ(gChecked, std::vector<int32_t>{0});

    std::vector<support::RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u) << "one check at a time";
    const support::RecordedRequest& request = requests[0];
    EXPECT_EQ(request.path, std::string("/") + kCheckAction);
    EXPECT_TRUE(request.signatureValid);
    // One argument goes out for each configuration, installed or not. Those without a document
    // send an empty MD5, the others the MD5 of the file's bytes.
    ASSERT_EQ(request.envelope.args_size(), 4);
    EXPECT_EQ(request.arg("config"), md5Of(volumeDoc(1)));
    EXPECT_EQ(request.arg("content"), "");
    EXPECT_EQ(request.arg("sounds"), md5Of(volumeDoc(2)));
    EXPECT_EQ(request.arg("purchases"), "");

    EXPECT_EQ(volumeOf(ctSounds), 2) << "the new version waits until it is taken";
    // From the arrival of the answer on, the MD5 is that of the downloaded version, although get
    // still returns the old document until processDownloaded swaps it in.
    EXPECT_EQ(config::getMD5(ctSounds), md5Of(sounds));
    config::processDownloaded(config::kAllConfigs);
    EXPECT_EQ(volumeOf(ctSounds), 9);
    EXPECT_TRUE(storage->fileExists(file::stCache, "sounds.plist"));

    config::checkForUpdates(config::kAllConfigs, nullptr);
    ASSERT_TRUE(pumpUntilChecked(2)) << "a finished check lets the next one go";
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ConfigUpdateTest, ErrorAnswerIsReportedAndTakesNothing) {
    ASSERT_TRUE(startLayer());
    server.setAnswer(kCheckAction, support::GameServer::failure(77, "Busy", "try later"));
    logCapture.start();
    config::checkForUpdates(config::kAllConfigs, nullptr);
    // The result is kept and the log taken before the assertion, because a failed ASSERT leaves
    // the test at once and the capture would stay open.
    bool checked = pumpUntilChecked(1);
    std::string log = logCapture.take();
    ASSERT_TRUE(checked);
    // The server's own code reaches the listener unchanged, and the log line quotes the last of
    // the three texts, not "Busy".
    EXPECT_EQ(gChecked, std::vector<int32_t>{77});
    EXPECT_NE(log.find("Config update request was failed with error code '77' and msg is 'try later'"),
              std::string::npos);
    config::processDownloaded(config::kAllConfigs);
    EXPECT_EQ(volumeOf(ctSounds), 2);
}

TEST_F(ConfigUpdateTest, BrokenAnswersAndUnsentRequestsEndTheCheck) {
    // The layer has not been started, so the request cannot go out and the code -1 is posted
    // during the call itself, with no pumping.
    config::checkForUpdates(config::kAllConfigs, nullptr);
    EXPECT_EQ(gChecked, std::vector<int32_t>{-1}) << "the request layer is not running";

    ASSERT_TRUE(startLayer());
    // The envelope reports success but its data is no property list. The code posted is then the
    // envelope's, which is 0, so a listener cannot read 0 as "something was updated".
    server.setAnswer(kCheckAction, support::GameServer::success("no property list"));
    config::checkForUpdates(config::kAllConfigs, nullptr);
    ASSERT_TRUE(pumpUntilChecked(2));
    EXPECT_EQ(gChecked[1], 0) << "an answer without a dictionary reports its own error code";

    server.setBehaviour(kCheckAction, support::Behaviour::garbage);
    config::checkForUpdates(config::kAllConfigs, nullptr);
    ASSERT_TRUE(pumpUntilChecked(3));
    EXPECT_EQ(gChecked[2], GSProtocol::kErrorInvalidResponse);
    // After three checks that brought no document there is nothing to take, so "sounds" stays at
    // 2.
    config::processDownloaded(config::kAllConfigs);
    EXPECT_EQ(volumeOf(ctSounds), 2);
}

TEST_F(ConfigUpdateTest, UpdateThatDoesNotParseKeepsTheVersionTheClientHolds) {
    ASSERT_TRUE(startLayer());
    const std::string installed = config::getMD5(ctSounds);
    ASSERT_EQ(installed, md5Of(volumeDoc(2)));
    // The outer answer is a valid dictionary, and only the document inside it fails to parse. The
    // failure therefore concerns one configuration and not the whole check.
    server.setAnswer(kCheckAction, support::GameServer::success(updateAnswer("sounds", "<plist>broken")));
    logCapture.start();
    config::checkForUpdates(config::kAllConfigs, nullptr);
    bool checked = pumpUntilChecked(1);
    std::string log = logCapture.take();
    ASSERT_TRUE(checked);
    EXPECT_NE(log.find("Fail to parse downloaded config 'sounds'"), std::string::npos);
    // A good download changes the MD5 on arrival, but a broken one must not. If it did, the server
    // would be told that the client already holds a version it could never load.
    EXPECT_EQ(config::getMD5(ctSounds), installed) << "the next check must report the version in use";
    config::processDownloaded(config::kAllConfigs);
    EXPECT_EQ(volumeOf(ctSounds), 2);
    EXPECT_EQ(config::getMD5(ctSounds), installed);

    config::checkForUpdates(config::kAllConfigs, nullptr);
    ASSERT_TRUE(pumpUntilChecked(2));
    std::vector<support::RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second request shows the rule from the server's side: it still names the installed
    // version.
    EXPECT_EQ(requests[1].arg("sounds"), installed);
}

}  // namespace
