// Garbage, decorations and shields as the page scripts use them: removal with its refund and reward,
// selling, the kinds' actions, and the shield kinds' figures.

#include "sources/gameAPI/logic/shield/Shield.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "sources/gameAPI/protocol/proto/phantom_objects.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/tools/lua_support/base_exports/DecorationScriptExport.h"
#include "sources/tools/lua_support/base_exports/GarbageScriptExport.h"
#include "sources/tools/lua_support/base_exports/ShieldScriptExport.h"
#include "tests/sources/tools/lua_support/base_exports/base_script_rig.h"
#include "tests/support/export_reference.h"

namespace base_script_test {
namespace {

using gameAPI::Decoration;
using gameAPI::Garbage;
using gameAPI::Shield;
using gameAPI::resources::rtTitan;

// Lua chunks act on the garbage, decorations and shields of the game, and the text they return is
// checked together with the base's resources, the actions it queued and the assertions it raised.
// A test that needs a base fills a profile answer, loads it, pushes an object as a script global
// and runs a chunk on it. Config entries are edited before the chunk that depends on them.
// Actions, heard calls and assertions pile up until they are taken, so a take before the step
// under test drops what the setup left behind.
constexpr uint32_t kPodUid = 10;

// The returned record stays owned by the answer and must not be used once the answer is gone.
game_logic::garbage::Garbage* addGarbage(ProfileData& answer, uint32_t id, int32_t kind) {
    auto* garbage = answer.mutable_star_base()->add_garbages();
    garbage->set_id(id);
    garbage->mutable_position()->set_x(10);
    garbage->mutable_position()->set_y(10);
    // The protocol's value is one above the logic's kind, so kind 0 is sent as 1.
    garbage->set_type(static_cast<game_logic::garbage::GarbageType>(kind + 1));
    garbage->set_sprite(1);
    garbage->set_decal(1);
    return garbage;
}

class BaseObjectsExportTest : public BaseScriptTest {
protected:
    // A base of the mode with one drone pod, the titan given and one asteroid (UID 300).
    StarBase* loadBase(gameAPI::StarBaseMode mode, uint32_t titan) {
        ProfileData answer = builder::answerForMode(mode);
        builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, titan);
        builder::addBuild(answer, Building::btDronPod, kPodUid, 1, 50, 60);
        addGarbage(answer, 300, Garbage::gtAsteroid2);
        answer.mutable_player_info()->set_crystals(1000);
        StarBase* base = load(answer);
        // The listener has to come before heard(), because listen() creates the global table that
        // heard() reads and empties.
        listen(base);
        heard();
        takeActions();
        setGlobal("g", base->getGarbageByUID(300), "Garbage");
        return base;
    }

    // The asteroid's removal costs `cost` titan and takes `time`.
    static void setRemoval(int32_t cost, const char* time) {
        plist::Elem entry = plist::Elem(config::get(ctGarbage)).getElem("asteroid2");
        // A failed assertion returns from this helper only; the calling test goes on with the
        // entry unchanged.
        ASSERT_TRUE(entry.isValid());
        // The old keys are taken out first, so each is present once, with the test's value.
        for (const char* key : {"remove_cost_resource", "remove_cost", "remove_time"}) entry.removeElem(key);
        entry.addString("remove_cost_resource", "titan");
        entry.addInt("remove_cost", cost);
        entry.addString("remove_time", time);
    }
};

TEST_F(BaseObjectsExportTest, MethodTablesFollowTheirReferenceLists) {
    // The lists are compared whole, so one name too many or too few fails the test.
    EXPECT_EQ(support::registeredMethods<Garbage>(), support::referenceNames("Garbage"));
    EXPECT_EQ(support::registeredMethods<Decoration>(), support::referenceNames("Decoration"));
    EXPECT_EQ(support::registeredMethods<Shield>(), support::referenceNames("Shield"));
}

TEST_F(BaseObjectsExportTest, ACancelledRemovalGivesBackTheRestorePercent) {
    // The cost equals the titan given to the base, so starting the removal must bring the resource
    // to exactly 0.
    setRemoval(25, "1h");
    StarBase* base = loadBase(gameAPI::modeOwn, 25);
    // The calls in the return list run from left to right, so isRemoving and droneUID already see
    // the started removal. The 10 is kPodUid, the only pod on this base.
    EXPECT_EQ(run("return g:canRemove(), g:startRemove(), g:isRemoving(), g:droneUID()"), "true,true,true,10");
    EXPECT_EQ(base->getResource(rtTitan), 0);
    EXPECT_EQ(run("return g:getRemoveTime(), g:cancelRemove(), g:isRemoving(), g:hasDrone()"), "3600,true,false,false");
    EXPECT_EQ(base->getResource(rtTitan), 12) << "50 % of 25, rounded down";
    // The queries and the refund queue nothing of their own; just the start and the cancel are
    // sent.
    EXPECT_EQ(actionNames(takeActions()), (Strings{"garbage_remove_start", "garbage_remove_cancel"}));
}

TEST_F(BaseObjectsExportTest, AFinishedRemovalRewardsTheSquareRootOfItsTime) {
    struct Case {
        const char* time;
        int32_t seconds;
        int32_t experience;
    };
    // 6m40s is 400 seconds, whose root is exactly 20; the root of 10 is about 3.16 and is cut to
    // 3.
    for (const Case c : {Case{"6m40s", 400, 20}, Case{"10s", 10, 3}}) {
        setRemoval(5, c.time);
        StarBase* base = loadBase(gameAPI::modeOwn, 100);
        ASSERT_TRUE(base->start());
        // Read after the start, so that the difference below holds only what the removal brings.
        const int32_t exp = base->getExp();
        EXPECT_EQ(run("return g:startRemove(), g:getRemoveRemainedTime()"), "true," + std::to_string(c.seconds));
        // Each step is one second of clock and update, so the last one brings the remaining time
        // to zero.
        step(base, c.seconds);
        EXPECT_EQ(base->getExp(), exp + c.experience) << c.time;
        EXPECT_EQ(run("return g:getUID(), g:isRemoving(), g:asGarbage()"), "nil,nil,nil") << "the pile is gone";
        const Strings calls = heard();
        // The call is searched for among the others, since the base may report more than this
        // removal while it runs.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "onGarbageRemoved 300"), calls.end());
        // The base is stopped and released before the next turn edits the config and loads a new
        // one.
        base->stop();
        gameAPI::profile::releaseStarBase();
    }
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(BaseObjectsExportTest, RemovingAtOnceSendsTheKindsActionInOwnModeOnly) {
    struct Case {
        gameAPI::StarBaseMode mode;
        bool phantom;
        Strings actions;
        int32_t left;
    };
    // The last figure is the number of piles left: both removals in own mode leave 0, the refused
    // one in guest mode leaves 1.
    const Case cases[] = {
        {gameAPI::modeOwn, false, {"garbage_remove_force"}, 0},
        {gameAPI::modeOwn, true, {"remove_phantom_object"}, 0},
        {gameAPI::modeGuest, false, {}, 1},
    };
    for (const Case& c : cases) {
        ProfileData answer = builder::answerForMode(c.mode);
        if (c.phantom) {
            auto* phantom = answer.mutable_star_base()->add_phantom_objects();
            // The phantom takes the same UID as the asteroid would, so the lookup and the chunk
            // below serve both kinds.
            phantom->set_id(300);
            phantom->mutable_position()->set_x(20);
            phantom->mutable_position()->set_y(20);
            phantom->set_type(game_logic::phantom_objects::PHANTOM_ROCKET);
        } else {
            addGarbage(answer, 300, Garbage::gtAsteroid2);
        }
        StarBase* base = load(answer);
        takeActions();
        setGlobal("g", base->getGarbageByUID(300), "Garbage");
        // An empty text means that the method returned no values at all; a returned nil would read
        // "nil".
        EXPECT_EQ(run("return g:removeInstantly()"), "") << "no result";
        EXPECT_EQ(actionNames(takeActions()), c.actions) << c.phantom;
        EXPECT_EQ(base->getGarbagesCount(), c.left) << c.mode;
        // A refusal raises exactly one assertion, a removal none.
        EXPECT_EQ(asserts.take().size(), c.left == 1 ? 1u : 0u);
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(BaseObjectsExportTest, FallingIsSentOnce) {
    loadBase(gameAPI::modeOwn, 0);
    // The second setFallen finds the mark already set, answers false and queues nothing, which
    // leaves a single action.
    EXPECT_EQ(run("return g:hasFallen(), g:setFallen(), g:setFallen(), g:hasFallen()"), "false,true,false,true");
    EXPECT_EQ(actionNames(takeActions()), Strings{"garbage_mark_falled"});
}

TEST_F(BaseObjectsExportTest, SellingChangesTheBaseOnlyInOwnMode) {
    plist::Elem kind = plist::Elem(config::get(ctDecorations)).getElem("flag_usa");
    // The price is fixed at an odd number so that the rounding of the refund shows.
    kind.removeElem("cost_crystals");
    kind.addInt("cost_crystals", 25);
    StarBase* base = loadBase(gameAPI::modeOwn, 0);
    Decoration* flag = base->createDecoration(Decoration::dtFlagUSA, Vec2(20.0f, 20.0f));
    ASSERT_NE(flag, nullptr);
    takeActions();
    setGlobal("flag", flag, "Decoration");
    EXPECT_EQ(run("return flag:getDecorationType(), Decoration:getInfo_costCrystalsCount(18), flag:sell()"),
              "18,25,true");
    // Buying takes 25 and selling returns half of it, 12.5 cut to 12, so 987 of 1000 remain.
    EXPECT_EQ(base->getCrystals(), 1000 - 25 + 12);
    EXPECT_EQ(actionNames(takeActions()), Strings{"decoration_sell"});
    EXPECT_EQ(run("return flag:getUID(), flag:sell()"), "nil,nil") << "the handle outlives the decoration safely";

    // Both ways to sell must be refused on a visited base, each with one assertion and no action.
    for (const bool tutorial : {false, true}) {
        ProfileData answer = builder::answerForMode(gameAPI::modeGuest);
        auto* record = answer.mutable_star_base()->add_decorations();
        record->set_id(400);
        record->mutable_position()->set_x(20);
        record->mutable_position()->set_y(20);
        // The same shift by one as for garbage: kind 18 is sent as 19.
        record->set_type(static_cast<game_logic::decorations::DecorationType>(Decoration::dtFlagUSA + 1));
        StarBase* guest = load(answer);
        takeActions();
        ASSERT_EQ(guest->getDecorationsCount(), 1);
        setGlobal("flag", guest->getDecoration(0), "Decoration");
        EXPECT_EQ(run(tutorial ? "return flag:tutor_sell()" : "return flag:sell()"), "false");
        EXPECT_EQ(guest->getDecorationsCount(), 1) << "a visited base keeps its decoration";
        EXPECT_TRUE(takeActions().empty());
        EXPECT_EQ(asserts.take().size(), 1u);
    }
}

TEST_F(BaseObjectsExportTest, TheDecorationLimitAtAnyLevelIsReadAfterItsComplaint) {
    plist::Elem limits(config::get(ctDecorationLimit));
    limits.removeElem("flag_usa");
    plist::Elem usa = limits.addArray("flag_usa");
    // The limits are array elements, so they are added without a key.
    for (const int32_t limit : {3, 4, 5}) usa.addInt(nullptr, limit);
    // This is the text of the failed condition as the assertion reports it, so it must match the
    // model's source to the letter.
    const std::string complaint =
        "limitElem.isValid() && headquartersLevel < limitElem.getNumElems() && headquartersLevel >= 1";
    struct Case {
        int32_t level;
        const char* answer;
        bool complains;
    };
    // The level indexes the array directly: level 1 reads the second limit, 4. Level 0 breaks the
    // lower bound, yet its element exists and 3 is answered after the complaint. Levels 3 and -1
    // have no element and give 0.
    const Case cases[] = {{0, "3", true}, {1, "4", false}, {2, "5", false}, {3, "0", true}, {-1, "0", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(run("return Decoration:getInfo_maxCount(Decoration.dtFlagUSA, " + std::to_string(c.level) + ")"),
                  c.answer)
            << c.level;
        EXPECT_EQ(asserts.take(), c.complains ? Strings{complaint} : Strings{}) << c.level;
    }
}

TEST_F(BaseObjectsExportTest, ShieldKindsAnswerInSeconds) {
    struct Case {
        int32_t type;
        std::string name;
    };
    for (const Case& c : {Case{0, "one_day"}, Case{1, "two_days"}, Case{2, "week"}, Case{3, "after_battle"}}) {
        const std::string call = "(" + std::to_string(c.type) + ")";
        // The script's figures are compared with the direct C++ calls, so this checks the binding;
        // the values themselves are checked further down.
        EXPECT_EQ(run("return Shield:getInfo_shieldDurationDays" + call + ", Shield:getInfo_shieldReloadDays" + call +
                      ", Shield:getInfo_shieldCrystalCost" + call + ", Shield:getTypeName" + call),
                  std::to_string(Shield::getInfo_shieldDurationDays(c.type)) + "," +
                      std::to_string(Shield::getInfo_shieldReloadDays(c.type)) + "," +
                      std::to_string(Shield::getInfo_shieldCrystalCost(c.type)) + "," + c.name);
    }
    // Despite the names ending in Days, the figures are seconds: 86400 for one day and 604800 for
    // a week.
    EXPECT_EQ(Shield::getInfo_shieldDurationDays(Shield::stOneDay), 86400);
    EXPECT_EQ(Shield::getInfo_shieldDurationDays(Shield::stWeek), 7 * 86400);
    EXPECT_EQ(run("return Shield:getTypeName(4)"), "");
    // Nothing was taken before, so this also proves that the four valid kinds raised no assertion;
    // the one here comes from kind 4.
    EXPECT_EQ(asserts.take().size(), 1u);
}

}  // namespace
}  // namespace base_script_test
