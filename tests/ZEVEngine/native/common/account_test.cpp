// The account module against the test game server: the account file, the define service, the start
// request with its failure dialogs, and the sign-in services with scripted platform logins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/ZEVEngine/native/core/file_fixture.h"
#include "ZEVEngine/native/common/account_file.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/common/game_center.h"
#include "ZEVEngine/native/common/localization.h"
#include "tests/ZEVEngine/native/common/server_rig.h"
#include "tests/ZEVEngine/native/network/flood_server.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

std::string plistXml(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}
// Names and values go in unescaped, so callers pass text without XML's special characters.
std::string key(const std::string& name, const std::string& value) {
    return "<key>" + name + "</key><string>" + value + "</string>";
}

// Scripted platform: alerts, publisher parameters, logins.
struct Platform {
    struct Alert {
        std::string title;
        std::string message;
        // Kept so that a test decides when the dialog closes; it may be null.
        platform::AlertCallback onClosed;
    };
    std::vector<Alert> alerts;
    std::vector<std::string> openedUrls;
    // A negative number stands for no publisher, and the hook then reports failure.
    int32_t publisher = -1;
    std::map<std::string, std::string> params;
    std::string uuid;
    std::string facebookAnswer;
};
// Global because the platform hooks are plain functions without a context argument; SetUp puts it
// back to its defaults for each test.
Platform gPlatform;

// Only records the dialog and returns, so it counts as open until closeAlert runs its callback.
void onAlert(const char* title, const char* message, platform::AlertCallback onClosed) {
    gPlatform.alerts.push_back({title, message, onClosed});
}
void onOpenURL(const char* url) { gPlatform.openedUrls.push_back(url); }
bool onGetPublisher(int32_t* publisher) {
    if (gPlatform.publisher < 0) return false;
    *publisher = gPlatform.publisher;
    return true;
}
// A parameter that was not scripted gives false, which differs from one scripted as empty.
// snprintf cuts the value to the buffer and terminates it.
bool onParam(const char* name, char* buffer, uint32_t size) {
    auto found = gPlatform.params.find(name);
    if (found == gPlatform.params.end()) return false;
    std::snprintf(buffer, size, "%s", found->second.c_str());
    return true;
}
void onCreateUUID(platform::UUIDText& uuid) { uuid = gPlatform.uuid.c_str(); }
// Answers within the call, so the login result arrives before the hook returns. The length is
// passed along with the text.
bool onFacebookLogin(platform::SocialResultCallback onResult) {
    onResult(true, gPlatform.facebookAnswer.data(), static_cast<uint32_t>(gPlatform.facebookAnswer.size()));
    return true;
}
bool yes() { return true; }
bool onPlayerId(platform::DeviceText& id) {
    id = "G:77";
    return true;
}
bool onPlayerName(platform::DeviceText& name) {
    name = "Ann";
    return true;
}

// Each test scripts the server and the platform first and then calls start itself, so it can also
// store an account id beforehand. Time passes in pumpUntil, which runs until the awaited state
// shows.
class AccountTest : public ServerRig {
protected:
    void SetUp() override {
        ServerRig::SetUp();
        gPlatform = Platform();
        platform::setShowAlertCallback(&onAlert);
        platform::setOpenURLCallback(&onOpenURL);
        platform::setGetPublisherCallback(&onGetPublisher);
        platform::setGetPublisherParamCallback(&onParam);
        platform::setGetPublisherParamRawCallback(&onParam);
        platform::setCreateUUIDCallback(&onCreateUUID);
        // Config and content are up before any account starts, as the start request carries
        // arguments for both.
        config::init();
        ASSERT_TRUE(content::init());
        gameServer.setDefineAnswer(plistXml(key("url_static_content", "proto_gs_api/static_content/check_updates")));
        // Default answers that let a start succeed; a test replaces them where it needs another
        // outcome.
        gameServer.setAnswer(account_new::kStartAction, startAnswer(""));
    }
    void TearDown() override {
        // A test may end before it starts the account, and then there is nothing to shut down. The
        // account goes first, before the content and config modules that were set up ahead of it.
        if (mStarted) account_new::shutdown();
        content::shutdown();
        config::shutdown();
        ServerRig::TearDown();
    }

    // The two empty dictionaries are the update parts of a normal start. The extra XML lands in
    // the same top dictionary, so it has to consist of whole key and value pairs.
    static gs_protocol::Response startAnswer(const std::string& extra) {
        return support::GameServer::success(plistXml("<key>update_configs</key><dict/><key>update_static_content</key><dict/>" + extra));
    }
    void start() {
        mStarted = true;
        account_new::init();
    }
    // Stands for closing and reopening the game: the account file stays, so the new start reads
    // what the last one saved. Events and requests are cleared between the two, so authenticated()
    // and requestsTo() speak for the new start alone.
    void restart() {
        account_new::shutdown();
        events.clear();
        gameServer.clearRequests();
        start();
    }
    // Stays true once the event was seen, until the events are cleared. A test that waits for a
    // second authentication has to clear them first.
    bool authenticated() const { return !seenOf(EVENT_ACCOUNT_AUTHENTICATED).empty(); }
    // Compares the whole path with its leading slash, while setAnswer takes the action without
    // one; hence the "/" that callers put in front.
    std::vector<support::RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<support::RecordedRequest> found;
        for (const auto& request : gameServer.requests()) {
            if (request.path == path) found.push_back(request);
        }
        return found;
    }
    // Closes the oldest alert as the player would.
    static void closeAlert() {
        ASSERT_FALSE(gPlatform.alerts.empty());
        // The alert is copied and removed before its callback runs, because the callback may start
        // a retry that adds a new alert to the same list.
        Platform::Alert alert = gPlatform.alerts.front();
        gPlatform.alerts.erase(gPlatform.alerts.begin());
        if (alert.onClosed) alert.onClosed();
    }
    std::string accountFile() const { return file_test::slurp(root / "docs" / "z"); }

    bool mStarted = false;
};

// Follows one account over two starts. The first has no file and takes its id from the platform;
// the second finds that id in the file and has to send it.
TEST_F(AccountTest, FirstStartMakesItsOwnIdAndTheSecondStartSendsTheStartRequest) {
    gPlatform.uuid = "UUID-SECRET-1";
    // The capture runs over both starts, so the last check covers the id when it is made as well
    // as when it is read back.
    logCapture.start();
    start();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    EXPECT_TRUE(account_new::isFirstStart());
    EXPECT_STREQ(account_new::getId(), "UUID-SECRET-1");
    const auto define = requestsTo("/api/get/no_adv_id");
    ASSERT_EQ(define.size(), 1u);
    EXPECT_EQ(define[0].param("version"), "2.5.0");
    EXPECT_EQ(define[0].param("env"), "ios");
    // With a self-made id the first start authenticates without asking the game server.
    EXPECT_TRUE(requestsTo("/" + std::string(account_new::kStartAction)).empty());
    EXPECT_TRUE(fs::exists(root / "docs" / "z"));
    // Checks presence only; the order is checked after the second start.
    EXPECT_THAT(order(), ::testing::IsSupersetOf({EVENT_DEFINE_SERVICE_PARAMS, EVENT_ACCOUNT_AUTHENTICATED}));

    restart();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    EXPECT_FALSE(account_new::isFirstStart());
    // The stored id now takes the place of "no_adv_id" in the define service's path.
    EXPECT_EQ(requestsTo("/api/get/UUID-SECRET-1").size(), 1u);
    const auto starts = requestsTo("/" + std::string(account_new::kStartAction));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].signatureValid);
    // An id is already known, so the request does not ask for a new one.
    EXPECT_FALSE(starts[0].arg("generate_account_id"));
    EXPECT_TRUE(starts[0].arg("configs"));
    EXPECT_TRUE(starts[0].arg("static_content_packs"));
    // Other events may come in between, so only the four that matter are kept before the exact
    // order is compared.
    std::vector<int> tail;
    for (int number : order()) {
        if (number == EVENT_CONFIGS_UPDATE_INFO || number == EVENT_STATIC_CONTENT_UPDATE_INFO ||
            number == EVENT_ACCOUNT_AUTHENTICATED || number == EVENT_DEFINE_SERVICE_PARAMS) {
            tail.push_back(number);
        }
    }
    EXPECT_THAT(tail, ElementsAre(EVENT_DEFINE_SERVICE_PARAMS, EVENT_CONFIGS_UPDATE_INFO,
                                  EVENT_STATIC_CONTENT_UPDATE_INFO, EVENT_ACCOUNT_AUTHENTICATED));
    EXPECT_THAT(logCapture.take(), Not(HasSubstr("UUID-SECRET-1")));
}

TEST_F(AccountTest, DefineServiceAssignsTheIdAndAnAdvertisingIdIsSent) {
    // Takes the parameters the rig has set and changes one field, so the rest stays as it was.
    EngineInitParams params = *app::getInitParams();
    std::snprintf(params.advertisingId, sizeof(params.advertisingId), "%s", "ADV 9");
    app::testing::setInitParams(params);
    gameServer.setDefineAnswer(plistXml(key("account_id", "FROM-DEFINE")));
    start();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    EXPECT_STREQ(account_new::getId(), "FROM-DEFINE");
    // The blank in the advertising id shows that the value comes through the address whole, both
    // in the path and as a parameter.
    const auto define = requestsTo("/api/get/ADV 9");
    ASSERT_EQ(define.size(), 1u);
    EXPECT_EQ(define[0].param("device_uid"), "ADV 9");
    // An id assigned by the define service needs no start request on this first start either.
    EXPECT_TRUE(requestsTo("/" + std::string(account_new::kStartAction)).empty());
}

// A define service that announces a huge answer and streams without end is cut at its limit: the account
// goes on without its parameters and reaches the game server.
TEST_F(AccountTest, DefineServiceAnswerPastItsLimitIsRefusedAndStartGoesOn) {
    FloodServer flood;
    settings::set(settings::siDefineServiceHost, flood.hostAndPort().c_str());
    // The flood speaks plain HTTP: the layer restarts with a plain secure base, so the define service asks it so.
    GSProtocol::shutdown();
    settings::set(settings::siGameServerSecureUrl, gameServer.url(false).c_str());
    ASSERT_TRUE(GSProtocol::init());
    gPlatform.uuid = "UUID-FLOOD";
    logCapture.start();
    start();
    // The result is kept and the capture ended before it is asserted, so a failing wait does not
    // leave the test with the log still captured.
    const bool done = pumpUntil([this] { return authenticated(); });
    const std::string log = logCapture.take();
    ASSERT_TRUE(done);
    // 4194304 bytes are 4 * 1024 * 1024, so 4 MiB.
    EXPECT_THAT(log, HasSubstr("is longer than its limit of 4194304 bytes, the transfer is refused!"));
    // 64 << 20 is 67108864 bytes, sixteen times the limit. The wide margin leaves room for data
    // already on its way when the transfer is cut.
    EXPECT_LT(flood.bytesSent(), uint64_t(64) << 20);
    EXPECT_STREQ(account_new::getId(), "UUID-FLOOD");
    // The parameters event comes even though the answer was refused, so listeners are not left
    // waiting for it.
    EXPECT_THAT(order(), ::testing::IsSupersetOf({EVENT_DEFINE_SERVICE_PARAMS, EVENT_ACCOUNT_AUTHENTICATED}));
}

TEST_F(AccountTest, StartRequestFailuresShowTheirDialogsAndRetryWhenClosed) {
    // An id stored beforehand makes this a later start, which sends the start request whose
    // failures are tested here.
    account_new::_setAuthenticatedID("ACC-1", true);
    const std::string action = account_new::kStartAction;

    // Code 505 with a link asks for an update: closing the dialog opens the link and sends nothing
    // more.
    gameServer.setAnswer(action, support::GameServer::failure(505, "update", "https://store.example/app"));
    start();
    ASSERT_TRUE(pumpUntil([] { return !gPlatform.alerts.empty(); }));
    EXPECT_EQ(gPlatform.alerts[0].title, "New version is available");
    EXPECT_EQ(gPlatform.alerts[0].message, "Please update the game to continue playing!");
    closeAlert();
    EXPECT_THAT(gPlatform.openedUrls, ElementsAre("https://store.example/app"));
    // The condition never holds, so this pumps for the full 200 ms and gives an unwanted retry the
    // time to show up.
    pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(requestsTo("/" + action).size(), 1u);

    // The same code without a link has nowhere to send the player, so it is shown as a plain
    // server error, and closing it retries.
    gameServer.setAnswer(action, support::GameServer::failure(505, "update", ""));
    restart();
    ASSERT_TRUE(pumpUntil([] { return !gPlatform.alerts.empty(); }));
    EXPECT_EQ(gPlatform.alerts[0].title, "Network error");
    EXPECT_EQ(gPlatform.alerts[0].message, "Couldn't connect to server. Please try again later.");

    // Connections are refused before the dialog closes, so the retry it sets off fails to connect
    // and brings the other message.
    gameServer.refuseConnections();
    closeAlert();
    ASSERT_TRUE(pumpUntil([] { return !gPlatform.alerts.empty(); }));
    EXPECT_EQ(gPlatform.alerts[0].message, "Couldn't connect to server. Please check your internet connection.");

    ASSERT_TRUE(gameServer.acceptConnections());
    // The good answer is in place before the dialog closes, since closing is what sends the next
    // request.
    gameServer.setAnswer(action, startAnswer(""));
    closeAlert();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    EXPECT_TRUE(gPlatform.alerts.empty());
}

// A start-up that finds no server loses the define service's answer as well as the start: the retry after the
// alert asks the define service again before it authenticates, and its parameters come as after a normal start.
TEST_F(AccountTest, TheRetryAfterAStartUpLossAsksTheDefineServiceAgain) {
    account_new::_setAuthenticatedID("ACC-LOSS", true);
    const std::string defineUrl = "/api/get/ACC-LOSS";
    gameServer.refuseConnections();
    start();
    ASSERT_TRUE(pumpUntil([] { return !gPlatform.alerts.empty(); }));
    EXPECT_EQ(gPlatform.alerts[0].title, "Network error");
    // There are no control parameters as long as the define service has not answered.
    EXPECT_EQ(account_new::getControlParams(), nullptr);

    ASSERT_TRUE(gameServer.acceptConnections());
    // Only events from the retry on count in the order check below.
    events.clear();
    closeAlert();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    // The lost request never reached the server, so exactly one is recorded.
    EXPECT_EQ(requestsTo(defineUrl).size(), 1u) << "the define service was not asked again";
    EXPECT_NE(account_new::getControlParams(), nullptr);
    const std::vector<int> seen = order();
    const auto params = std::find(seen.begin(), seen.end(), EVENT_DEFINE_SERVICE_PARAMS);
    const auto authenticatedAt = std::find(seen.begin(), seen.end(), EVENT_ACCOUNT_AUTHENTICATED);
    // If the parameters event were missing, find would give the end of the list, which is not less
    // than the other position, so this fails then too.
    EXPECT_LT(params, authenticatedAt) << "the parameters come before the authentication, as at a normal start";

    // With its parameters in, a later retry asks the start request alone.
    gameServer.setAnswer(account_new::kStartAction, support::GameServer::failure(500, "busy", ""));
    account_new::authenticate();
    ASSERT_TRUE(pumpUntil([] { return !gPlatform.alerts.empty(); }));
    gameServer.setAnswer(account_new::kStartAction, startAnswer(""));
    // Cleared after the failure, so whatever is recorded from here on belongs to the retry.
    gameServer.clearRequests();
    closeAlert();
    // Waits for the request instead of authenticated(), which is still true from the earlier
    // authentication.
    ASSERT_TRUE(pumpUntil([this] { return !requestsTo("/" + std::string(account_new::kStartAction)).empty(); }));
    EXPECT_TRUE(requestsTo(defineUrl).empty());
}

TEST_F(AccountTest, StartWithoutIdAsksTheServerForOne) {
    // Stores an account file with an empty id, which is not the same as having no file.
    account_new::_setAuthenticatedID("", true);
    gameServer.setAnswer(account_new::kStartAction,
                         startAnswer("<key>generate_account</key><dict>" + key("id", "GEN-5") +
                                     "<key>existEarlier</key><true/></dict>"));
    // An empty id in the file is no first start: the server is asked to make one.
    start();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    const auto starts = requestsTo("/" + std::string(account_new::kStartAction));
    ASSERT_EQ(starts.size(), 1u);
    // The answer's generate_account part, set above, then supplies both the new id and the mark
    // that the account existed earlier.
    EXPECT_EQ(starts[0].arg("generate_account_id"), "1");
    EXPECT_STREQ(account_new::getId(), "GEN-5");
    EXPECT_TRUE(account_new::isExistEarlier());
}

TEST_F(AccountTest, AccountFileRoundTripAndDamage) {
    account_new::_setAuthenticatedID("ACC-FILE", true);
    start();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    // Publisher 5 with a viewer_id is what the VK sign-in needs; the connected state it leads to
    // is part of what the file has to bring back.
    gPlatform.publisher = 5;
    gPlatform.params["viewer_id"] = "vk-1";
    gameServer.setAnswer("proto_gs_api/credentials/vk/connect", support::GameServer::success(plistXml(key("result", "success_connect"))));
    ASSERT_TRUE(account_new::signInService(account_new::sVK));
    ASSERT_TRUE(pumpUntil([] { return account_new::getServiceState(account_new::sVK) == account_new::ssConnected; }));
    // Raw bytes of a good file, from which two of the damaged ones below are made.
    const std::string stored = accountFile();

    ASSERT_TRUE(account_new::_load());
    EXPECT_STREQ(account_new::getId(), "ACC-FILE");
    // Going through the whole range of services shows that loading sets just the one that was
    // saved.
    for (int32_t i = 0; i < account_new::numServices; ++i) {
        EXPECT_EQ(account_new::getServiceState(i), i == account_new::sVK ? account_new::ssConnected : account_new::ssDisconnected);
    }

    // The bytes to put in place of the account file, and the text the log has to show for them.
    struct Damage {
        std::string bytes;
        const char* line;
    };
    std::string flipped = stored;
    // Flips a single bit near the end, so the length stays right and only the control sum can tell
    // the change.
    flipped[flipped.size() - 3] ^= 0x10;
    // Builds a file that is encoded correctly but holds an array at its root, so decoding succeeds
    // and the content is what gets refused.
    plist::Element* array = plist::createElement(plist::tArray, nullptr, nullptr);
    uint32_t length = 0;
    uint8_t* payload = plist::saveToMemory(array, true, &length);
    plist::releaseElement(array);
    uint32_t encodedLength = 0;
    uint8_t* encoded = account_file::encode(payload, length, &encodedLength);
    const std::string arrayFile(reinterpret_cast<char*>(encoded), encodedLength);
    // Both buffers were handed over by the calls that made them, so they are freed here once the
    // string holds a copy.
    zev_free(payload);
    zev_free(encoded);
    for (const Damage& damage : {Damage{stored.substr(0, 48), "it's corrupted!"}, Damage{flipped, "invalid control summ!"},
                                 Damage{arrayFile, "invalid data!"}}) {
        file_test::spit(root / "docs" / "z", damage.bytes);
        logCapture.start();
        EXPECT_FALSE(account_new::_load());
        EXPECT_THAT(logCapture.take(), HasSubstr(damage.line));
    }
}

// Runs the portals one after another, each with its publisher number and page parameters, and
// compares what reaches the server.
TEST_F(AccountTest, PortalConnectRequestsCarryTheirArguments) {
    account_new::_setAuthenticatedID("ACC-2", true);
    start();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    // The params are what the portal's page supplies and the args what the request must carry.
    // Names can differ between the two: Kongregate's user_name is sent as display_name, and VK's
    // viewer_id as player_id.
    struct Case {
        int32_t service;
        int32_t publisher;
        std::map<std::string, std::string> params;
        std::string path;
        std::map<std::string, std::string> args;
    };
    const std::vector<Case> cases = {
        {account_new::sKongregate, 1, {{"user_id", "k1"}, {"auth_token", "SECRET-TOKEN"}, {"user_name", "Kay"}, {"is_guest", "false"}},
         "kongregate", {{"user_id", "k1"}, {"auth_token", "SECRET-TOKEN"}, {"display_name", "Kay"}}},
        {account_new::sArmorGames, 3, {{"user_id", "a1"}}, "armorgames", {{"user_id", "a1"}}},
        {account_new::sVK, 5, {{"viewer_id", "v1"}}, "vk", {{"player_id", "v1"}}},
        {account_new::sRambler, 6, {{"user_id", "r1"}, {"game_id", "g"}, {"slug", "s"}, {"timestamp", "9"}, {"sig", "SECRET-SIG"}},
         "rambler", {{"player_id", "r1"}, {"game_id", "g"}, {"slug", "s"}, {"timestamp", "9"}, {"sig", "SECRET-SIG"}}},
        {account_new::sFotostrana, 7, {{"viewerId", "f1"}}, "fotostrana", {{"player_id", "f1"}}},
        {account_new::sRBKgames, 8, {{"user_id", "b1"}}, "rbkgames", {{"player_id", "b1"}}},
        {account_new::sForgamer, 9, {{"user_id", "o1"}}, "forgamer", {{"player_id", "o1"}}},
        {account_new::sMailru, 10, {{"uid", "m1"}}, "mailru", {{"player_id", "m1"}}},
        {account_new::sChrome, 11, {{"player_id", "c1"}}, "webstore", {{"player_id", "c1"}}},
        {account_new::sOk, 15, {{"logged_user_id", "ok1"}}, "ok", {{"player_id", "ok1"}}},
        {account_new::sFacebook, 2, {{"uid", "fb1"}, {"token", "SECRET-TOKEN"}, {"email", "e@x"}}, "facebook",
         {{"fid", "fb1"}, {"token", "SECRET-TOKEN"}, {"email", "e@x"}}},
    };
    logCapture.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared in each round, so the first request on the path is the one this case sent.
        gameServer.clearRequests();
        gPlatform.publisher = c.publisher;
        gPlatform.params = c.params;
        const std::string path = "/proto_gs_api/credentials/" + c.path + "/connect";
        // No ASSERT while the log is captured.
        EXPECT_TRUE(account_new::signInService(c.service));
        // The state changes within the call, before any answer can have been handled.
        EXPECT_EQ(account_new::getServiceState(c.service), account_new::ssConnecting);
        if (!pumpUntil([&] { return !requestsTo(path).empty(); })) {
            // Goes on with the next portal, since there is no request to look into and the capture
            // still has to be ended below.
            ADD_FAILURE() << "no request";
            continue;
        }
        const auto request = requestsTo(path)[0];
        for (const auto& [name, value] : c.args) EXPECT_EQ(request.arg(name), value) << name;
        EXPECT_EQ(request.arg("rewrite"), "False");
    }
    // Without the publisher: Kongregate keeps its state, VK disconnects.
    gPlatform.publisher = -1;
    // Lets the Kongregate request from the loop finish first, so the state is settled before the
    // next sign-in is tried.
    EXPECT_TRUE(pumpUntil([] { return account_new::getServiceState(account_new::sKongregate) == account_new::ssDisconnected; }));
    EXPECT_FALSE(account_new::signInService(account_new::sKongregate));
    EXPECT_FALSE(account_new::signInService(account_new::sVK));
    EXPECT_EQ(account_new::getServiceState(account_new::sVK), account_new::ssDisconnected);
    const std::string log = logCapture.take();
    // Chrome fails alike with its line: one error entry without a text of its own.
    EXPECT_THAT(support::logOf([] { EXPECT_FALSE(account_new::signInService(account_new::sChrome)); }),
                MatchesRegex("\\[!!!ERROR!!!\\]## account_services\\.cpp > connectPortal\\(\\) \\[[0-9]+\\]:  \n"));
    EXPECT_EQ(account_new::getServiceState(account_new::sChrome), account_new::ssDisconnected);
    EXPECT_THAT(log, HasSubstr("because web publisher is not kongregate!"));
    EXPECT_THAT(log, HasSubstr("Fail to connect VK service, because player ID is empty!"));
    // The secret values in the cases all contain this word, so one search covers the tokens and
    // the signature.
    EXPECT_THAT(log, Not(HasSubstr("SECRET")));
    EXPECT_THAT(log, Not(HasSubstr("ACC-2")));
}

// Gives one service each possible connect result in turn and checks state and account id, both in
// memory and after loading the file again.
TEST_F(AccountTest, ConnectAnswersLeadToTheirStatesAndSavedServices) {
    account_new::_setAuthenticatedID("ACC-3", true);
    start();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    // Publisher 10 with a uid lets the Mailru connect find its player.
    gPlatform.publisher = 10;
    gPlatform.params["uid"] = "m1";
    const std::vector<std::string> answers = {
        key("result", "success_connect"), key("result", "success_rewrite"), key("result", "already_connect"),
        key("result", "new_empty_reference"), key("result", "reference_already_exists") + key("exists_account_id", "OTHER-9"),
        key("result", "reference_already_exists"), key("result", "something_else")};
    // Entry i belongs to answer i. The three plain successes keep the id, new_empty_reference
    // connects with an empty id, and an existing reference switches to the account it names, here
    // OTHER-9. If it names none, or the result is unknown, the service ends disconnected and the
    // id stays.
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {account_new::ssConnected, "ACC-3"},    {account_new::ssConnected, "ACC-3"},   {account_new::ssConnected, "ACC-3"},
        {account_new::ssConnected, ""},         {account_new::ssConnected, "OTHER-9"}, {account_new::ssDisconnected, "ACC-3"},
        {account_new::ssDisconnected, "ACC-3"}};
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(answers[i]);
        // The fourth and fifth answers change the id, so each round begins by setting it back.
        account_new::_setAuthenticatedID("ACC-3", true);
        gameServer.setAnswer("proto_gs_api/credentials/mailru/connect", support::GameServer::success(plistXml(answers[i])));
        ASSERT_TRUE(account_new::connectService(account_new::sMailru));
        // Any state other than connecting ends the wait, so a wrong outcome shows in the
        // comparison below and not as a timeout.
        ASSERT_TRUE(pumpUntil([] { return account_new::getServiceState(account_new::sMailru) != account_new::ssConnecting; }));
        EXPECT_EQ(account_new::getServiceState(account_new::sMailru), expected[i].first);
        EXPECT_EQ(account_new::getId(), expected[i].second);
        // What was saved is what a new start reads back.
        ASSERT_TRUE(account_new::_load());
        EXPECT_EQ(account_new::getServiceState(account_new::sMailru), expected[i].first);
        EXPECT_EQ(account_new::getId(), expected[i].second);
    }
}

// Unlike the portals, these two services first ask the server for their status, and a separate
// connectService call then connects them.
TEST_F(AccountTest, GameCenterAndSocialSignInUseTheirStatusRequests) {
    account_new::_setAuthenticatedID("ACC-4", true);
    start();
    ASSERT_TRUE(pumpUntil([this] { return authenticated(); }));
    platform::setGameCenterIsSupportedCallback(&yes);
    platform::setGameCenterIsLoggedInCallback(&yes);
    platform::setGameCenterGetPlayerIdCallback(&onPlayerId);
    platform::setGameCenterGetPlayerNameCallback(&onPlayerName);
    // The game center starts after its callbacks are set. The fixture does not know of it, so the
    // test shuts it down itself at the end.
    game_center::init();
    platform::setFacebookLoginCallback(&onFacebookLogin);
    gPlatform.facebookAnswer = plistXml(key("id", "FB-1") + key("token", "FB-SECRET") + key("email", "a@b"));
    gameServer.setAnswer("proto_gs_api/credentials/apple_gc/check", support::GameServer::success(plistXml(key("status", "free"))));
    gameServer.setAnswer("proto_gs_api/credentials/facebook/check", support::GameServer::success(plistXml(key("status", "bound"))));
    // Only the game center's connect is scripted to fail; for Facebook the test looks at the
    // request and not at its outcome.
    gameServer.setAnswer("proto_gs_api/credentials/apple_gc/connect", support::GameServer::failure(500, "oops", "no"));

    ASSERT_TRUE(account_new::signInService(account_new::sGameCenter));
    ASSERT_TRUE(account_new::signInService(account_new::sFacebook));
    // Both checks run at the same time and may finish in either order, so the wait is for both
    // states together.
    ASSERT_TRUE(pumpUntil([] {
        return account_new::getServiceState(account_new::sGameCenter) == account_new::ssStatusReceived &&
               account_new::getServiceState(account_new::sFacebook) == account_new::ssStatusReceived;
    }));
    EXPECT_EQ(requestsTo("/proto_gs_api/credentials/apple_gc/check").at(0).arg("player_id"), "G:77");
    EXPECT_EQ(requestsTo("/proto_gs_api/credentials/facebook/check").at(0).arg("player_id"), "FB-1");
    // The server's answer to the check is kept with the service and can be read until it is
    // needed, for instance to see that the player is already bound.
    EXPECT_STREQ(plist::Elem(account_new::getServiceStatusInfo(account_new::sFacebook)).getElem("status").getString(""), "bound");

    ASSERT_TRUE(account_new::connectService(account_new::sFacebook));
    ASSERT_TRUE(account_new::connectService(account_new::sGameCenter));
    ASSERT_TRUE(pumpUntil([this] { return !requestsTo("/proto_gs_api/credentials/facebook/connect").empty(); }));
    const auto connect = requestsTo("/proto_gs_api/credentials/facebook/connect")[0];
    // These values come from the login answer given at sign-in; connecting does not ask the
    // platform for them again.
    EXPECT_EQ(connect.arg("fid"), "FB-1");
    EXPECT_EQ(connect.arg("token"), "FB-SECRET");
    EXPECT_EQ(connect.arg("email"), "a@b");
    // A refused connect leaves the service disconnected instead of going back to the received
    // status.
    ASSERT_TRUE(pumpUntil([] { return account_new::getServiceState(account_new::sGameCenter) == account_new::ssDisconnected; }));
    const auto gc = requestsTo("/proto_gs_api/credentials/apple_gc/connect").at(0);
    EXPECT_EQ(gc.arg("player_id"), "G:77");
    const std::wstring name = L"Ann";
    // The display name travels as the raw bytes of its wide characters, not as UTF-8. Where
    // wchar_t has four bytes, "Ann" makes 3 * 4 = 12 bytes, zeros included, so the expected string
    // is built with an explicit length.
    EXPECT_EQ(gc.arg("display_name"), std::string(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(wchar_t)));

    // A service number out of range gives the count of states, which is no valid state, and as the
    // next line shows it raises no assertion.
    EXPECT_EQ(account_new::getServiceState(99), account_new::numServiceStates);
    EXPECT_EQ(asserts.take(), Texts{});
    game_center::shutdown();
}

}  // namespace
