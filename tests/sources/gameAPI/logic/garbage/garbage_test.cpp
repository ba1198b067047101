// Garbage: loading, the drone's removal with its cost, refund and reward, removal at once and what the server
// and the scripts are told.

#include "sources/gameAPI/logic/garbage/Garbage.h"

#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Garbage;
using gameAPI::resources::rtTitan;
using Strings = std::vector<std::string>;

// Uid of the single drone pod that ownBase builds. The removal test compares it with droneUID() to
// see that the pile names the pod its drone came from.
constexpr uint32_t kPodUid = 10;

// Appends one garbage record and returns it, so that a test can override a field before loading.
// The wire type is one above the client kind, hence the kind + 1; gtOldGenerator, sent as 14, is
// kind 13. Position (10, 10) in the record loads as (12, 12).
game_logic::garbage::Garbage* addGarbage(ProfileData& answer, uint32_t id, int32_t kind, int32_t x, int32_t y) {
    auto* garbage = answer.mutable_star_base()->add_garbages();
    garbage->set_id(id);
    garbage->mutable_position()->set_x(x);
    garbage->mutable_position()->set_y(y);
    garbage->set_type(static_cast<game_logic::garbage::GarbageType>(kind + 1));
    garbage->set_sprite(1);
    garbage->set_decal(1);
    garbage->set_fallen(false);
    garbage->set_crystals_count(0);
    return garbage;
}

class GarbageTest : public StarBaseTest {
protected:
    // An own base with one drone pod and the titan given in the headquarters.
    ProfileData ownBase(uint32_t titan) {
        // The titan goes into the headquarters' record, builds(0), before loading, so the base
        // starts with exactly this amount. The one pod gives a single drone, which makes a second
        // removal impossible while the first runs.
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, titan);
        builder::addBuild(answer, Building::btDronPod, kPodUid, 1, 50, 60);
        return answer;
    }

    // The kind's removal: its cost in titan and its time.
    static void setRemoval(const char* kind, int32_t cost, const char* time) {
        // The entry is edited in the garbage table itself, so the call has to come before the
        // removal is started. An unknown kind stops this helper at the assertion, but not the test
        // that called it.
        plist::Elem entry = plist::Elem(config::get(ctGarbage)).getElem(kind);
        ASSERT_TRUE(entry.isValid()) << kind;
        // The old keys go first, so that the values added below are the only ones under their
        // names.
        for (const char* key : {"remove_cost_resource", "remove_cost", "remove_time"}) entry.removeElem(key);
        entry.addString("remove_cost_resource", "titan");
        entry.addInt("remove_cost", cost);
        entry.addString("remove_time", time);
    }

    // Loads the base and attaches the script listener, then empties both the heard lines and the
    // queued actions. What a test takes afterwards therefore comes from its own calls and not from
    // loading.
    StarBase* listened(ProfileData answer) {
        StarBase* base = load(std::move(answer));
        base->setListener(scripts.makeListener());
        scripts.take();
        takeActions();
        return base;
    }

    ScriptHandler scripts;
};

TEST_F(GarbageTest, LoadedPicturesComeIntoRange) {
    struct Case {
        int32_t kind;
        uint32_t sprite, decal;
        int32_t loadedSprite, loadedDecal;
    };
    // Sprite 7 of the third satellite loads as 3 while its sprite 4 stays 4, so the range depends
    // on the kind; a zero sprite becomes 1. Decal 5 is kept, while 6, 10 and 0 all load as 1.
    const Case cases[] = {
        {Garbage::gtAsteroid1, 3, 5, 1, 5},
        {Garbage::gtSatellite3, 7, 6, 3, 1},
        {Garbage::gtShip3, 0, 10, 1, 1},
        {Garbage::gtSatellite3, 4, 0, 4, 1},
    };
    ProfileData answer = ownBase(0);
    uint32_t id = 300;
    for (const Case& c : cases) {
        auto* record = addGarbage(answer, id++, c.kind, 10, 10);
        record->set_sprite(c.sprite);
        record->set_decal(c.decal);
    }
    StarBase* base = load(answer);
    ASSERT_EQ(base->getGarbagesCount(), 4);
    // The piles keep the order of their records, so index i of the base matches case i.
    for (int32_t i = 0; i < 4; ++i) {
        const Garbage* garbage = base->getGarbage(i);
        EXPECT_EQ(garbage->getSprite(), cases[i].loadedSprite) << i;
        EXPECT_EQ(garbage->getDecal(), cases[i].loadedDecal) << i;
        // The loaded position lies two cells beyond the record's on both axes: 10 becomes 12.
        // dev_setPosition takes the same two cells off again when it sends a move.
        EXPECT_EQ(garbage->getPosition(), Vec2(12, 12));
    }
    // Sprites and decals out of range are corrected silently, without an assert.
    EXPECT_TRUE(asserts.take().empty());
}

// Loads the same answer in each mode: a ship with a removal 10 s into its 60 s and four phantom
// objects. An own base keeps the removal and the unfallen state; elsewhere the ship counts as
// fallen and its process is not loaded.
TEST_F(GarbageTest, PhantomsAndFallenRecordsByMode) {
    for (int32_t mode = gameAPI::modeOwn; mode < gameAPI::numStarBaseModes; ++mode) {
        ProfileData answer = builder::answerForMode(mode);
        auto* record = addGarbage(answer, 300, Garbage::gtShip1, 10, 10);
        auto* process = record->mutable_remove_process()->mutable_process_data();
        process->set_passed_time(10);
        process->set_total_time(60);
        process->set_value_4(0);
        // The wire types run from 1 to 4 and the uids from 401 to 404, so the uid alone tells
        // which phantom kind to expect further down.
        for (uint32_t type = 1; type <= 4; ++type) {
            auto* phantom = answer.mutable_star_base()->add_phantom_objects();
            phantom->set_id(400 + type);
            phantom->mutable_position()->set_x(20);
            phantom->mutable_position()->set_y(20);
            phantom->set_type(static_cast<game_logic::phantom_objects::PhantomObjectType>(type));
        }
        StarBase* base = load(answer);
        const bool own = mode == gameAPI::modeOwn;
        // Phantom objects load in the own, developer and editor modes and are skipped in the
        // others. Where they load they count as garbage, which gives 5 piles: the ship and the
        // four phantoms.
        const bool phantoms = own || mode == gameAPI::modeDeveloper || mode == gameAPI::modeEditor;
        const Garbage* ship = base->getGarbageByUID(300);
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(ship->hasFallen(), !own) << StarBase::getModeName(mode);
        EXPECT_EQ(ship->isRemoving(), own) << StarBase::getModeName(mode);
        EXPECT_EQ(base->getProcessesCount(), own ? 1 : 0) << StarBase::getModeName(mode);
        EXPECT_EQ(base->getGarbagesCount(), phantoms ? 5 : 1) << StarBase::getModeName(mode);
        if (phantoms) {
            const int32_t kinds[] = {Garbage::gtPhantomTitan, Garbage::gtPhantomEnergy, Garbage::gtPhantomRocket,
                                     Garbage::gtPhantomArmy};
            for (uint32_t type = 1; type <= 4; ++type)
                EXPECT_EQ(base->getGarbageByUID(static_cast<int32_t>(400 + type))->getGarbageType(), kinds[type - 1]);
        }
        // The base is released before the next mode loads, so that nothing of it carries over into
        // the next round.
        gameAPI::profile::releaseStarBase();
    }
    // Asserts raised while loading the various modes are dropped here; this test makes no
    // statement about them.
    asserts.take();
}

// Follows a removal from its start to its last step, once without crystals in the pile and once
// with 9. The time of 1m40s is 100 s, so steps of one second give whole numbers to compare.
TEST_F(GarbageTest, ARemovalTakesItsCostAndDroneAndPaysOutOnTheLastStep) {
    setRemoval("asteroid2", 75, "1m40s");
    for (const uint32_t crystals : {0u, 9u}) {
        // The base holds exactly the cost, so paying it leaves 0 titan and shows that an amount
        // equal to the cost is enough.
        ProfileData answer = ownBase(75);
        addGarbage(answer, 300, Garbage::gtAsteroid2, 10, 10)->set_crystals_count(crystals);
        StarBase* base = listened(answer);
        const int32_t crystalsBefore = base->getCrystals();
        const int32_t expBefore = base->getExp();
        Garbage* garbage = base->getGarbageByUID(300);

        ASSERT_TRUE(garbage->canRemove());
        ASSERT_TRUE(garbage->startRemove());
        EXPECT_EQ(base->getResource(rtTitan), 0);
        EXPECT_TRUE(garbage->hasDrone());
        EXPECT_EQ(garbage->droneUID(), static_cast<int32_t>(kPodUid));
        EXPECT_EQ(base->getDrones().getFreeDronesCount(), 0);
        // With its removal running the pile cannot be removed again; the drone and the titan are
        // used up as well.
        EXPECT_FALSE(garbage->canRemove());
        const auto actions = takeActions();
        ASSERT_EQ(actionNames(actions), Strings{"garbage_remove_start"});
        EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{300});

        std::vector<float> remaining;
        // The time is read before the step: the first reading is 100, the 99th is 2, and 1 s is
        // left after the loop. The pile has to remain the same object through all 99 steps.
        for (int32_t step = 1; step < 100; ++step) {
            remaining.push_back(garbage->getRemoveRemainedTime());
            base->step(1.0f, 1.0f);
            ASSERT_EQ(base->getGarbageByUID(300), garbage) << step;
        }
        EXPECT_EQ(remaining.front(), 100.0f);
        EXPECT_EQ(remaining.back(), 2.0f);
        EXPECT_EQ(garbage->getRemoveRemainedTime(), 1.0f);
        // The hundredth step ends the removal and the pile with it. The garbage pointer must not
        // be used from here on, so the checks look the pile up by its uid.
        base->step(1.0f, 1.0f);

        EXPECT_EQ(base->getGarbageByUID(300), nullptr);
        EXPECT_EQ(base->getGarbagesCount(), 0);
        EXPECT_EQ(base->getProcessesCount(), 0);
        EXPECT_EQ(base->getDrones().getFreeDronesCount(), 1);
        EXPECT_EQ(base->getCrystals(), crystalsBefore + static_cast<int32_t>(crystals));
        EXPECT_EQ(base->getExp(), expBefore + 10);  // the square root of 100 s
        Strings heard = scripts.take();
        // Keeps the lines about garbage and crystals. Other callbacks of the same steps are left
        // out, so they cannot disturb the comparison of the order.
        std::erase_if(heard, [](const std::string& line) { return line.rfind("onGarbage", 0) != 0 && line.rfind("onCrystals", 0) != 0; });
        // The crystals are paid out before the pile is reported as removed. A pile with 0 crystals
        // gives no crystal line at all, not one with a change of 0.
        const Strings expected = crystals > 0 ? Strings{"onCrystalsChange 9 garbage removed", "onGarbageRemoved 300"}
                                              : Strings{"onGarbageRemoved 300"};
        EXPECT_EQ(heard, expected);
        EXPECT_TRUE(takeActions().empty()) << "the server completes it by its own clock";
        gameAPI::profile::releaseStarBase();
    }
    EXPECT_TRUE(asserts.take().empty());
}

// A cancelled removal gives back half of its cost and frees the drone at once, while the pile
// stays. The process object itself remains in the list until the next step.
TEST_F(GarbageTest, CancellingRefundsTheRestorePercentAndFreesTheDrone) {
    setRemoval("asteroid2", 75, "1h");
    StarBase* base = listened([&] {
        ProfileData answer = ownBase(75);
        addGarbage(answer, 300, Garbage::gtAsteroid2, 10, 10);
        return answer;
    }());
    Garbage* garbage = base->getGarbageByUID(300);
    ASSERT_TRUE(garbage->startRemove());
    ASSERT_TRUE(garbage->cancelRemove());
    EXPECT_EQ(base->getResource(rtTitan), 37);  // 75 x 50 % rounded down
    EXPECT_FALSE(garbage->isRemoving());
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 1);
    EXPECT_EQ(actionNames(takeActions()), (Strings{"garbage_remove_start", "garbage_remove_cancel"}));
    base->step(1.0f, 1.0f);
    EXPECT_EQ(base->getProcessesCount(), 0) << "the cancelled process leaves at the next step";
    EXPECT_EQ(base->getGarbageByUID(300), garbage);

    // Nothing is running any more, so a second cancel returns false and raises one assert. The
    // refused start below does the same, and neither of them sends an action.
    EXPECT_FALSE(garbage->cancelRemove());
    EXPECT_EQ(asserts.take().size(), 1u);
    EXPECT_FALSE(garbage->startRemove()) << "37 titan do not pay 75";
    EXPECT_EQ(asserts.take().size(), 1u);
    EXPECT_TRUE(takeActions().empty());
}

// Removes two piles at once: a tesla whose timed removal is already running and a phantom rocket.
// Both go through removeInstantly, but the action sent depends on the kind.
TEST_F(GarbageTest, RemovingAtOnceSendsItsKindsActionAndTakesTheRunningRemovalAlong) {
    setRemoval("old_tesla", 10, "1h");
    ProfileData answer = ownBase(100);
    addGarbage(answer, 300, Garbage::gtOldTesla, 10, 10);
    auto* phantom = answer.mutable_star_base()->add_phantom_objects();
    phantom->set_id(301);
    phantom->mutable_position()->set_x(20);
    phantom->mutable_position()->set_y(20);
    phantom->set_type(game_logic::phantom_objects::PHANTOM_ROCKET);
    StarBase* base = listened(answer);

    ASSERT_TRUE(base->getGarbageByUID(300)->startRemove());
    // Drops the start action, so that the list taken below holds just the two instant removals.
    takeActions();
    base->getGarbageByUID(300)->removeInstantly();
    base->getGarbageByUID(301)->removeInstantly();
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), (Strings{"garbage_remove_force", "remove_phantom_object"}));
    EXPECT_EQ(intArgs(actions[1]), std::vector<int32_t>{301});
    EXPECT_EQ(base->getGarbagesCount(), 0);
    // Unlike a cancelled process, this one is gone without a further step, and its drone is free
    // again.
    EXPECT_EQ(base->getProcessesCount(), 0);
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 1);
    // The running removal has taken 10 of the 100 titan. Removing at once refunds nothing of it,
    // so 90 remain.
    EXPECT_EQ(base->getResource(rtTitan), 90) << "nothing given back";
    Strings heard = scripts.take();
    std::erase_if(heard, [](const std::string& line) { return line.rfind("onGarbage", 0) != 0; });
    EXPECT_EQ(heard, (Strings{"onGarbageRemoved 300", "onGarbageRemoved 301"}));
    EXPECT_TRUE(asserts.take().empty());
}

// The first call changes the state, returns true and queues the action. The second finds the pile
// fallen already, returns false and queues nothing.
TEST_F(GarbageTest, FallingIsSentOnce) {
    ProfileData answer = ownBase(0);
    addGarbage(answer, 300, Garbage::gtShip1, 10, 10);
    StarBase* base = listened(answer);
    Garbage* garbage = base->getGarbageByUID(300);
    EXPECT_TRUE(garbage->setFallen());
    EXPECT_FALSE(garbage->setFallen());
    EXPECT_TRUE(garbage->hasFallen());
    EXPECT_EQ(actionNames(takeActions()), Strings{"garbage_mark_falled"});
}

// Piles made by the client are announced to the scripts but not to the server, and they are
// limited to 64 in the base. A refused pile leaves the count as it was.
TEST_F(GarbageTest, ClientGarbageStandsOrIsGoneWithoutAWord) {
    StarBase* base = listened(ownBase(0));
    Garbage* placed = base->createGarbage(Garbage::gtAsteroid1, Vec2(12, 14));
    ASSERT_NE(placed, nullptr);
    // The client gives out this uid itself; it is 101 for the first pile made on this base. Sprite
    // 0 stands, whereas a loaded record with sprite 0 gets 1.
    EXPECT_EQ(placed->getUID(), 101);
    EXPECT_EQ(placed->getSprite(), 0);
    EXPECT_FALSE(placed->hasFallen());
    EXPECT_EQ(scripts.take(), Strings{"onGarbageCreated 101"});

    // Off the map its scene object cannot be made: the pile goes and the scripts hear nothing of it.
    EXPECT_EQ(base->createGarbage(Garbage::gtAsteroid1, Vec2(200, 200)), nullptr);
    EXPECT_EQ(base->getGarbagesCount(), 1);
    EXPECT_TRUE(scripts.take().empty());

    // One pile stands already, so 63 more fill the list to 64. All of them share one position,
    // which shows that createGarbage does not ask for a free place.
    for (int32_t i = 1; i < 64; ++i) ASSERT_NE(base->createGarbage(Garbage::gtShip1, Vec2(2, 2)), nullptr) << i;
    EXPECT_TRUE(asserts.take().empty());
    // The 65th pile is refused with an assert and a null result, while a place off the map gave
    // null without an assert.
    EXPECT_EQ(base->createGarbage(Garbage::gtShip1, Vec2(2, 2)), nullptr);
    EXPECT_EQ(asserts.take(), Strings{"mGarbages.canAdd()"});
    EXPECT_EQ(base->getGarbagesCount(), 64);
    EXPECT_TRUE(takeActions().empty());
}

TEST_F(GarbageTest, TheProfileKeepsTheFirst64) {
    ProfileData answer = ownBase(0);
    // The uids run from 300 to 369. The first 64 are kept in their order, so the last one, at
    // index 63, is 363, and 364 to 369 are dropped.
    for (uint32_t i = 0; i < 70; ++i) addGarbage(answer, 300 + i, Garbage::gtShip1, 2, 2);
    StarBase* base = load(answer);
    EXPECT_EQ(base->getGarbagesCount(), 64);
    EXPECT_EQ(base->getGarbage(63)->getUID(), 363);
}

// A move needs a developer base and a change of cell. On an own base it returns false, raises an
// assert and sends nothing.
TEST_F(GarbageTest, OnlyADeveloperMovesGarbage) {
    for (const int32_t mode : {gameAPI::modeOwn, gameAPI::modeDeveloper}) {
        ProfileData answer = builder::answerForMode(mode);
        addGarbage(answer, 300, Garbage::gtShip1, 10, 10);
        StarBase* base = load(answer);
        Garbage* garbage = base->getGarbageByUID(300);
        // Both coordinates lie in cell 12, where the pile already stands. The call returns false
        // before the mode is looked at: on the own base the one assert taken below belongs to the
        // second move.
        EXPECT_FALSE(garbage->dev_setPosition(Vec2(12.6f, 12.2f))) << "the same cell";
        const bool developer = mode == gameAPI::modeDeveloper;
        EXPECT_EQ(garbage->dev_setPosition(Vec2(20.5f, 30.0f)), developer);
        const auto actions = takeActions();
        if (developer) {
            ASSERT_EQ(actionNames(actions), Strings{"garbage_set_position"});
            // The action carries whole cells in the record's terms: 20.5 is cell 20 and is sent as
            // 18, 30 is sent as 28. The pile itself keeps the fraction.
            EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{300, 18, 28}));
            EXPECT_EQ(garbage->getPosition(), Vec2(20.5f, 30.0f));
        } else {
            EXPECT_TRUE(actions.empty());
            EXPECT_EQ(asserts.take(), Strings{"getStarBase() && getStarBase()->isDeveloper()"});
        }
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(GarbageTest, KindNamesAndTableLookups) {
    EXPECT_STREQ(Garbage::getTypeName(Garbage::gtForestBig3), "forest_big_3");
    EXPECT_EQ(Garbage::getTypeByName("phantom_energy"), Garbage::gtPhantomEnergy);
    EXPECT_EQ(Garbage::typeToProto(Garbage::gtOldGenerator), 14);
    EXPECT_TRUE(asserts.take().empty());
    // Names are compared with their case, so the capital letter makes this one unknown. An unknown
    // name gives numGarbageTypes and an unknown kind gives an empty string, with one assert for
    // either.
    EXPECT_EQ(Garbage::getTypeByName("Asteroid1"), Garbage::numGarbageTypes);
    EXPECT_STREQ(Garbage::getTypeName(Garbage::numGarbageTypes), "");
    EXPECT_EQ(asserts.take().size(), 2u);
    EXPECT_EQ(Garbage::getInfo_removeCostResource(Garbage::gtSatellite1), gameAPI::resources::rtEnergy);
    // The result is in seconds: 5400 s are an hour and a half.
    EXPECT_EQ(Garbage::getInfo_removeTime(Garbage::gtSatellite1), 5400);
}

}  // namespace
}  // namespace star_base_test
