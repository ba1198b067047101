// The session through the real request layer and the test game server: the own-base request and its answer,
// refusals, the repeated search and broken answers.

#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/session/base_answer_rules.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/log_capture.h"
#include "tests/support/profile_builder/hostile_answers.h"

namespace session_test {
namespace {

using gameAPI::StarBase;

// What the alert of a request error shows, as the error event carried it.
struct PostedError {
    // The fields are owned copies, so a test can read them after the event without relying on the
    // response still existing. They keep the last error until another one overwrites them.
    int32_t code = 0;
    std::string name;
    std::string message;
};

// The fixture adds a running session, a record of the three base events and a copy of the last
// request error. A typical test sets the server's answer, makes a request through the profile,
// pumps until the awaited event and then checks the base, the channel and the requests sent.
class SessionTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        events.listen({EVENT_GS_REQUEST_ERROR, EVENT_STAR_BASE_READY, EVENT_STAR_BASE_RELEASED});
        // The pointer is set before the handler is subscribed, because copyError writes through it
        // on the first error.
        sPosted = &mError;
        event::subscribeHandler(EVENT_GS_REQUEST_ERROR, &copyError);
    }
    void TearDown() override {
        // The handler goes first, since the rig's tear-down still pumps open transfers and stops
        // the session. An error posted then no longer reaches this fixture.
        event::unsubscribeHandler(EVENT_GS_REQUEST_ERROR, &copyError);
        SessionRig::TearDown();
    }
    // The handler is a static function without access to the fixture object, so it finds the
    // fixture's error through sPosted. A null name or message becomes an empty text, because a
    // std::string must not be built from a null pointer.
    static void copyError(unsigned char, void* data) {
        const auto* response = static_cast<const GSProtocol::Response*>(data);
        *sPosted = {response->errorCode, response->errorName ? response->errorName : "",
                    response->errorMessage ? response->errorMessage : ""};
    }

    static inline PostedError* sPosted = nullptr;
    PostedError mError;
};

TEST_F(SessionTest, TheOwnBaseRequestCarriesTheGameDocumentsAndItsAnswerBuildsTheBase) {
    builder::ProfileData answer = builder::sampleOwnBase();
    // The value comes back below as the channel's send interval of 2500 ms.
    answer.set_value_17(2500);
    const std::string attackDocument =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>battle_time</key><string>3m</string></dict></plist>";
    auto* attack = answer.add_configs();
    attack->set_name(config::getName(ctAttack)->name);
    attack->set_data(attackDocument);
    attack->set_md5("0123456789abcdef0123456789abcdef");
    // The checksum is copied before the request, so the later comparison is against the state
    // before the answer arrived.
    const std::string purchasesMd5 = config::getMD5(ctPurchases);
    // This entry carries the same text as the attack document, so the document's kind, not its
    // content, decides that one is installed and the other ignored.
    auto* purchases = answer.add_configs();
    purchases->set_name(config::getName(ctPurchases)->name);
    purchases->set_data(attackDocument);
    purchases->set_md5("ffffffffffffffffffffffffffffffff");

    StarBase* base = enterOwnBase(answer);
    ASSERT_NE(base, nullptr);

    const auto enters = requestsTo(kOwnerEnter);
    ASSERT_EQ(enters.size(), 1u);
    const std::optional<std::string> configsArg = enters[0].arg("configs");
    ASSERT_TRUE(configsArg);
    KeyValues configs;
    ASSERT_TRUE(configs.ParseFromString(*configsArg)) << "a nested key/value list";
    // Documents 4 to 47 make 47 - 4 + 1 = 44 entries. Entry 0 is document 4 and entry 43 is
    // document 47, each with the document's name as key and its checksum as value.
    ASSERT_EQ(configs.items_size(), 44) << "documents 4 to 47";
    EXPECT_EQ(configs.items(0).key(), config::getName(4)->name);
    EXPECT_EQ(configs.items(43).key(), config::getName(47)->name);
    EXPECT_EQ(configs.items(0).value(), config::getMD5(4));

    EXPECT_STREQ(config::getMD5(ctAttack), "0123456789abcdef0123456789abcdef") << "installed from the answer";
    EXPECT_EQ(config::getMD5(ctPurchases), purchasesMd5) << "purchases never come from a profile answer";
    EXPECT_EQ(base->getMode(), gameAPI::modeOwn);
    EXPECT_EQ(gameAPI::protocol::getMode(), gameAPI::modeOwn);
    EXPECT_EQ(gameAPI::protocol::getSendIntervalMs(), 2500u) << "field 17";
    EXPECT_EQ(gameAPI::protocol::getNextActionIndex(), 77u) << "the star base's field 8";
    EXPECT_EQ(events.count(EVENT_STAR_BASE_READY), 1u);
    EXPECT_EQ(events.count(EVENT_GS_REQUEST_ERROR), 0u);
}

TEST_F(SessionTest, ASecondRequestWhileOneIsInFlightIsRefused) {
    answerOwnBase(builder::sampleOwnBase());
    // The hanging answer keeps the first request open, so the second call surely meets it in
    // flight. That call returns false and also raises an assert, which the test takes out of the
    // record.
    server.setBehaviour(kOwnerEnter, support::Behaviour::hang);
    EXPECT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    EXPECT_FALSE(gameAPI::profile::requestOwnStarBase(false));
    EXPECT_FALSE(asserts.take().empty());
    server.setBehaviour(kOwnerEnter, support::Behaviour::answer);
    // The held request now gets its answer and builds the base. The count of 1 below shows that
    // the refused call never reached the server.
    server.releaseHangs();
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    EXPECT_EQ(requestsTo(kOwnerEnter).size(), 1u);
}

TEST_F(SessionTest, AnAnswerThatDoesNotParsePostsTheRequestError) {
    server.setAnswer(kOwnerEnter, support::hostile_answers::notAStarBase());
    EXPECT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR));
    EXPECT_EQ(mError.name, "StarBaseAnswerRefused") << "the alert names what failed";
    EXPECT_EQ(mError.message, "the answer is no star base (it does not parse)");
    EXPECT_EQ(mError.code, GSProtocol::kErrorInvalidResponse);
    EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr);
    EXPECT_EQ(events.count(EVENT_STAR_BASE_READY), 0u);
    // The failure must also close the request. If the profile still counted it as running, the
    // next request would be refused as a second one in flight.
    EXPECT_FALSE(gameAPI::profile::isStarBaseRequesting());
}

TEST_F(SessionTest, ASearchWithASessionAnswered404IsRepeatedPlainWithoutAnError) {
    const char* preview = "proto_gs_api/star_base/attack/preview";
    const char* search = "proto_gs_api/star_base/attack/search";
    // A previewed opponent, the preview status and the session ID S-77 form the state from which
    // the first search below carries query_session.
    server.setAnswer(preview, GameServer::success(builder::serialise(builder::answerForMode(gameAPI::modeAttack))));
    ASSERT_TRUE(gameAPI::profile::requestStarBaseForAttack("player-0002", false, false));
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    gameAPI::profile::getStarBase()->getAttackInfo().setStatus(gameAPI::AttackInfo::sPreview);
    gameAPI::profile::setAttackSessionId("S-77");

    int searches = 0;
    // The counter gives 404 to the first search and a base to the second, so the test can finish
    // only if the search is repeated without a new call from here.
    server.setAnswerer(search, [&searches](const support::RecordedRequest&) {
        return ++searches == 1 ? GameServer::failure(404, "NotFound", "no opponent")
                               : GameServer::success(builder::serialise(builder::answerForMode(gameAPI::modeAttack)));
    });
    ASSERT_TRUE(gameAPI::profile::requestStarBaseForAttack("", false, false));
    // The preview has already posted one ready event, so the wait is for the second. Waiting for
    // one would return at once, before the search was answered.
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY, 2));
    const auto sent = requestsTo(search);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].arg("query_session"), std::optional<std::string>("S-77"));
    EXPECT_FALSE(sent[1].arg("query_session")) << "repeated as a plain search";
    EXPECT_EQ(events.count(EVENT_GS_REQUEST_ERROR), 0u);
}

// This is the counterpart of the repeated search: with no session ID to leave out, a 404 is final.
// One request goes out and the error is posted.
TEST_F(SessionTest, APlainSearchAnswered404PostsTheRequestError) {
    server.setAnswer("proto_gs_api/star_base/attack/search", GameServer::failure(404, "NotFound", "no opponent"));
    ASSERT_TRUE(gameAPI::profile::requestStarBaseForAttack("", false, false));
    ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR));
    EXPECT_EQ(requestsTo("proto_gs_api/star_base/attack/search").size(), 1u);
}

TEST_F(SessionTest, AWarPreviewThatIsNotSentLeavesNoWarAttack) {
    answerOwnBase(builder::sampleOwnBase());
    server.setBehaviour(kOwnerEnter, support::Behaviour::hang);
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    // The refused call must not leave its war target (3, 9) behind, because the attack start
    // further down would then go out as a war attack.
    EXPECT_FALSE(gameAPI::profile::requestStarBaseForWarAttack(3, 9)) << "a request is in flight";
    EXPECT_FALSE(asserts.take().empty());
    server.setBehaviour(kOwnerEnter, support::Behaviour::answer);
    server.releaseHangs();
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    auto& info = gameAPI::profile::getStarBase()->getAttackInfo();
    // The status is set by hand to bring the loaded base to the point where an attack start can be
    // requested.
    info.setStatus(gameAPI::AttackInfo::sGoingToBattle);
    ASSERT_TRUE(gameAPI::profile::requestAttackStart(5));
    // The attack start uses the same path as the own-base request. The first entry is the request
    // from the set-up, so the wait is for two and starts[1] is the one to examine.
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(kOwnerEnter).size() == 2; }));
    const auto starts = requestsTo(kOwnerEnter);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(starts[1].arg("player_id")) << "not a war attack: the player id goes";
    EXPECT_FALSE(starts[1].arg("star_base_id"));
}

TEST_F(SessionTest, AKeptBaseComesBackWithoutARequestAfterARestart) {
    StarBase* base = enterOwnBase(builder::sampleOwnBase());
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(base->start());
    gameAPI::protocol::Action("ui_action").go();
    // The base is marked for keeping before the session stops. The new session then reports no
    // base until one is requested, although the kept object still exists.
    gameAPI::profile::keepStarBaseForReuse();
    gameAPI::session::stop();
    gameAPI::session::start();
    EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr);
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    // Nothing is pumped between the request and this check, so the kept base is taken back inside
    // the call itself. It is the same object, not a rebuilt one.
    EXPECT_EQ(gameAPI::profile::getStarBase(), base) << "taken back at once";
    // One event came from the server's answer and one from taking the base back. The single enter
    // request checked below confirms that the second needed no server.
    EXPECT_EQ(events.count(EVENT_STAR_BASE_READY), 2u);
    // The sample base starts its channel at index 77 and the one ui_action used that number, so 78
    // is next. Starting again at 77 would give two actions the same index.
    EXPECT_EQ(gameAPI::protocol::getNextActionIndex(), 78u) << "the channel goes on from its index";
    EXPECT_EQ(requestsTo(kOwnerEnter).size(), 1u);
    EXPECT_TRUE(base->isStarted());
}

// A hostile answer is checked before anything of it is built: it is refused as a whole with one clear error,
// nothing of it is built or sent, and the next sound answer builds the base.
TEST_F(SessionTest, AHostileBaseAnswerIsRefusedWholeAndNothingOfItIsBuilt) {
    // Each case pairs an answer with the exact reason expected in both the error event and the
    // log. Several numbers lie where 32-bit arithmetic wraps: 4294967295 read as a signed value is
    // -1, which is below any table length, and 4000000000 exceeds the signed maximum of
    // 2147483647.
    struct Case {
        const char* what;
        gs_protocol::Response answer;
        const char* reason;
    } cases[] = {
        {"shared UID", support::hostile_answers::duplicateBuildUids(), "two builds share the UID 50"},
        {"beyond a limit", support::hostile_answers::buildsBeyondTheirLimit(),
         "2 builds of type 'headquarters', the limit at headquarters level 5 is 1"},
        {"beyond the queue", support::hostile_answers::objectsBeyondTheQueue(),
         "150087 objects, the scene has room for 1024"},
        {"a level beyond its table", support::hostile_answers::levelBeyondItsTable(),
         "build 499 of type 'gattling_tower' has level 4294967295, its table has 11 levels"},
        {"a build off the map", support::hostile_answers::buildOffTheMap(),
         "build 499 at (-2147483648, 2147483647) is off the map"},
        {"garbage off the map", support::hostile_answers::garbageOffTheMap(),
         "garbage 300 at (2147483647, 73) is off the map"},
        {"reinforcements beyond a count", support::hostile_answers::reinforcementsBeyondACount(),
         "4000000000 reinforcement units, more than a count holds"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.setAnswer(kOwnerEnter, c.answer);
        // Without this the error event of the previous case would end the wait at once, and mError
        // would still hold the previous reason.
        events.clear();
        logCapture.start();
        ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
        ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR));
        const std::string log = logCapture.take();
        EXPECT_EQ(mError.message, c.reason);
        EXPECT_EQ(mError.name, "StarBaseAnswerRefused");
        EXPECT_NE(log.find(std::string("refused: ") + c.reason), std::string::npos) << log;
        // The first and the last match are at the same place, so the text occurs once. The check
        // before it is needed, because two failed searches would also be equal.
        EXPECT_EQ(log.find("refused: "), log.rfind("refused: ")) << "one error";
        EXPECT_EQ(log.find("cannot establish"), std::string::npos);
        EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr);
        EXPECT_EQ(events.count(EVENT_STAR_BASE_READY), 0u);
        EXPECT_FALSE(gameAPI::profile::isStarBaseRequesting());
    }
    EXPECT_TRUE(requestsTo(kOwnerActions).empty()) << "nothing is sent for a base that was not built";
    // Refusing a bad answer is an ordinary outcome and raises no assert, unlike a second request
    // while one is in flight.
    EXPECT_TRUE(asserts.take().empty());
    // The helper also replaces the last hostile answer with the sample one. The counts of walls
    // and headquarters then show that the seven refusals left nothing in the way of a full build.
    StarBase* base = enterOwnBase(builder::sampleOwnBase());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getBuildingsCount(gameAPI::Building::btWall), 50);
    EXPECT_EQ(base->getBuildingsCount(gameAPI::Building::btHeadquarters), 1);
}

// A refused reload changes nothing: its documents are neither installed nor cached, and the player's base stays
// loaded and running as it was, with its channel. The next sound answer replaces it with one release.
TEST_F(SessionTest, ARefusedReloadKeepsTheBaseAndInstallsNothingOfTheAnswer) {
    StarBase* base = enterOwnBase(builder::sampleOwnBase());
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(base->start());
    const int32_t crystals = base->getCrystals();
    // A base reset to zero crystals would pass the later comparison if the sample had none, so the
    // amount must be above zero.
    ASSERT_GT(crystals, 0);
    const std::string unitsMd5 = config::getMD5(ctUnits);
    // The file may already be in the cache, so the test compares its presence before and after
    // instead of requiring that it is absent.
    const bool unitsCached = storage->fileExists(file::stCache, "units.plist");

    builder::ProfileData refused;
    // The hostile answer is parsed back so that a units document can be added to it. The builds
    // are what gets it refused, and the checks below show whether the document was installed
    // before that was known.
    ASSERT_TRUE(refused.ParseFromString(support::hostile_answers::buildsBeyondTheirLimit().data()));
    auto* units = refused.add_configs();
    units->set_name(config::getName(ctUnits)->name);
    units->set_data("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    units->set_md5("0123456789abcdef0123456789abcdef");
    server.setAnswer(kOwnerEnter, GameServer::success(builder::serialise(refused)));
    // Counting starts afresh here: no release may be seen after the refusal, and exactly one after
    // the sound reload.
    events.clear();
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    // The pause happens inside the request call, before any answer. A refusal therefore has to
    // start the base again, or the player would be left with a stopped one.
    EXPECT_FALSE(base->isStarted()) << "paused while the answer is awaited";
    ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR));
    EXPECT_EQ(mError.name, "StarBaseAnswerRefused");
    EXPECT_EQ(gameAPI::profile::getStarBase(), base);
    EXPECT_TRUE(base->isStarted());
    EXPECT_EQ(base->getCrystals(), crystals);
    EXPECT_EQ(gameAPI::protocol::getMode(), gameAPI::modeOwn) << "its channel runs on";
    EXPECT_EQ(events.count(EVENT_STAR_BASE_RELEASED), 0u);
    EXPECT_EQ(config::getMD5(ctUnits), unitsMd5);
    EXPECT_EQ(storage->fileExists(file::stCache, "units.plist"), unitsCached);

    answerOwnBase(builder::sampleOwnBase());
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    EXPECT_EQ(events.count(EVENT_STAR_BASE_RELEASED), 1u);
    EXPECT_TRUE(asserts.take().empty());
}

// A session running without the model's builder builds nothing: the answer is refused with the reason.
TEST_F(SessionTest, WithoutTheModelsBuilderAnAnswerIsRefusedAndNothingIsBuilt) {
    // The builder is removed after the fixture has started the session, so the request still goes
    // out and the refusal comes only when the answer is to be built.
    gameAPI::profile::base_builder::remove();
    answerOwnBase(builder::sampleOwnBase());
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR));
    EXPECT_EQ(mError.message, "no star base builder is installed");
    EXPECT_EQ(gameAPI::profile::getLoadedBase(), nullptr);
    EXPECT_EQ(events.count(EVENT_STAR_BASE_READY), 0u);
}

// A build that reaches a script which releases the base (or asks for another) leaves no base half-started: the
// answer is refused with the reason, and nothing is sent for it.
TEST_F(SessionTest, ABaseReleasedWhileItIsBuiltIsRefusedAndNothingIsStarted) {
    // The usual rule check stays in place and only the build step is replaced. It creates the base
    // and releases it before returning, so the returned pointer names a base that is no longer
    // loaded. The session has to notice the release and must not start that pointer.
    gameAPI::profile::base_builder::install(
        {.checkRules = &gameAPI::session::checkBaseAnswerRules,
         .build = [](game_logic::profile_data::ProfileData& answer) {
             gameAPI::profile::LoadedBase* base = gameAPI::profile::createStarBase(answer);
             gameAPI::profile::releaseStarBase();
             return base;
         }});
    answerOwnBase(builder::sampleOwnBase());
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR));
    EXPECT_EQ(mError.name, "StarBaseAnswerRefused");
    EXPECT_EQ(mError.message, "the star base was released while it was built");
    EXPECT_EQ(gameAPI::profile::getLoadedBase(), nullptr);
    EXPECT_EQ(events.count(EVENT_STAR_BASE_READY), 0u);
    EXPECT_FALSE(gameAPI::profile::isStarBaseRequesting());
}

// Releasing the old base for a new answer reaches the scripts, which may stop the session (an error alert does), and
// start another (its restart): the ended session's answer builds nothing, and a new session's own request goes on.
TEST_F(SessionTest, AnAnswerWhoseSessionEndedWhileTheOldBaseWentBuildsNothing) {
    // The release handler captures nothing, so it can reach the test's state only through static
    // variables. They outlive a round and are set again in each one.
    static bool restarts = false;
    static bool heard = false;
    for (const bool restartsAgain : {false, true}) {
        SCOPED_TRACE(restartsAgain ? "stopped and started again" : "stopped");
        // The first base is loaded so that the next answer has something to release. That release
        // is the moment at which the handler ends the session.
        ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
        restarts = restartsAgain;
        heard = false;
        const auto stopSession = [](unsigned char, void*) {
            // Only the first release acts. A later one must not stop the session that the handler
            // itself has started.
            if (heard) return;
            heard = true;
            gameAPI::session::stop();
            if (!restarts) return;
            gameAPI::session::start();
            // The new session's request is made while the old session's answer is still being
            // handled, so the two must be told apart: the old one is dropped and the new one goes
            // on.
            gameAPI::profile::requestOwnStarBase(false);
        };
        event::subscribeHandler(EVENT_STAR_BASE_RELEASED, stopSession);
        answerOwnBase(builder::sampleOwnBase());
        events.clear();
        ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
        // The dropped answer posts no error event, so the log is the evidence for it. The ready
        // event is awaited only in the restart round, since without a new session none would come.
        const std::string log = support::logOf([&] {
            pumpUntilSeen(EVENT_STAR_BASE_RELEASED);
            if (restartsAgain) pumpUntilSeen(EVENT_STAR_BASE_READY);
        });
        event::unsubscribeHandler(EVENT_STAR_BASE_RELEASED, stopSession);
        EXPECT_TRUE(heard);
        EXPECT_NE(log.find("dropped: the session ended while the base it replaces was released"), std::string::npos);
        EXPECT_EQ(events.count(EVENT_GS_REQUEST_ERROR), 0u) << "no alert for the ended session's answer";
        EXPECT_EQ(events.count(EVENT_STAR_BASE_READY), restartsAgain ? 1u : 0u) << "only a new session's answer builds";
        EXPECT_EQ(gameAPI::profile::getStarBase() != nullptr, restartsAgain);
        EXPECT_FALSE(gameAPI::profile::isStarBaseRequesting());
        // The first round ends with the session stopped, so it is started again for the second
        // round's request.
        if (!restartsAgain) gameAPI::session::start();
    }
}

// The same for a kept base taken back: a session stopped while the loaded one is released takes nothing back, and
// the next session does.
TEST_F(SessionTest, AKeptBaseIsNotTakenBackForASessionThatEndedWhileTheLoadedOneWent) {
    StarBase* base = enterOwnBase(builder::sampleOwnBase());
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(base->start());
    gameAPI::profile::keepStarBaseForReuse();
    gameAPI::session::stop();
    gameAPI::session::start();
    static bool heard = false;
    // The variable is static and would still be true if the test ran again in the same process,
    // and the handler would then do nothing.
    heard = false;
    const auto stopSession = [](unsigned char, void*) {
        if (heard) return;
        heard = true;
        gameAPI::session::stop();
    };
    event::subscribeHandler(EVENT_STAR_BASE_RELEASED, stopSession);
    // All of this happens inside the call, without pumping: the release is posted, the handler
    // stops the session, and the call returns false instead of handing back the kept base.
    EXPECT_FALSE(gameAPI::profile::requestOwnStarBase(false));
    event::unsubscribeHandler(EVENT_STAR_BASE_RELEASED, stopSession);
    EXPECT_TRUE(heard);
    EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr);
    EXPECT_FALSE(base->isStarted()) << "nothing started for the ended session";
    gameAPI::session::start();
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    // The base is still kept after the failed attempt, so the new session gets the same object and
    // starts it.
    EXPECT_EQ(gameAPI::profile::getStarBase(), base);
    EXPECT_TRUE(base->isStarted());
}

}  // namespace
}  // namespace session_test
