// The static script class BaseTotem: a totem's configured level entry read from scripts, with the fallbacks of a
// missing entry or key, and its names in order.

#include <string>
#include <vector>

#include "tests/sources/tools/lua_support/game_script_rig.h"
#include "tests/support/export_reference.h"

namespace {

using Texts = std::vector<std::string>;

// Reads a totem's level settings through Lua from a daily-rewards document that the fixture puts
// in place. Levels count from 1 and pick the entries of the amplifying_tower array in order, so
// its three entries serve levels 1 to 3 and leave 0 and 4 without one. Each reading joins four
// getters into one text, and the asserts they raise are compared in call order. The last test
// swaps the document for ones without that table.
class BaseTotemScriptTest : public GameScriptTest {
protected:
    void SetUp() override {
        GameScriptTest::SetUp();
        star_base_test::setDocument(
            ctDailyRewards,
            "<key>buildings</key><dict><key>amplifying_tower</key><array>"
            "<dict><key>building_group</key><string>tower</string><key>property</key><string>dps</string>"
            "<key>radius</key><real>6.5</real><key>value</key><real>2.75</real></dict>"
            "<dict><key>building_group</key><string>platform</string><key>property</key><string>DPS</string>"
            "<key>radius</key><integer>4</integer><key>value</key><real>-2.75</real></dict>"
            "<dict><key>building_group</key><string>Tower</string><key>value</key><integer>3</integer></dict>"
            "</array></dict>");
    }
};

TEST_F(BaseTotemScriptTest, TheClassHasItsMethodsInOrder) {
    EXPECT_EQ(game_script::methodsOf("BaseTotem"), support::referenceNames("BaseTotem"));
    EXPECT_EQ(game_script::methodsOf("WallsHelper"), support::referenceNames("WallsHelper"));
}

TEST_F(BaseTotemScriptTest, LevelEntriesAndTheirFallbacks) {
    struct Row {
        int level;
        const char* answers;  // target type, property, radius, value
        Texts asserted;
    };
    // Values are cut toward zero: 2.75 gives 2 and -2.75 gives -2. Names are matched with their
    // case, so "Tower" in the third entry is unknown and gives type 6 with an assert, while its
    // missing property and radius give 1 and 0 silently. Without an entry each of the four getters
    // asserts once, and the target type adds the unknown group.
    const Row rows[] = {
        {1, "2 0 6.5 2", {}},
        {2, "5 1 4 -2", {}},
        {3, "6 1 0 3", {"!\"Unknown building group name!\""}},
        {0, "6 1 0 0", {"attr.isValid()", "!\"Unknown building group name!\"", "attr.isValid()", "attr.isValid()",
                        "attr.isValid()"}},
        {4, "6 1 0 0", {"attr.isValid()", "!\"Unknown building group name!\"", "attr.isValid()", "attr.isValid()",
                        "attr.isValid()"}},
    };
    for (const Row& row : rows) {
        const std::string args = "(Building.btAmplifyingTower, " + std::to_string(row.level) + ")";
        EXPECT_EQ(eval("BaseTotem:getInfo_targetType" + args + " .. ' ' .. BaseTotem:getInfo_targetProperty" + args +
                       " .. ' ' .. BaseTotem:getInfo_actionRadius" + args + " .. ' ' .. BaseTotem:getInfo_actionValue" +
                       args),
                  row.answers)
            << "level " << row.level;
        EXPECT_EQ(asserts.take(), row.asserted) << "level " << row.level;
    }
}

TEST_F(BaseTotemScriptTest, ADocumentWithoutTotemsAnswersTheFallbacksWithALogLine) {
    // The server's daily-rewards document carries no totem table; the second one has a table for another type only.
    const char* const withoutTable = "<key>update_time</key><string>22h</string>";
    const char* const otherTotem = "<key>buildings</key><dict><key>wall</key><array><dict/></array></dict>";
    for (const char* body : {withoutTable, otherTotem}) {
        star_base_test::setDocument(ctDailyRewards, body);
        const std::string args = "(Building.btAmplifyingTower, 1)";
        std::string answers;
        const std::string log = support::logOf([&] {
            // logOf returns the log, so the answers leave the lambda through the captured string.
            answers = eval("BaseTotem:getInfo_targetType" + args + " .. ' ' .. BaseTotem:getInfo_targetProperty" +
                           args + " .. ' ' .. BaseTotem:getInfo_actionRadius" + args +
                           " .. ' ' .. BaseTotem:getInfo_actionValue" + args);
        });
        // These are the fallbacks of a level without an entry, but here a log line reports the
        // cause and no assert is raised.
        EXPECT_EQ(answers, "6 1 0 0") << body;
        const char* const line =
            "BaseTotem: the daily_rewards document has no \"buildings\" table for \"amplifying_tower\".";
        EXPECT_NE(log.find(line), std::string::npos) << body;
        EXPECT_TRUE(asserts.take().empty()) << body;
    }
}

}  // namespace
