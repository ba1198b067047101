// The news client against the test game server and the content server on 127.0.0.1, on the driven clock: the state
// request's hourly rule, the cached files, downloaded pictures and the active order, private messages, the message of
// the day, votes, hostile names and links, and the script functions' names.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/news/news.h"
#include "sources/gameAPI/protocol/proto/news.pb.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/driven_clock.h"
#include "tests/support/model_scripts/model_interface.h"

namespace {

namespace proto = game_logic::news;

// Used both to set the server's answer and to count the requests, so the two cannot drift apart.
constexpr const char* kState = "proto_gs_api/news/state";
// 1,800,000,000 is 500,000 times 3,600. Adding 3,599 therefore stays in the same hour and adding
// 3,600 enters the next.
constexpr int64_t kNow = 1'800'000'000;  // device clock of the tests, on an hour boundary
// One second short of 4,600, the moment the message of the day falls due in its test: last shown
// at 1,000 plus an interval of 3,600.
constexpr int32_t kServerTime = 4'599;

// Kept at file scope so that the URL callback needs no captures; SetUp empties it for each test.
std::vector<std::string> gOpened;

class NewsTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        // The device clock is set before any test starts the news module, since the hourly rule
        // reads it.
        zev_time::testing::setSecondsSince1970(kNow);
        ASSERT_TRUE(content.start());
        gOpened.clear();
        platform::setOpenURLCallback([](const char* url) { gOpened.push_back(url); });
        events.listen({EVENT_NEWS_UPDATED, EVENT_STAR_BASE_READY});
        // An empty answer is the default, so a test that sets none runs without news.
        answerWith(proto::NewsServiceResponse());
    }
    void TearDown() override {
        // The module stops before the content server it loads its pictures from.
        news::shutdown();
        content.stop();
        SessionRig::TearDown();
    }

    void answerWith(const proto::NewsServiceResponse& answer) {
        server.setAnswer(kState, support::GameServer::success(answer.SerializeAsString(), kServerTime));
    }
    size_t stateRequests() const { return requestsTo(kState).size(); }
    // Starts the module and waits for the first state answer.
    void start() {
        // The request is counted before its answer has been handled, so the wait also asks for no
        // active transfer and then pumps a little longer. It expects exactly one state request and
        // fits only the first start within a test.
        news::init();
        ASSERT_TRUE(pumpUntil([this] { return stateRequests() == 1 && zev_curl::getNumActiveHandles() == 0; }));
        pumpFor(std::chrono::milliseconds(20));
    }
    // Builds an item that ends an hour after kNow, so its start time alone decides whether it is
    // active. A picture containing :// is used as a full URL, anything else becomes a file on the
    // content server. Texts and picture bytes include the name, so a mix-up shows. The returned
    // pointer belongs to the answer and must not outlive it.
    proto::News* addNews(proto::NewsServiceResponse& answer, const std::string& name, uint32_t start,
                         const std::string& picture) {
        proto::News* item = answer.add_news();
        item->set_name(name);
        item->set_start_time(start);
        item->set_end_time(static_cast<uint32_t>(kNow + 3600));
        item->mutable_title()->set_text("Title " + name);
        item->mutable_description()->set_text("Text " + name);
        proto::Image* image = item->add_images();
        image->set_image_type(proto::IMAGE_1X);
        image->set_url(picture.find("://") != std::string::npos ? picture : content.url(false) + picture);
        content.setFile(picture, "PNG " + name);
        return item;
    }
    // Walks the active list by position, so the result shows the display order as well as the
    // members.
    std::vector<std::string> activeNames() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < news::getNumNews(); ++i) names.push_back(news::getNewsName(i));
        return names;
    }

    support::DrivenClock clock;
    support::ContentServer content;
};

TEST_F(NewsTest, OneStateRequestPerDeviceClockHourAndAnAccountChangeForcesOne) {
    proto::NewsServiceResponse answer;
    answer.add_private_messages()->set_message_id("m1");
    answer.mutable_private_messages(0)->set_number(1);
    answer.mutable_private_messages(0)->mutable_title()->set_text("t");
    answer.mutable_private_messages(0)->mutable_description()->set_text("d");
    answerWith(answer);
    start();
    // The answer is cached as the exact bytes the server sent, which the next start can parse
    // without the network.
    EXPECT_EQ(storage->readFile(file::stDocuments, "news/last.data"), answer.SerializeAsString());
    // False travels as one zero byte. The length is given because the literal alone would make an
    // empty string.
    EXPECT_EQ(requestsTo(kState)[0].arg("is_debug"), std::string(1, '\0'));

    event::fire(EVENT_APP_RESUME_FOREGROUND, nullptr);
    // The last second of the hour: a resume here must still not ask again.
    zev_time::testing::setSecondsSince1970(kNow + 3599);
    event::fire(EVENT_APP_RESUME_FOREGROUND, nullptr);
    EXPECT_EQ(stateRequests(), 1u) << "same hour";

    answerWith(proto::NewsServiceResponse());
    // The account change asks at once although the hour is the same. The private message
    // disappearing shows that the second answer was not only sent for but applied.
    event::fire(EVENT_ACCOUNT_ID_CHANGED, nullptr);
    ASSERT_TRUE(server.waitForRequests(server.requestCount(), std::chrono::seconds(5)));
    ASSERT_TRUE(pumpUntil([this] { return stateRequests() == 2 && !news::hasPrivateMessage(); }));
    EXPECT_EQ(storage->readFile(file::stDocuments, "news/last.data"), "") << "rewritten by the empty answer";

    // A resume in the next hour asks again, so the forced request has not used up that hour's
    // turn.
    zev_time::testing::setSecondsSince1970(kNow + 3600);
    event::fire(EVENT_APP_RESUME_FOREGROUND, nullptr);
    ASSERT_TRUE(pumpUntil([this] { return stateRequests() == 3; }));
}

TEST_F(NewsTest, PicturesAreSavedAndActiveNewsAreOrderedByStartLaterEntryFirstOnTies) {
    proto::NewsServiceResponse answer;
    addNews(answer, "first", 100, "pics/first.png");
    addNews(answer, "second", 200, "pics/second.png");
    addNews(answer, "third", 200, "pics/third.png");
    // Starts a minute after the device clock, so it stays out of the active list while its picture
    // is already fetched.
    addNews(answer, "later", static_cast<uint32_t>(kNow + 60), "pics/later.png");
    answerWith(answer);
    news::init();
    ASSERT_TRUE(pumpUntilSeen(EVENT_NEWS_UPDATED)) << "once every picture is saved";
    EXPECT_EQ(content.requests().size(), 4u);
    // The two items with start 200 come before the one with 100, and of those two the one added
    // last leads.
    EXPECT_EQ(activeNames(), (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(storage->readFile(file::stDocuments, "news/second.png"), "PNG second");
    EXPECT_TRUE(storage->fileExists(file::stDocuments, "news/later.png")) << "saved before its window opens";
    EXPECT_TRUE(news::hasNewNews());
    // No translation was set, so language 3 falls back to the default title.
    EXPECT_STREQ(news::getNewsTitle("second", 3), "Title second");
    EXPECT_STREQ(news::getNewsTitle("later", 0), "") << "not active";

    // The item is active and has a description, so the empty text comes from the language number
    // alone.
    for (int32_t language : {13, -1}) {
        EXPECT_STREQ(news::getNewsDesc("first", language), "");
        asserts.take();
    }

    // The list is read right after init and before any pumping, so it can only come from the saved
    // files. The server's empty answer then clears it, which also shows that a start asks even
    // within the same hour.
    news::shutdown();
    answerWith(proto::NewsServiceResponse());
    news::init();
    EXPECT_EQ(activeNames(), (std::vector<std::string>{"third", "second", "first"})) << "from the cache";
    ASSERT_TRUE(pumpUntil([] { return news::getNumNews() == 0; }));
    EXPECT_FALSE(storage->fileExists(file::stDocuments, "news/first.png")) << "vanished news lose their pictures";
}

TEST_F(NewsTest, AVoteCountsOnceAndViewsSendTheirRequests) {
    proto::NewsServiceResponse answer;
    addNews(answer, "poll", 100, "pics/poll.png")->set_like_count(7);
    answerWith(answer);
    news::init();
    ASSERT_TRUE(pumpUntil([] { return news::getNumNews() == 1; }));

    // The first vote raises the server's 7 to 8 without waiting for a reply. The second is refused
    // although it goes the other way: no count changes and no request is sent.
    EXPECT_TRUE(news::newsVote("poll", true));
    EXPECT_FALSE(news::newsVote("poll", false));
    EXPECT_EQ(news::getNewsLikeCount("poll"), 8u);
    EXPECT_EQ(news::getNewsDislikeCount("poll"), 0u);
    EXPECT_TRUE(news::isNewsVoted("poll"));
    EXPECT_TRUE(news::setNewsPlayerSee("poll"));
    EXPECT_FALSE(news::hasNewNews());
    EXPECT_FALSE(news::setNewsPlayerSee("missing"));
    // The view was sent after the vote, so the test waits for the view and then counts the votes.
    ASSERT_TRUE(pumpUntil([this] { return requestsTo("proto_gs_api/news/news_view").size() == 1; }));
    const auto votes = requestsTo("proto_gs_api/news/news_vote");
    ASSERT_EQ(votes.size(), 1u);
    EXPECT_EQ(votes[0].arg("vote"), "like");
    EXPECT_EQ(votes[0].arg("news_id"), "poll");
}

TEST_F(NewsTest, PrivateMessagesGetThePlayerNameAndOpenOnlyWebLinks) {
    gameAPI::session::start();
    ASSERT_NE(enterOwnBase(session_test::builder::sampleOwnBase()), nullptr);
    // Three messages that differ only in their link: one https address and two other schemes,
    // which must never reach the platform's URL callback.
    proto::NewsServiceResponse answer;
    const struct {
        const char* id;
        const char* forum;
    } messages[] = {{"m1", "https://forum.example/t/1"}, {"m2", "javascript:alert(1)"}, {"m3", "file:///etc/passwd"}};
    for (const auto& m : messages) {
        proto::PrivateMessage* message = answer.add_private_messages();
        message->set_message_id(m.id);
        message->set_number(1);
        message->mutable_title()->set_text("Hello");
        message->mutable_description()->set_text("Dear %player_name%");
        message->set_forum_url(m.forum);
        proto::Message* german = message->add_descriptions();
        german->set_language("german");
        // The placeholder stands twice in one text to show that each occurrence is replaced.
        german->set_text("Hallo %player_name%, %player_name%!");
    }
    answerWith(answer);
    news::init();
    // The base was entered before the news module ran, so the event is fired again by hand for the
    // module to learn the player's name.
    event::fire(EVENT_STAR_BASE_READY, gameAPI::profile::getLoadedBase());
    ASSERT_TRUE(pumpUntil([] { return news::hasPrivateMessage(); }));

    EXPECT_STREQ(news::getPrivateMessageDesc(2), "Hallo Nomad, Nomad!");
    EXPECT_STREQ(news::getPrivateMessageDesc(0), "Dear %player_name%") << "the default text keeps the placeholder";
    // A refused link does not block the queue: the call still answers true and removes the
    // message. After three rounds nothing is left to pop, one link has been opened, and all three
    // messages are reported as viewed.
    for (size_t i = 0; i < 3; ++i) {
        logCapture.start();
        EXPECT_TRUE(news::openPrivateMessageForumAndPop());
        logCapture.take();
    }
    EXPECT_FALSE(news::popPrivateMessage());
    EXPECT_EQ(gOpened, std::vector<std::string>{"https://forum.example/t/1"});
    ASSERT_TRUE(pumpUntil([this] { return requestsTo("proto_gs_api/news/private_message_view").size() == 3; }));
}

TEST_F(NewsTest, TheMessageOfTheDayFollowsTheServerClock) {
    // The news module has not run yet, so its folder must be made before the file can be saved
    // there.
    std::filesystem::create_directories(storage->pathOf(file::stDocuments, "news"));
    plist::Element* info = plist::createElement(plist::tDict, nullptr, nullptr);
    // Last shown at 1,000 with an interval of 3,600 means due at 4,600.
    plist::Elem(info).addInt("mod_last_time", 1000);
    ASSERT_TRUE(savePlistToFile("news/last.info", file::stDocuments, info, true));
    plist::releaseElement(info);
    proto::NewsServiceResponse answer;
    answer.mutable_message_of_the_day()->set_interval(3600);
    answer.mutable_message_of_the_day()->mutable_text()->set_text("Welcome");
    answerWith(answer);
    start();
    ASSERT_TRUE(news::hasMessageOfTheDay());

    // At 4,599 the message is not due and the old time comes back. A second later the call returns
    // 4,600 and stores it, so one call both asks and marks the message as shown.
    EXPECT_EQ(news::updateMessageOfTheDayTime(), 1000) << "server time 4,599";
    clock.advanceMs(1000);
    EXPECT_EQ(news::updateMessageOfTheDayTime(), 4600);
    // Read from disk, because the time has to survive a restart or the message would be shown
    // again too early.
    plist::Element* saved = loadPlistFromFile("news/last.info", file::stDocuments);
    EXPECT_EQ(plist::Elem(saved).getElem("mod_last_time").getInt(0), 4600);
    if (saved) plist::releaseElement(saved);
    EXPECT_STREQ(news::getMessageOfTheDayText(5), "Welcome");
}

TEST_F(NewsTest, HostileNewsNamesAndPictureUrlsTouchNothingOutsideTheNewsFolder) {
    storage->writeFile(file::stDocuments, "keep.png", "keep");
    proto::NewsServiceResponse answer;
    // Placed in the news folder, the name ../keep with .png added would be keep.png in Documents,
    // the very file written above.
    addNews(answer, "../keep", 100, "pics/a.png");
    addNews(answer, "a/b", 100, "pics/b.png");
    // The name is harmless here and only the URL is wrong, so this row tests the check on the
    // scheme.
    addNews(answer, "local", 100, "file:///etc/hostname.png");
    answerWith(answer);
    logCapture.start();
    start();
    logCapture.take();
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(content.requests().size(), 0u);
    EXPECT_EQ(storage->readFile(file::stDocuments, "keep.png"), "keep");
    EXPECT_EQ(news::getNumNews(), 0);

    // News that vanish lose their pictures, so the empty answer tries the deleting side: it must
    // not remove keep.png through the name ../keep.
    answerWith(proto::NewsServiceResponse());
    event::fire(EVENT_ACCOUNT_ID_CHANGED, nullptr);
    ASSERT_TRUE(pumpUntil([this] { return stateRequests() == 2; }));
    pumpFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(storage->fileExists(file::stDocuments, "keep.png"));
}

TEST_F(NewsTest, TheScriptFunctionsAreRegisteredInTheReferenceOrderAndAnswerNeutrallyWithoutNews) {
    support::registerModelInterface();
    std::vector<std::string> registered;
    const LuaRegList& funcs = luaZev::getFuncsList();
    // Picks the functions by their prefix and keeps their order. The lists are compared position
    // by position, so a new news_ function also needs its line at the same place in the reference
    // file.
    for (int i = 0; i < funcs.size(); ++i)
        if (std::string(funcs[i].name).rfind("news_", 0) == 0) registered.push_back(funcs[i].name);
    std::ifstream in(std::string(ZEV_TEST_SOURCE_DIR) + "/tests/data/lua/game_exports/news_.txt");
    std::vector<std::string> reference;
    for (std::string line; std::getline(in, line);) reference.push_back(line);
    EXPECT_EQ(registered, reference);

    start();
    // The state is created after the functions were registered, so the script can call them.
    luaZev::create(nullptr);
    // Joins the calls into one boolean. Each must give the neutral value of its own type, such as
    // 0, false, nil or an empty text, when the name is unknown or there are no news.
    const char* script =
        "return news_getNumNews() == 0 and news_isNewsPlayerSee('x') == false and news_getNewsTitle('x', 1) == ''"
        " and news_createNewsImage('x') == nil and news_popPrivateMessage() == false"
        " and news_updateMessageOfTheDayTime() == 0 and news_getNewsLikeCount('x') == 0";
    lua_State* L = luaZev::getLuaState();
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // The fixture does not manage a Lua state, so the test that creates one also destroys it.
    luaZev::destroy();
}

}  // namespace
