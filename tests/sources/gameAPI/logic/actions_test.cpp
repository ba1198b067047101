// The user-action channel: names of the three tables, the mode rule and how each argument type is encoded.

#include <cstring>

#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

namespace protocol = gameAPI::protocol;
using protocol::ActionParam;

// No base is loaded here; the tests drive the protocol functions directly. Each sequence begins
// with protocol::start(), which sets the mode and the index of the next action, then adds actions
// and reads them back by name or from the raw batch.
class ActionsTest : public StarBaseTest {};

TEST_F(ActionsTest, TableNames) {
    EXPECT_STREQ(protocol::getStarBaseActionName(0), "add_building");
    EXPECT_STREQ(protocol::getStarBaseActionName(51), "set_localisation");
    EXPECT_STREQ(protocol::getStarBaseActionName(89), "set_unlock_state");
    EXPECT_STREQ(protocol::getStarBaseActionName(97), "special_offer_player_repeat_see");
    // Index 97 is the last valid one, so 98 gives a null name rather than a read past the table.
    EXPECT_EQ(protocol::getStarBaseActionName(98), nullptr);
    EXPECT_STREQ(protocol::getDeveloperActionName(1), "incr_build_level");
    EXPECT_STREQ(protocol::getDeveloperActionName(36), "drop_epic_state");
    EXPECT_STREQ(protocol::getEditorActionName(5), "decoration_remove_position");
}

TEST_F(ActionsTest, EachTableOnlyInItsMode) {
    const ActionParam uid = ActionParam::makeInt("objUID", 7);
    struct Case {
        int32_t mode;
        std::vector<std::string> kept;
    };
    // An empty list means that none of the three tables is sent in that mode.
    const Case cases[] = {
        {gameAPI::modeOwn, {"building_set_position"}},
        {gameAPI::modeGuest, {}},
        {gameAPI::modeAttack, {}},
        {gameAPI::modeReplay, {}},
        {gameAPI::modeDeveloper, {"remove_building"}},
        {gameAPI::modeEditor, {"building_remove_position"}},
    };
    for (const Case& c : cases) {
        protocol::start(c.mode, 0);
        // The add calls return true even when the mode drops the action, so the names left in the
        // queue are the real check.
        EXPECT_TRUE(protocol::addStarBaseAction(4, &uid, 1));
        EXPECT_TRUE(protocol::addDeveloperAction(4, &uid, 1));
        EXPECT_TRUE(protocol::addEditorAction(1, &uid, 1));
        EXPECT_EQ(actionNames(takeActions()), c.kept) << StarBase::getModeName(c.mode);
    }
    // Anything asserted in the loop is discarded so that the count of three below belongs to the
    // bad indexes alone.
    asserts.take();
    protocol::start(gameAPI::modeOwn, 0);
    // Each index is one past the end of its table. The developer and editor ones are refused with
    // an assert even in the own mode, which would drop a valid action of those tables quietly.
    EXPECT_FALSE(protocol::addStarBaseAction(98, nullptr, 0));
    EXPECT_FALSE(protocol::addDeveloperAction(37, nullptr, 0));
    EXPECT_FALSE(protocol::addEditorAction(6, nullptr, 0));
    EXPECT_EQ(asserts.take().size(), 3u);
    EXPECT_TRUE(takeActions().empty());
}

TEST_F(ActionsTest, ArgumentsCarryTheirTypesInOrder) {
    protocol::start(gameAPI::modeOwn, 41);
    const ActionParam params[] = {
        ActionParam::makeInt("objUID", -2),
        ActionParam::makeFloat("value", 1.5f),
        ActionParam::makeBool("flag", true),
        ActionParam::makeString("text", "hello"),
    };
    EXPECT_TRUE(protocol::addStarBaseAction(95, params, 4));
    const KeyValues& batch = protocol::getBatch();
    ASSERT_EQ(batch.items_size(), 1);
    game_logic::user_actions::StarBaseUserAction action;
    // The batch item holds a serialized message, so it is parsed here to see exactly what would be
    // sent.
    ASSERT_TRUE(action.ParseFromString(batch.items(0).value()));
    EXPECT_EQ(action.name(), "ui_action");
    EXPECT_EQ(action.action_index(), 41u);
    EXPECT_EQ(action.time(), static_cast<uint32_t>(kServerStart));
    ASSERT_EQ(action.args_size(), 4);
    EXPECT_EQ(action.args(0).name(), "objUID");
    EXPECT_EQ(action.args(0).int_value(), -2);
    // Besides the typed field, each argument carries raw bytes. For -2 these are the four bytes of
    // a little-endian two's complement integer, lowest first.
    EXPECT_EQ(action.args(0).data(), std::string("\xfe\xff\xff\xff", 4));
    EXPECT_EQ(action.args(1).float_value(), 1.5f);
    float stored = 0;
    // Copying the bytes avoids reading a float through a pointer that may not be aligned for it.
    std::memcpy(&stored, action.args(1).data().data(), 4);
    EXPECT_EQ(stored, 1.5f);
    EXPECT_TRUE(action.args(2).bool_value());
    EXPECT_EQ(action.args(2).data(), std::string("\x01", 1));
    EXPECT_EQ(action.args(3).string_value(), "hello");
    // The raw text is just its five characters, with no terminating zero.
    EXPECT_EQ(action.args(3).data(), "hello");
    // Starting at 41, the single action used that index and moved the counter on to 42.
    EXPECT_EQ(protocol::getNextActionIndex(), 42u);
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test
