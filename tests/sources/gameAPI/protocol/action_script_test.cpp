// Script-made user actions (createProtocolAction, protocol_Action) and the video-pack stubs, in a session's own
// base against the test game server.

#include <gtest/gtest.h>

#include <string>

#include "sources/gameAPI/protocol/ActionScriptExport.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/sources/gameAPI/protocol/action_script_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/model_scripts/model_interface.h"

namespace session_test {
namespace {

using script_run::run;
using ActionScriptTest = ActionScriptRig<support::registerModelInterface>;

// The names are compared in both directions: the reference list must equal the expected functions,
// and each of them must exist as a function in the running script state. The methods of the action
// type are compared with their own list, so adding or removing one means changing that list too.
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
    // The channel is started again at index 70, which replaces the sample's own index, so the
    // three sends must carry 70, 71 and 72.
    gameAPI::protocol::start(gameAPI::protocol::getMode(), 70);
    const std::string text39(39, 'a');
    const std::string text45(45, 'b');
    // The first go() comes before any argument is added and returns nothing. The next two send the
    // same object, so both must carry all five arguments: sending neither empties the action nor
    // changes what was queued earlier. A nil text keeps its place and arrives empty.
    EXPECT_EQ(run("local a = createProtocolAction('ui_tap') assert(select('#', a:go()) == 0) "
                  "a:addParamInt('uid', -7) a:addParamBool('on', true) a:addParamString('t39', '" + text39 + "') "
                  "a:addParamString('t45', '" + text45 + "') a:addParamString('none', nil) a:go() a:go()"),
              "");
    const auto actions = batchActions();
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].name(), "ui_tap");
    EXPECT_EQ(actions[0].args_size(), 0);
    EXPECT_EQ(actions[0].action_index(), 70u);
    for (size_t i = 1; i < 3; ++i) {
        const StarBaseUserAction& action = actions[i];
        // Every send takes an index of its own, even from the same object: 70 + 1 and 70 + 2.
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
    // The seventh addition raises one assert, but the script runs on and the action is still sent.
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"canAdd()"});
    const auto actions = batchActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].args_size(), 6);
    // The sixth argument still holds 6, so the extra value 7 was left out and did not overwrite
    // the last place.
    EXPECT_EQ(actions[0].args(5).int_value(), 6);
}

// Opening gives nil and closing gives false, even for a nil name, so scripts that call these
// functions run on without an error.
TEST_F(ActionScriptTest, TheVideoPackLoaderPlaysNothing) {
    EXPECT_EQ(run("return video_request_loader_openAndPlayVideoPack('intro', 'a', 'b'), "
                  "video_request_loader_stopAndCloseVideoPack('intro', true), "
                  "video_request_loader_stopAndCloseVideoPack(nil, false)"),
              "nil,false,false");
}

}  // namespace
}  // namespace session_test
