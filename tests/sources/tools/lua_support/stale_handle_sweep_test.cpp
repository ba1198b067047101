// The sweep over every registered script class: a handle obtained the way scripts obtain it, kept after its owner
// ended, answers every method as the class table itself does (nil for an instance method) and reads no freed memory.

#include <map>
#include <string>

#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "sources/gameAPI/logic/Duel/DuelInfo.h"
#include "sources/gameAPI/logic/Duel/DuelState.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeague.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorBuildInfo.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"
#include "sources/gameAPI/logic/Surfaces/Surfaces.h"
#include "sources/gameAPI/logic/WarGames/WarGames.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/shield/Shield.h"
#include "sources/gameAPI/protocol/proto/heroes.pb.h"
#include "tests/sources/gameAPI/logic/modules_rig.h"
#include "tests/sources/tools/lua_support/game_script_rig.h"

namespace {

namespace builder = support::profile_builder;
using gameAPI::StarBase;
using star_base_test::ModuleFixture;

// The sample own base with a hero at the headquarters, a module and a locked box in the inventory and an active
// quest, so that a handle of each of them can be obtained.
star_base_test::ProfileData sweptBase() {
    // The additions below exist for particular expressions in kObtained. Removing one makes that
    // expression yield no object, and the sweep then fails on that class.
    star_base_test::ProfileData answer = builder::sampleOwnBase();
    auto* hero = builder::findBuild(answer, 1)->add_heroes();
    // TANK is the hero that "StarBaseHelper:getHeroByType(0)" asks for, as heroes.tank is 0 in
    // scripts.
    hero->set_hero_type(game_logic::heroes::TANK);
    hero->set_level(1);
    *answer.mutable_star_base()->mutable_modules() =
        star_base_test::playerModules(4, {ModuleFixture{11, gameAPI::Module::tUnitMarine, gameAPI::Module::tRare, 3}});
    // The box has to come after the assignment above, which replaces the whole modules record and
    // would wipe out a box added earlier.
    star_base_test::addBox(*answer.mutable_star_base()->mutable_modules(), 12, gameAPI::Module::tRare);
    auto* quest = answer.add_quests();
    // The name and the group must match the quest document that the sweep test installs, and the
    // group also appears in the expression "QuestsHelper:getActiveQuest('side')". Changing one of
    // them means changing all.
    quest->set_name("gate");
    quest->set_group("side");
    return answer;
}

// How a script reaches a live object of each class on that base (a Lua expression).
const std::map<std::string, std::string> kObtained = {
    {"StarBase", "StarBaseHelper:getStarBase()"},
    {"Building", "StarBaseHelper:getBuilding(1)"},
    {"StarPort", "StarBaseHelper:getStarBase():getStarportAtIndex(0)"},
    {"Garbage", "StarBaseHelper:getGarbageByIndex(0)"},
    {"CorporationInfo", "StarBaseHelper:getCorporationInfo()"},
    {"PlayerInfo", "StarBaseHelper:getStarBase():getPlayerInfoPtr()"},
    {"PremiumAdvisor", "StarBaseHelper:getPremiumAdvisor()"},
    {"PlayerRank", "StarBaseHelper:getPlayerRankHelper()"},
    {"PlayerLeague", "StarBaseHelper:getPlayerLeague()"},
    {"SpecialOffers", "StarBaseHelper:getSpecialOffersPtr(0)"},
    {"Surfaces", "StarBaseHelper:getSurfacesPtr()"},
    {"AttackInfo", "StarBaseHelper:getAttackInfoPtr()"},
    {"WarGames", "StarBaseHelper:getWarGames()"},
    {"CorporateWars", "StarBaseHelper:getCorporatWars()"},
    {"DuelInfo", "StarBaseHelper:getCurrentDuelInfo()"},
    {"Inventory", "ModulesInventoryHelper:getBaseInventory()"},
    {"DuelState", "StarBaseHelper:getCurrentDuelInfo():getCurrentDuelState()"},
    {"DailyRewards", "DailyRewardsHelper:getDailyRewardsHelper()"},
    {"Missions", "MissionsHelper:getMissionsHelper()"},
    {"Hero", "StarBaseHelper:getHeroByType(0)"},
    {"Module", "ModulesInventoryHelper:getBaseInventory():getModule(0)"},
    {"LockedBox", "ModulesInventoryHelper:getBaseInventory():getLockedBox(0)"},
    {"Quest", "QuestsHelper:getActiveQuest('side')"},
};
// The same on a base of the layout editor's mode with a tower preset.
const std::map<std::string, std::string> kObtainedInEditor = {
    {"StarBaseEditor_BuildInfo", "StarBaseHelper:editorGetGroupBuilding(0, 0)"},
};

// A second base is needed because a base has a single mode, and the layout editor's building
// records are asked for on one in modeEditor.
star_base_test::ProfileData editorBase() {
    star_base_test::ProfileData answer = builder::answerForMode(gameAPI::modeEditor);
    // The tower gives the editor a building to hand out; "editorGetGroupBuilding(0, 0)" has to
    // return a record and not nil.
    builder::addBuild(answer, gameAPI::Building::btGattlingTower, 5, 2, 20, 20);
    return answer;
}

// Classes the sweep does not reach, and why.
constexpr const char* kStatic = "static: scripts call it on its class table; no object of it is pushed";
// These reasons are text for the reader. The listing test looks only at the keys of the map below,
// so a class that changes its nature needs its reason corrected by hand.
constexpr const char* kValue = "value: the handle holds its own copy, which nothing else can end";
constexpr const char* kUi = "pooled UI element or page: the page tests end them under scripts (gui_page_test)";
constexpr const char* kEngine = "engine object from a pool or a live cell: swept by the engine's script tests";
constexpr const char* kScene = "scene object or logic: needs the map; the battle and input tests end them under scripts";
// The sweep requires the handle from "StarBaseHelper:getBuilding(1)" to have the class Building,
// so fetching a building that way does not give a handle of one of these derived classes.
constexpr const char* kOwnClass = "pushed as its own class only to its scene object's setAPI (game_test) or not on "
                                  "the sample base";
constexpr const char* kNetwork = "a server or chat answer lent to one callback; the network tests cover it";
// The keys are the names under which classes are registered. A class that becomes reachable on one
// of the sample bases moves from here to kObtained or kObtainedInEditor, and has to leave this map
// when it does, since being in two maps fails the listing test.
const std::map<std::string, std::string> kNotReached = {
    {"StarBaseHelper", kStatic},
    {"BaseStorage", kStatic},
    {"BaseMine", kStatic},
    {"BaseTower", kStatic},
    {"MineBoostHelper", kStatic},
    {"Shield", kStatic},
    {"BaseTotem", kStatic},
    {"WallsHelper", "one object for the whole run"},
    {"MatchLogsHelper", kStatic},
    {"MiniBoostsHelper", kStatic},
    {"DroneBonusesHelper", kStatic},
    {"DailyRewardsHelper", kStatic},
    {"EventsHelper", kStatic},
    {"UnitsHelper", kStatic},
    {"ModulesInventoryHelper", kStatic},
    {"TutorialHelper", kStatic},
    {"TutorialManagerHelper", kStatic},
    {"TutorialModuleHelper", kStatic},
    {"CorporationCrystalsShop", kStatic},
    {"TechsHelper", kStatic},
    {"QuestsHelper", kStatic},
    {"ModulesSupplyPacksShop", kStatic},
    {"UnlocksHelper", kStatic},
    {"ResourcesShop", kStatic},
    {"RevengeHelper", kStatic},
    {"HeroesHelper", kStatic},
    {"AchievementsHelper", kStatic},
    {"PlayerRewardsHelper", kStatic},
    {"MissionsHelper", kStatic},
    {"SoundManagerHelper", kStatic},
    {"MusicManager", kStatic},
    {"Elem", kValue},
    {"TimeDate", kValue},
    {"UIElement", kUi},
    {"UIPImage", kUi},
    {"UIPButton", kUi},
    {"UIPText", kUi},
    {"UIPBar", kUi},
    {"UIPScaledBg", kUi},
    {"UIPScroller", kUi},
    {"UIPSlider", kUi},
    {"UIPTextEdit", kUi},
    {"UIPTouchWall", kUi},
    {"UIPClipRect", kUi},
    {"UIListener", kUi},
    {"BasePage", kUi},
    {"Sprite", kEngine},
    {"AnimSprite", kEngine},
    {"GameSprite", kEngine},
    {"GameSpriteTemplate", kEngine},
    {"GameSpriteAffector", kEngine},
    {"GameSpriteListener", kEngine},
    {"AffectorWrapper", kEngine},
    {"Texture", kEngine},
    {"Material", kEngine},
    {"Entity", kEngine},
    {"RenderHelper", kEngine},
    {"GameSound", kEngine},
    {"GameSound_AffectorWrapper", kEngine},
    {"GameLuaObject", kScene},
    {"GamePosition", kScene},
    {"Path", kScene},
    {"BasicUpdateLogic", kScene},
    {"TimedEventsUpdater", kScene},
    {"UnitUpdateLogic", kScene},
    {"HeroUpdateLogic", kScene},
    {"DronUpdateLogic", kScene},
    {"BuildingUpdateLogic", kScene},
    {"GatlingUpdateLogic", kScene},
    {"PlasmaUpdateLogic", kScene},
    {"TeslaUpdateLogic", kScene},
    {"RocketLauncherUpdateLogic", kScene},
    {"MultiRocketUpdateLogic", kScene},
    {"AntiAirUpdateLogic", kScene},
    {"TechUpdateLogic", kScene},
    {"KineticArmorUpdateLogic", kScene},
    {"AirStrikeUpdateLogic", kScene},
    {"EarthquakeUpdateLogic", kScene},
    {"FuryUpdateLogic", kScene},
    {"EmpStrikeUpdateLogic", kScene},
    {"NanoHealUpdateLogic", kScene},
    {"TeleportUpdateLogic", kScene},
    {"EnergyShieldUpdateLogic", kScene},
    {"DurtyBombUpdateLogic", kScene},
    {"HackingUpdateLogic", kScene},
    {"Headquarters", kOwnClass},
    {"DronPod", kOwnClass},
    {"TitanMine", kOwnClass},
    {"EnergyGenerator", kOwnClass},
    {"TitanStorage", kOwnClass},
    {"EnergyStorage", kOwnClass},
    {"CommandCenter", kOwnClass},
    {"HeroPad", kOwnClass},
    {"TechCenter", kOwnClass},
    {"Academy", kOwnClass},
    {"HeavyVehicleFactory", kOwnClass},
    {"GattlingTower", kOwnClass},
    {"RocketLauncher", kOwnClass},
    {"AntiAircraftTower", kOwnClass},
    {"PlasmaTower", kOwnClass},
    {"MachineShop", kOwnClass},
    {"TeslaTower", kOwnClass},
    {"MultiRocket", kOwnClass},
    {"Wall", kOwnClass},
    {"ShellSquadron", kOwnClass},
    {"AtomicCavalry", kOwnClass},
    {"TechForceZeta", kOwnClass},
    {"AmplifyingTower", kOwnClass},
    {"HelicopterPlatform", kOwnClass},
    {"CorporateHQ", kOwnClass},
    {"Decoration", kOwnClass},
    {"BaseUnitResearch", kOwnClass},
    {"protocol_Action", kValue},
    {"CorporateWars_LogoInfo", "a war's logos come with its own server answer: none on the sample base"},
    {"PlayerRating", "the rank record of a match log or a revenge: none on the sample base; PlayerRank is swept"},
    {"MatchLog", "match logs come with their own server answers: none on the sample base"},
    {"WarGames_AttackInfo", "war game attacks come with their own server answer: none on the sample base"},
    {"MiniBoosts", "an attack's mini boosts come with its own server answer"},
    {"StarBaseEditor", kStatic},
    {"OfferForAdvisor", "one object for the whole run"},
    {"Response", kNetwork},
    {"chat_AbstractMessageResponse", kNetwork},
};

// Every method of each class in `handles` called on its handle and on the class table; the differences, one a line.
constexpr const char* kStaleCalls = R"((function()
    local function pack(...) return {n = select("#", ...), ...} end
    local function same(a, b)
        if a.n ~= b.n or a[1] ~= b[1] then return false end
        for i = 2, a.n do
            if type(a[i]) ~= type(b[i]) then return false end
            if type(a[i]) ~= "table" and type(a[i]) ~= "userdata" and a[i] ~= b[i] then return false end
        end
        return true
    end
    local function show(r)
        local parts = {}
        for i = 1, r.n do parts[#parts + 1] = tostring(r[i]) end
        return table.concat(parts, " ")
    end
    local wrong = {}
    local names = {}
    for cls in pairs(handles) do names[#names + 1] = cls end
    table.sort(names)
    for _, cls in ipairs(names) do
        local class, handle = _G[cls], handles[cls]
        local methods = {}
        for name, fn in pairs(class) do
            if type(fn) == "function" and name ~= "__gc" then methods[#methods + 1] = name end
        end
        table.sort(methods)
        for _, name in ipairs(methods) do
            local stale = pack(pcall(class[name], handle))
            local asClass = pack(pcall(class[name], class))
            if not same(stale, asClass) then
                wrong[#wrong + 1] = cls .. ":" .. name .. " answers " .. show(stale) .. " not " .. show(asClass)
            end
        end
    end
    return table.concat(wrong, "\n")
end)())";

// Compares a handle whose owner is gone with the class table it belongs to. The order inside
// staleAnswers() is what makes a handle stale: load, obtain the handles while the objects live,
// release the base, and only then call. The handles stay in the script global `handles`
// throughout, where kStaleCalls finds them by class name.
class StaleHandleSweep : public GameScriptTest {
protected:
    // Loads the base, obtains a handle of each class, releases the base, then calls every method of each class on
    // its stale handle; the calls whose answers differ from the class table's.
    std::string staleAnswers(star_base_test::ProfileData answer, const std::map<std::string, std::string>& obtained) {
        // The text returned for a failed load is not empty, so the caller's comparison with ""
        // fails instead of passing a sweep that never ran.
        if (!load(std::move(answer))) return "<no base>";
        star_base_test::takeActions();
        // A global table keeps the handles from being collected between the separate eval() calls
        // and past the release of the base. Each sweep starts with a new table, so handles of an
        // earlier base are not called again.
        run("handles = {}");
        // The expressions run in the map's alphabetical order and not in the order written, so
        // none of them may rely on another having run before it.
        for (const auto& [cls, expression] : obtained) {
            // getmetatable() returns the metatable's __metatable field, which is the class table,
            // so this proves both that an object came back and that it has the expected class. For
            // nil the comparison is false and the assignment leaves no key, so that class fails
            // here and is left out of the calls below. The check does not stop the loop, and the
            // remaining classes are still obtained.
            EXPECT_EQ(eval("(function() handles." + cls + " = " + expression + " return getmetatable(handles." + cls +
                           ") == " + cls + " end)()"),
                      "true")
                << cls << " from " << expression;
        }
        // The owner ends: the base is released, and every record of it goes with it.
        gameAPI::profile::releaseStarBase();
        // From here on the handles outlive their objects. Capture starts only now, so messages
        // from loading and obtaining are not swallowed, while those of the many calls below are.
        logCapture.start();
        // Each method is called through pcall with the handle and then with the class table as its
        // only argument, so a raised error becomes a result to compare and does not end the sweep.
        // Two answers match when the number of values, the success flag and each further value
        // agree; tables and userdata are compared by type only, since two calls may build separate
        // ones. Returning nil and returning nothing differ, as the count is 2 in one case and 1 in
        // the other.
        const std::string mismatches = eval(kStaleCalls);
        // Ends the capture and throws the text away; the sweep judges answers, not messages.
        logCapture.take();
        // Empty when all answers agree. Otherwise it has one line for each differing method,
        // sorted by class and method, so a failure reads the same from run to run.
        return mismatches;
    }
};

// Keeps the sweep complete as classes are added: a newly registered class fails here until someone
// writes down how to obtain it or why it is not reached.
TEST_F(StaleHandleSweep, EveryClassIsObtainedOrListedWithItsReason) {
    const LuaRegList& classes = luaZev::getClassesList();
    for (int i = 0; i < classes.size(); ++i) {
        const std::string name = classes[i].name;
        // Each map contributes 0 or 1, so the sum must be exactly 1. Quest counts once through
        // kObtained and Shield once through kNotReached; a class entered in both would give 2.
        const size_t ways = kObtained.count(name) + kObtainedInEditor.count(name) + kNotReached.count(name);
        // The two checks are separate so that the message tells a forgotten class from one listed
        // in two maps.
        EXPECT_NE(ways, 0u) << name << " is neither obtained nor listed";
        EXPECT_LE(ways, 1u) << name << " is listed twice";
    }
}

TEST_F(StaleHandleSweep, AHandleWhoseOwnerEndedAnswersAsTheClassTableDoes) {
    // Both documents are installed before the first load, as the module, the box and the quest in
    // the sample answer refer to what they define.
    star_base_test::setDocument(ctModules, star_base_test::modulesDocumentBody());
    // Defines a single quest "gate" in the group "side", the pair that sweptBase() puts into the
    // player's answer.
    star_base_test::setDocument(ctQuests, "<key>side</key><array><dict><key>name</key><string>gate</string><key>action"
                                          "</key><string>client_manual</string><key>amount</key><integer>10</integer>"
                                          "</dict></array>");
    // Comparing with an empty string prints the full list of differing methods on failure, not
    // just that there was one.
    EXPECT_EQ(staleAnswers(sweptBase(), kObtained), "");
    // The second sweep loads its own base after the first has released the other, so the two never
    // overlap.
    EXPECT_EQ(staleAnswers(editorBase(), kObtainedInEditor), "");
    // Assertions recorded during the sweeps are discarded and not compared: only the answers
    // matter here.
    asserts.take();
}

}  // namespace
