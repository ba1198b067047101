// Script-made user actions (createProtocolAction, protocol_Action) and the video-pack stubs, in a session's own
// base against the test game server, the no-action countdown on the driven clock.

#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/core/Vary.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/ActionScriptExport.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/game/gameExport.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/driven_clock.h"
#include "tests/support/export_reference.h"

namespace session_test {
namespace {

using script_run::run;
using StarBaseUserAction = game_logic::user_actions::StarBaseUserAction;

std::vector<StarBaseUserAction> queued() {
    std::vector<StarBaseUserAction> actions;
    const KeyValues& batch = gameAPI::protocol::getBatch();
    for (int i = 0; i < batch.items_size(); ++i) {
        StarBaseUserAction action;
        EXPECT_TRUE(action.ParseFromString(batch.items(i).value()));
        actions.push_back(action);
    }
    return actions;
}

class ActionScriptTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        game_export::registerAll();
        luaZev::create(nullptr);
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY, EVENT_GS_REQUEST_ERROR});
    }
    void TearDown() override {
        gameAPI::profile::releaseStarBase();
        luaZev::destroy();
        SessionRig::TearDown();
    }
};

TEST_F(ActionScriptTest, NamesFollowTheReferenceLists) {
    const std::vector<std::string> functions = {"createProtocolAction", "video_request_loader_openAndPlayVideoPack",
                                                "video_request_loader_stopAndCloseVideoPack"};
    EXPECT_EQ(support::referenceNames("user_actions"), functions);
    for (const std::string& name : functions) EXPECT_EQ(run("return type(" + name + ")"), "function") << name;
    EXPECT_EQ(support::registeredMethods<gameAPI::protocol::Action>(), support::referenceNames("protocol_Action"));
    EXPECT_EQ(run("return protocol_Action.new"), "nil") << "made only by createProtocolAction";
}

TEST_F(ActionScriptTest, AnActionSentTwiceGoesTwiceWithItsArguments) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    gameAPI::protocol::start(gameAPI::protocol::getMode(), 70);
    const std::string text39(39, 'a');
    const std::string text45(45, 'b');
    EXPECT_EQ(run("local a = createProtocolAction('ui_tap') assert(select('#', a:go()) == 0) "
                  "a:addParamInt('uid', -7) a:addParamBool('on', true) a:addParamString('t39', '" + text39 + "') "
                  "a:addParamString('t45', '" + text45 + "') a:addParamString('none', nil) a:go() a:go()"),
              "");
    const auto actions = queued();
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].name(), "ui_tap");
    EXPECT_EQ(actions[0].args_size(), 0);
    EXPECT_EQ(actions[0].action_index(), 70u);
    for (size_t i = 1; i < 3; ++i) {
        const StarBaseUserAction& action = actions[i];
        EXPECT_EQ(action.action_index(), 70u + i);
        ASSERT_EQ(action.args_size(), 5);
        EXPECT_EQ(action.args(0).name(), "uid");
        EXPECT_EQ(action.args(0).int_value(), -7);
        EXPECT_TRUE(action.args(1).bool_value());
        EXPECT_EQ(action.args(2).string_value(), text39);
        EXPECT_EQ(action.args(3).string_value(), text45) << "a long text goes whole";
        EXPECT_EQ(action.args(4).string_value(), "");
    }
}

TEST_F(ActionScriptTest, ASeventhArgumentIsRefused) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    gameAPI::protocol::start(gameAPI::protocol::getMode(), 1);
    EXPECT_EQ(run("local a = createProtocolAction('many') for i = 1, 7 do a:addParamInt('n' .. i, i) end a:go()"), "");
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"canAdd()"});
    const auto actions = queued();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].args_size(), 6);
    EXPECT_EQ(actions[0].args(5).int_value(), 6);
}

TEST_F(ActionScriptTest, WhileSwitchedOffNothingIsQueuedYetTheCountdownRestarts) {
    support::DrivenClock clock;
    gameAPI::StarBase* base = enterOwnBase(builder::sampleOwnBase());
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(base->start());
    const auto runFor = [&clock](int seconds) {
        for (int quarter = 0; quarter < seconds * 4; ++quarter) {
            clock.advanceMs(250);
            vary::update(0.25f);
        }
    };
    runFor(400);
    EXPECT_EQ(run("protocol_disableActions(true) createProtocolAction('ui_tap'):go()"), "");
    for (const StarBaseUserAction& action : queued()) EXPECT_NE(action.name(), "ui_tap");
    runFor(400);
    EXPECT_FALSE(gameAPI::protocol::isExpired()) << "800 s after the start, 400 s after the script's action";
    runFor(205);
    EXPECT_TRUE(gameAPI::protocol::isExpired());
    EXPECT_EQ(run("protocol_disableActions(false)"), "");
}

TEST_F(ActionScriptTest, TheVideoPackLoaderPlaysNothing) {
    EXPECT_EQ(run("return video_request_loader_openAndPlayVideoPack('intro', 'a', 'b'), "
                  "video_request_loader_stopAndCloseVideoPack('intro', true), "
                  "video_request_loader_stopAndCloseVideoPack(nil, false)"),
              "nil,false,false");
}

}  // namespace
}  // namespace session_test
