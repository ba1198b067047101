// The game's constant tables: names in registration order against the reference lists, values read from a real
// script state, class tables sharing their constants with their methods, and the stack left as it was.

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"
#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "sources/gameAPI/logic/Duel/DuelState.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogList.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/logic/WarGames/WarGames.h"
#include "sources/gameAPI/logic/advisors/BaseAdvisor.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/shield/Shield.h"
#include "tests/sources/tools/lua_support/game_script_rig.h"
#include "tests/support/export_reference.h"

namespace {

// The tables in registration order; SpecialOffers is filled in two runs.
const std::vector<std::string> kTableOrder = {
    "StarBase",   "resources",     "AttackInfo",    "Building",     "BaseTotem",      "Shield",
    "Garbage",    "Decoration",    "units",         "heroes",       "HeroAbility",    "techs",
    "BaseAdvisor", "MatchLogList", "Quest",         "SpecialOffers", "DuelState",     "Module",
    "SpecialOffers", "MiniBoost",  "WarGames",      "CorporateWars", "DailyRewards",  "Missions",
    "PlayerRank", "SeasonState",   "RecruitinigFilter", "RecruitingStatus", "UnlockType", "UnlockState"};

// Fixture for the constant tables, looking at them from two sides. runs() reads the C++
// registration list without touching Lua, while numbersIn() and the inherited eval() ask the
// script state that SetUp filled from the registered interface. A test that compares both sides
// shows that what was listed is also what scripts see. The script state is destroyed in TearDown,
// so a test may overwrite globals without disturbing the next one.
struct GameConstantsTest : GameScriptTest {
    // The constants of the game's tables in registration order, grouped into runs of one table.
    static std::vector<std::pair<std::string, std::vector<std::string>>> runs() {
        std::vector<std::pair<std::string, std::vector<std::string>>> runs;
        const LuaRegList& enums = luaZev::getEnumsList();
        for (int i = 0; i < enums.size(); ++i) {
            const char* table = enums[i].table;
            // The null check has to stay first, since std::find compares the pointer with
            // std::string. An entry of a table that kTableOrder does not name is skipped too, so a
            // newly registered table enters these tests only once its name is added there.
            if (!table || std::find(kTableOrder.begin(), kTableOrder.end(), table) == kTableOrder.end()) continue;
            // A new run starts when the table differs from that of the last kept entry, not when
            // the table is new. SpecialOffers therefore yields two runs, because Module's
            // constants stand between its two stretches. Skipped entries do not break a run.
            if (runs.empty() || runs.back().first != table) runs.push_back({table, {}});
            runs.back().second.push_back(enums[i].name);
        }
        return runs;
    }
    // The number of numeric fields of a global table.
    static int numbersIn(const char* table) {
        // The Lua text is a function called on the spot, because eval() wraps its argument in
        // "return tostring(...)" and so accepts only an expression. Should the table be missing,
        // eval() records a failure and returns "<error>", on which std::stoi throws.
        return std::stoi(eval(std::string("(function() local n = 0 for _, v in pairs(") + table +
                              ") do if type(v) == 'number' then n = n + 1 end end return n end)()"));
    }
};

TEST_F(GameConstantsTest, TablesAndNamesComeInTheirOrder) {
    std::vector<std::string> order;
    std::vector<std::string> specialOffers;
    size_t total = 0;
    for (const auto& [table, names] : runs()) {
        order.push_back(table);
        total += names.size();
        // The names of both SpecialOffers runs are collected and compared after the loop, since
        // the reference keeps them as one list. Comparing each run by itself would fail on both.
        if (table == "SpecialOffers") {
            specialOffers.insert(specialOffers.end(), names.begin(), names.end());
            continue;
        }
        EXPECT_EQ(names, support::referenceNames(table + ".constants")) << table;
    }
    // Compares 30 runs, not 30 tables: SpecialOffers must appear at both of its places, so moving
    // either stretch in the registration breaks this.
    EXPECT_EQ(order, kTableOrder);
    EXPECT_EQ(specialOffers, support::referenceNames("SpecialOffers.constants"));
    // Both SpecialOffers runs count towards the total. Adding or removing a constant in one of the
    // listed tables means changing this number as well as the reference list.
    EXPECT_EQ(total, 377u);
}

TEST_F(GameConstantsTest, ScriptsReadTheProgramsValues) {
    // Values are text because eval() passes results through tostring.
    struct Row {
        const char* expression;
        const char* value;
    };
    const Row rows[] = {
        {"Building.numBuildingTypes", "36"},  {"Building.btHeroPad", "35"},
        {"Building.btCommandCenter", "8"},    {"Building.btStarPort", "9"},
        {"Building.bgNone", "0"},             {"Building.btHeadquarters", "0"},
        {"Building.btTechCenter", "34"},      {"Building.btAtomicCavalry", "4"},
        {"Building.numBuildingGroups", "6"},  {"StarBase.numModes", "6"},
        {"StarBase.numReplayTypes", "6"},     {"StarBase.ReplayRevenge", "5"},
        {"Garbage.numGarbageTypes", "24"},    {"Garbage.gtOldGenerator", "13"},
        {"Decoration.dtFlagUSA", "18"},       {"Decoration.numDecorationTypes", "28"},
        {"Shield.stAfterBattle", "3"},        {"BaseTotem.tpNumProperties", "1"},
        {"units.atOwn", "0"},                 {"units.utMarine", "0"},
        {"units.ttGround", "0"},              {"units.atDamage", "0"},
        {"units.dtUnit", "0"},                {"units.pttClosest", "0"},
        {"units.numUnitTypes", "10"},         {"heroes.tank", "0"},
        {"heroes.healer", "2"},               {"heroes.numHeroTypes", "3"},
        {"HeroAbility.numHeroAbilities", "3"}, {"techs.ttHacking", "9"},
        {"techs.ttUnits", "2"},               {"techs.numObjectsGroups", "8"},
        {"Module.numTypes", "35"},            {"Module.tTechHacking", "25"},
        {"Module.tsNumSubTypes", "3"},        {"Module.numTiers", "3"},
        {"Module.aShield", "3"},              {"MiniBoost.mbpDamageUnit", "4"},
        {"MiniBoost.mbpDamageBuild", "5"},    {"CorporateWars.FAIL_RESULTS", "-1"},
        {"CorporateWars.STATUS_NUM", "5"},    {"SpecialOffers.numSyncActionTypes", "17"},
        {"SpecialOffers.SOT_END", "5"},       {"Quest.atStarPortCapacity", "7"},
        {"DailyRewards.drTypes", "7"},        {"Missions.dmTypes", "11"},
        {"PlayerRank.GeneralOfGalaxy", "19"}, {"RecruitinigFilter.PlayerRank", "1"},
        {"UnlockState.NOTLOADED", "0"},       {"UnlockType.NUM", "17"},
        {"SeasonState.Finish", "3"},          {"AttackInfo.sBattle", "4"},
    };
    // A constant missing from an existing table reads as "nil" and shows up as a plain mismatch.
    // If the table itself is missing, the expression raises an error and eval() answers "<error>".
    // The other rows still run either way.
    for (const Row& row : rows) EXPECT_EQ(eval(row.expression), row.value) << row.expression;
}

TEST_F(GameConstantsTest, ClassTablesHoldTheirConstantsBesideTheirMethods) {
    // Four numeric fields here and four fields of any kind in the next check together prove that
    // the table has no other entries.
    EXPECT_EQ(numbersIn("resources"), 4);
    EXPECT_EQ(eval("(function() local n = 0 for _ in pairs(resources) do n = n + 1 end return n end)()"), "4")
        << "a plain table holds nothing but its constants";
    // The 34 cover both registration runs: the second run has to add to the table the first one
    // filled, not replace it.
    EXPECT_EQ(numbersIn("SpecialOffers"), 34);
    EXPECT_EQ(eval("type(AttackInfo.getStatus) .. ' ' .. AttackInfo.sFinished"), "function 6");
    // Every class table is what its objects' metatable looks methods up in and gives as theirs: an object reads the
    // constants through it.
    const std::vector<std::string> classTables = {"StarBase", "Building", "BaseTotem", "Shield", "Garbage",
                                                  "Decoration", "AttackInfo", "Quest", "SpecialOffers",
                                                  "DuelState", "Module", "WarGames", "CorporateWars",
                                                  "DailyRewards", "Missions", "PlayerRank"};
    for (const std::string& table : classTables) {
        // Four values go on the stack: the metatable, its __index, its __metatable and the global
        // class table. The comparisons below count down from the top, so the order of these pushes
        // matters, and the final pop removes all four.
        luaL_getmetatable(L(), ("luaL_" + table).c_str());
        lua_getfield(L(), -1, "__index");
        lua_getfield(L(), -2, "__metatable");
        lua_getglobal(L(), table.c_str());
        // lua_rawequal compares identity without calling metamethods, so an equal-looking copy of
        // the class table would not pass.
        EXPECT_TRUE(lua_istable(L(), -1) && lua_rawequal(L(), -1, -2) && lua_rawequal(L(), -1, -3)) << table;
        lua_pop(L(), 4);
    }
    // The container is constructed in memory owned by Lua. lua_setmetatable takes the metatable
    // off the stack and lua_setglobal takes the userdata, so nothing is left behind. The null
    // pointer is enough because constants come from the class table through __index and need no
    // object.
    new (lua_newuserdata(L(), sizeof(LuaPtrContainer))) LuaPtrContainer(nullptr);  // a handle without a base
    luaL_getmetatable(L(), "luaL_StarBase");
    lua_setmetatable(L(), -2);
    lua_setglobal(L(), "starBase");
    EXPECT_EQ(eval("starBase.modeOwn .. ' ' .. starBase.modeEditor"), "0 5");
}

TEST_F(GameConstantsTest, RegisteringLeavesTheStackAsItWas) {
    // Each table's first constant, and a later one, into fresh globals: the plain table and the class
    // table are made then, and the stack keeps its height.
    ASSERT_TRUE(run("resources = nil units = nil Shield = nil"));
    // The 7 is checked again after all callbacks have run, which shows that they left the caller's
    // value in place as well as the height unchanged.
    lua_pushinteger(L(), 7);  // something of the caller's on the stack
    const LuaRegList& enums = luaZev::getEnumsList();
    int ran = 0;
    for (int i = 0; i < enums.size(); ++i) {
        const LuaRegEntry& entry = enums[i];
        if (!entry.table) continue;
        const std::string table = entry.table;
        // Two plain tables and one class table are enough to go through both ways of creating a
        // table.
        if (table != "resources" && table != "units" && table != "Shield") continue;
        const int top = lua_gettop(L());
        entry.callback(L(), entry);
        EXPECT_EQ(lua_gettop(L()), top) << table << "." << entry.name;
        ++ran;
    }
    // Makes sure the loop really ran: resources gives 4, units 26 and Shield 4, so 34 callbacks.
    // Without it, a renamed table would leave the height checks with nothing to test.
    EXPECT_EQ(ran, 4 + 26 + 4);
    EXPECT_EQ(lua_tointeger(L(), -1), 7);
    lua_pop(L(), 1);
    EXPECT_EQ(eval("resources.numResourceTypes .. ' ' .. units.pttFavorite .. ' ' .. Shield.stWeek"), "3 1 2");
    // The metatable in the registry survived when the global Shield was set to nil. The callback
    // must put that same table back into the global; a fresh one would hold the constants, but
    // handles of the class would not see them.
    luaL_getmetatable(L(), "luaL_Shield");
    lua_getfield(L(), -1, "__index");
    lua_getglobal(L(), "Shield");
    EXPECT_TRUE(lua_rawequal(L(), -1, -2)) << "a class table is found again through its class's metatable";
    lua_pop(L(), 3);
    ASSERT_TRUE(run("resources = 5"));
    // Capture begins after the script has run, so the text searched below comes from the callback
    // alone.
    logCapture.start();
    for (int i = 0; i < enums.size(); ++i) {
        if (enums[i].table && std::string(enums[i].table) == "resources") {
            const int top = lua_gettop(L());
            enums[i].callback(L(), enums[i]);
            EXPECT_EQ(lua_gettop(L()), top);
            // The first resources entry is enough, since each of them would meet the same number
            // in place of a table.
            break;
        }
    }
    EXPECT_EQ(eval("resources"), "5") << "a global that is no table is left alone";
    EXPECT_NE(logCapture.take().find("global 'resources' is not a table"), std::string::npos);
}

}  // namespace
