// The user-action channel: the wire form of each argument type, the running index, coalesced production and the
// attack log's answer, on the star-base rig's configuration and driven server clock.

#include <gtest/gtest.h>

#include <cstring>

#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/sources/gameAPI/protocol/batch_actions.h"

namespace {

using gameAPI::protocol::ActionParam;
using game_logic::user_actions::StarBaseUserAction;
using star_base_test::StarBaseTest;

using ChannelTest = StarBaseTest;

// Sends one argument of each type and decodes the batch. Each argument carries its bytes in data,
// and the types other than wide text are also checked through a typed field.
TEST_F(ChannelTest, EachArgumentTypeHasItsWireFields) {
    gameAPI::protocol::start(gameAPI::modeOwn, 40);
    const ActionParam params[] = {
        ActionParam::makeInt("i", -2),          ActionParam::makeFloat("f", 1.5f),
        ActionParam::makeDouble("d", 2.25),     ActionParam::makeBool("b", true),
        ActionParam::makeString("s", "titan"),  ActionParam::makeWString("w", L"Zé"),
    };
    // The array is passed without its length, so the 6 must match the number of entries in params.
    ASSERT_TRUE(gameAPI::protocol::addAction("ui_action", params, 6, 0, true, true, false));
    const auto actions = batchActions();
    ASSERT_EQ(actions.size(), 1u);
    const StarBaseUserAction& action = actions[0];
    EXPECT_EQ(action.name(), "ui_action");
    EXPECT_EQ(action.action_index(), 40u);
    EXPECT_EQ(action.time(), static_cast<uint32_t>(star_base_test::kServerStart));
    ASSERT_EQ(action.args_size(), 6);
    EXPECT_EQ(action.args(0).int_value(), -2);
    // Integers go out as four bytes, low byte first: -2 is 0xFFFFFFFE and becomes fe ff ff ff.
    EXPECT_EQ(action.args(0).data(), std::string("\xfe\xff\xff\xff", 4));
    EXPECT_FLOAT_EQ(action.args(1).float_value(), 1.5f);
    EXPECT_EQ(action.args(1).data().size(), 4u);
    EXPECT_FLOAT_EQ(action.args(2).float_value(), 2.25f) << "a double goes out as a float";
    // The bytes are copied into a float because a string's buffer need not be aligned for one.
    // 2.25 is exact in both widths, so narrowing the double loses nothing here.
    float sent = 0;
    std::memcpy(&sent, action.args(2).data().data(), 4);
    EXPECT_FLOAT_EQ(sent, 2.25f);
    EXPECT_TRUE(action.args(3).bool_value());
    EXPECT_EQ(action.args(3).data(), std::string("\x01", 1));
    EXPECT_EQ(action.args(4).string_value(), "titan");
    EXPECT_EQ(action.args(4).data(), "titan");
    // Z gives 5a 00 00 00 and é gives e9 00 00 00. The length 8 is spelled out because a plain
    // literal would end at the first zero byte.
    EXPECT_EQ(action.args(5).data(), std::string("Z\0\0\0\xe9\0\0\0", 8)) << "wide text: 4 bytes per character";
    EXPECT_FALSE(action.args(5).has_string_value());
    // Decoding and writing the action again must give identical bytes. This catches differences in
    // field order or number encoding that the parsed values above would hide.
    std::string canonical;
    ASSERT_TRUE(action.SerializeToString(&canonical));
    EXPECT_EQ(gameAPI::protocol::getBatch().items(0).value(), canonical) << "the bytes protobuf itself writes";
}

TEST_F(ChannelTest, IndicesRiseByOneAndProductionAddsBecomeOneAction) {
    gameAPI::protocol::start(gameAPI::modeOwn, 7);
    // The three adds are held back and summed, so they use one index. The batch starts at 7, the
    // production takes 7 and the upgrade 8; with an index per add the upgrade would have had 10.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(gameAPI::protocol::addStarPortProduction(40, 2, 1));
    const ActionParam uid = ActionParam::makeInt("objUID", 50);
    EXPECT_TRUE(gameAPI::protocol::addStarBaseAction(1, &uid, 1));
    const auto actions = batchActions();
    ASSERT_EQ(actions.size(), 2u) << "the pending production goes out before the next own-mode action";
    EXPECT_EQ(actions[0].name(), "star_port_production_add_unit");
    EXPECT_EQ(actions[0].args(2).int_value(), 3) << "three adds, one action with the summed count";
    EXPECT_EQ(actions[0].args(1).int_value(), 3) << "unit type + 1";
    EXPECT_EQ(actions[1].name(), "building_upgrade_start");
    EXPECT_EQ(actions[0].action_index(), 7u);
    EXPECT_EQ(actions[1].action_index(), 8u);
}

// Only attack mode with the channel enabled queues a log. After three calls the batch holds just
// the middle one, so the returned values and the content agree. The log travels as raw bytes in
// data, with its length given by the caller.
TEST_F(ChannelTest, TheAttackLogAnswersWhetherItWasQueued) {
    gameAPI::protocol::start(gameAPI::modeOwn, 0);
    EXPECT_FALSE(gameAPI::protocol::addAttackLog("ab", 2)) << "not in attack mode: nothing queued";
    gameAPI::protocol::start(gameAPI::modeAttack, 0);
    EXPECT_TRUE(gameAPI::protocol::addAttackLog("ab", 2));
    gameAPI::protocol::setDisabled(true);
    EXPECT_FALSE(gameAPI::protocol::addAttackLog("cd", 2));
    const auto actions = batchActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].name(), "attack_log");
    EXPECT_EQ(actions[0].args(0).data(), "ab");
    EXPECT_FALSE(actions[0].args(0).has_int_value());
}

// In guest mode the star-base and attack calls answer true although nothing is queued, while the
// miscellaneous one answers false. A caller therefore cannot read true as "it is in the batch".
TEST_F(ChannelTest, WrongModeActionsAreDroppedWithTrue) {
    gameAPI::protocol::start(gameAPI::modeGuest, 0);
    const ActionParam uid = ActionParam::makeInt("objUID", 50);
    EXPECT_TRUE(gameAPI::protocol::addStarBaseAction(1, &uid, 1));
    EXPECT_TRUE(gameAPI::protocol::addAttackAction(0, &uid, 1));
    EXPECT_FALSE(gameAPI::protocol::addMiscellaneousAction(0, &uid, 1));
    EXPECT_TRUE(batchActions().empty());
}

// Arguments keep the order in which they were added, since the reader finds them by position. An
// action without arguments is still sent.
TEST_F(ChannelTest, AScriptedActionGoesOutInAnyModeWithItsArguments) {
    gameAPI::protocol::start(gameAPI::modeReplay, 3);
    gameAPI::protocol::Action action("ui_action");
    action.addParamString("event", "onUpgradeComplete");
    action.addParamInt("uid", 50);
    action.addParamBool("seen", false);
    EXPECT_TRUE(action.go());
    gameAPI::protocol::Action empty("tap");
    EXPECT_TRUE(empty.go());
    const auto actions = batchActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].args(0).string_value(), "onUpgradeComplete");
    EXPECT_EQ(actions[0].args(1).int_value(), 50);
    EXPECT_EQ(actions[1].args_size(), 0);
}

}  // namespace
