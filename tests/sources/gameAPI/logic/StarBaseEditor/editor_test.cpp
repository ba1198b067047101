// The layout editor: build groups, saved positions, the free-spot search, reset and removal, outside its mode and
// without a scene. The scene is a stand-in whose pre-builder cell the tests set; its placement is the model's own.

#include <gmock/gmock.h>

#include "sources/gameAPI/logic/StarBaseEditor/EditorBuildInfo.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "tests/sources/gameAPI/logic/StarBaseEditor/prebuilder_scene.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Decoration;
using gameAPI::StarBaseEditor;
using Strings = std::vector<std::string>;

// These tests drive the editor through StarBase, or through the static functions of
// StarBaseEditor, and then look at three results: the objects standing in the model, the actions
// queued for the server, and the assertions or log lines raised. The uids tie an object in the
// base to its entry in the layout preset. Uid 1 is the headquarters, which comes with the answer
// for the editor mode, so the ones declared here must differ from it.
constexpr uint32_t kTowerUid = 5;
constexpr uint32_t kWallUid = 6;
constexpr uint32_t kMineUid = 7;
constexpr uint32_t kFlagUid = 8;

// The scene goes in after the base fixture is up and comes out before it is torn down. The cell is
// static in PrebuilderScene, and install() puts it back to the map's centre, so a cell set by one
// test does not reach the next.
class EditorTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        scene.install();
    }
    void TearDown() override {
        scene.remove();
        StarBaseTest::TearDown();
    }

    PrebuilderScene scene;

    // Headquarters, a tower, a wall, a titan mine and a flag; the preset places the headquarters and the tower.
    static ProfileData editorBase() {
        // The base lists every object the player owns, the preset only those with a place in the
        // layout. An object in the first list alone is what the editor shows as still to place.
        ProfileData answer = builder::answerForMode(gameAPI::modeEditor);
        builder::addBuild(answer, Building::btGattlingTower, kTowerUid, 2, 20, 20);
        builder::addBuild(answer, Building::btWall, kWallUid, 1, 30, 30);
        builder::addBuild(answer, Building::btTitanMine_am, kMineUid, 1, 40, 20);
        auto* flag = answer.mutable_star_base()->add_decorations();
        flag->set_id(kFlagUid);
        flag->mutable_position()->set_x(50);
        flag->mutable_position()->set_y(50);
        flag->set_type(game_logic::decorations::FLAG_SWE);
        auto* preset = answer.mutable_star_base_presets(0);
        for (const uint32_t uid : {1u, kTowerUid}) {
            auto* build = preset->add_builds();
            build->set_uid(uid);
            // Preset places differ from the base's on purpose, so a test can tell which one was
            // used: the tower is at (20, 20) in the base but at (20, 6) in the preset. The model
            // adds 2 to both coordinates on load, so the headquarters' (4, 6) becomes (6, 8) and
            // the tower's becomes (22, 8).
            build->mutable_position()->set_x(static_cast<int32_t>(uid) * 4);
            build->mutable_position()->set_y(6);
            // These are protocol types, not the model's: the tower is 17 here, while its getType()
            // answers 16.
            build->set_type(static_cast<game_logic::builds::BuildType>(uid == 1 ? 1 : 17));
        }
        return answer;
    }
};

TEST_F(EditorTest, TheFreeSpotIsSearchedFromTheTargetInRingsOfTwoCells) {
    std::vector<Vec2> tried;
    Vec2 spot;
    // The returned predicate records each probe and accepts a single point, so the order of the
    // search can be compared and not just its result.
    auto acceptAt = [&](Vec2 wanted) {
        return [&tried, wanted](const Vec2& point) {
            tried.push_back(point);
            return point == wanted;
        };
    };
    ASSERT_TRUE(StarBaseEditor::findFreeSpot(Vec2(10, 10), 84, acceptAt(Vec2(8, 8)), spot));
    EXPECT_EQ(spot, Vec2(8, 8));
    // Within a ring the x offset runs outside and the y offset inside, each 0 or 2 here, and every
    // pair is tried with the signs ++, +-, -+ and --. A zero offset therefore repeats points: (0,
    // 0) gives (10, 10) four times and (0, 2) gives (10, 12), (10, 8) twice. The target's 4 probes
    // and the second ring's 16 make 20, with (8, 8) the last.
    const std::vector<Vec2> expected = {
        {10, 10}, {10, 10}, {10, 10}, {10, 10},                      // the first ring: the target alone
        {10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 12}, {10, 8},  // then every point two cells on
        {10, 12}, {10, 8},  {12, 10}, {12, 10}, {8, 10},  {8, 10},
        {12, 12}, {12, 8},  {8, 12},  {8, 8},
    };
    EXPECT_EQ(tried, expected);

    tried.clear();
    // The target is in a corner, so most of the second ring lies off the map, such as (-2, 85).
    // Those points must be dropped before the predicate sees them, and only the two nearby edges
    // need checking.
    ASSERT_TRUE(StarBaseEditor::findFreeSpot(Vec2(0, 83), 84, acceptAt(Vec2(2, 81)), spot));
    for (const Vec2& point : tried) EXPECT_TRUE(point.x >= 0 && point.y < 84) << point.x << "," << point.y;
    // A predicate that refuses everything must end the search with false rather than let the rings
    // grow forever.
    EXPECT_FALSE(StarBaseEditor::findFreeSpot(Vec2(10, 10), 84, [](const Vec2&) { return false; }, spot));
}

TEST_F(EditorTest, TheLoadStandsOnlyWhatTheLayoutPlacedAtItsSavedPlace) {
    ProfileData answer = editorBase();
    auto* flag = answer.mutable_star_base_presets(0)->add_decorations();
    *flag = answer.star_base().decorations(0);
    // The copied flag stands at (50, 50) in the base; moving it to (30, 40) in the preset shows
    // that the preset decides, giving (32, 42) after the offset of 2.
    flag->mutable_position()->set_x(30);
    flag->mutable_position()->set_y(40);
    StarBase* base = load(answer);
    struct Case {
        bool isDecoration;
        uint32_t uid;
        bool stands;
        Vec2 position;
    };
    // The wall and the mine have a place in the base but none in the preset, so no object is made
    // for them.
    const Case cases[] = {
        {false, 1, true, {6, 8}},           {false, kTowerUid, true, {22, 8}}, {false, kWallUid, false, {}},
        {false, kMineUid, false, {}},       {true, kFlagUid, true, {32, 42}},
    };
    for (const Case& c : cases) {
        const auto uid = static_cast<int32_t>(c.uid);
        const Vec2* position = nullptr;
        if (c.isDecoration) {
            if (const Decoration* decoration = base->getDecorationByUID(uid)) position = &decoration->getPosition();
        } else if (const Building* building = base->getBuildingByUID(uid)) {
            position = &building->getPosition();
        }
        // An assertion that stops the test, because the position is meaningful only for an object
        // that stands.
        ASSERT_EQ(position != nullptr, c.stands) << c.uid;
        if (position) {
            EXPECT_EQ(*position, c.position) << c.uid;
        }
    }
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(EditorTest, GroupsListWhatIsStillToPlace) {
    StarBase* base = load(editorBase());
    // The size counts placed and unplaced objects alike: Towers has 1 although its tower is
    // placed. The 1 in Buildings is the headquarters.
    EXPECT_EQ(base->editorGetGroupSize(StarBaseEditor::Towers), 1);
    EXPECT_EQ(base->editorGetGroupSize(StarBaseEditor::Walls), 1);
    EXPECT_EQ(base->editorGetGroupSize(StarBaseEditor::Resources), 1);
    EXPECT_EQ(base->editorGetGroupSize(StarBaseEditor::Buildings), 1);
    EXPECT_EQ(base->editorGetGroupSize(StarBaseEditor::Decorations), 1);
    // An index stays valid for a placed object but gives null, so a caller going through a group
    // has to skip nulls.
    EXPECT_EQ(base->editorGetGroupBuilding(StarBaseEditor::Towers, 0), nullptr) << "the tower has its place";
    const StarBaseEditor::BuildInfo* wall = base->editorGetGroupBuilding(StarBaseEditor::Walls, 0);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getUid(), static_cast<int32_t>(kWallUid));
    EXPECT_EQ(wall->getType(), Building::btWall);
    const StarBaseEditor::BuildInfo* flag = base->editorGetGroupBuilding(StarBaseEditor::Decorations, 0);
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->isDecoration());
    EXPECT_EQ(flag->getType(), Decoration::dtFlagSWE);
    EXPECT_EQ(base->editorGetPosition(false, kTowerUid), Vec2(22, 8));
    EXPECT_FALSE(base->editorIsAllBuildingsInstalled());
    EXPECT_TRUE(asserts.take().empty());
    EXPECT_EQ(base->editorGetGroupBuilding(StarBaseEditor::Walls, 1), nullptr);
    // The group follows the type table and not the word in the type's name: this tower counts
    // among the buildings.
    EXPECT_EQ(StarBaseEditor::getBuildGroup(Building::btAmplifyingTower), StarBaseEditor::Buildings);
    EXPECT_EQ(StarBaseEditor::getBuildGroup(Building::btPlasmaTower_am), StarBaseEditor::Towers);
    // The earlier take() emptied the list, so both assertions come from the three calls just
    // above.
    EXPECT_EQ(asserts.take().size(), 2u);
}

TEST_F(EditorTest, BuildingPlacesTheStoredObjectOnTheFirstFreeSpotAndSavesIt) {
    StarBase* base = load(editorBase());
    // Drops whatever the load queued, so that the later list holds only the editor's own actions.
    takeActions();
    scene.setPrebuilder(Vec2(10, 10));
    base->editorBuild(false, kWallUid);
    // Near the edge the first rings fall outside the map and the flag moves inward.
    scene.setPrebuilder(Vec2(83, 83));
    base->editorBuild(true, kFlagUid);

    Building* wall = base->getBuildingByUID(kWallUid);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getPosition(), Vec2(10, 10));
    Decoration* flag = base->getDecorationByUID(kFlagUid);
    ASSERT_NE(flag, nullptr);
    // The target (83, 83) is refused and the search moves by two cells, so the first spot that
    // fits is 83 - 2 = 81 on both axes.
    EXPECT_EQ(flag->getPosition(), Vec2(81, 81));
    EXPECT_EQ(base->editorGetGroupBuilding(StarBaseEditor::Walls, 0), nullptr);
    EXPECT_EQ(base->editorGetPosition(true, kFlagUid), Vec2(81, 81));
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), (Strings{"building_set_position", "decoration_set_position"}));
    // The action carries the uid and then the server's coordinates, which undo the load's offset:
    // 10 - 2 = 8 for the wall and 81 - 2 = 79 for the flag.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{static_cast<int32_t>(kWallUid), 8, 8}));
    EXPECT_EQ(intArgs(actions[1]), (std::vector<int32_t>{static_cast<int32_t>(kFlagUid), 79, 79}));

    // An object standing already is not made twice.
    logCapture.start();
    // A standing object is refused with a log line, an unknown uid with an assertion. Neither
    // queues an action.
    base->editorBuild(false, kTowerUid);
    EXPECT_THAT(logCapture.take(), testing::HasSubstr("already stands"));
    EXPECT_EQ(base->getBuildingsCount(Building::btGattlingTower), 1);
    base->editorBuild(false, 4242);
    EXPECT_EQ(asserts.take(), Strings{"false"});
    EXPECT_TRUE(takeActions().empty());
}

TEST_F(EditorTest, WithoutASceneTheEditorBuildsAroundTheMapCentre) {
    StarBase* base = load(editorBase());
    scene.remove();
    // With the scene removed this cell is not read. The target falls back to the centre of the
    // 84-cell map, 84 / 2 = 42.
    scene.setPrebuilder(Vec2(10, 10));
    ASSERT_TRUE(base->editorBuild(false, kWallUid));
    EXPECT_EQ(base->getBuildingByUID(kWallUid)->getPosition(), Vec2(42, 42)) << "the pre-builder is the scene's";
    EXPECT_EQ(base->editorGetPosition(false, kWallUid), Vec2(42, 42));
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(EditorTest, ResetRemakesOnlyWhatIsGoneAndRemovalsForgetPositions) {
    StarBase* base = load(editorBase());
    takeActions();
    // The headquarters cannot be taken down: the call answers false and asserts, and the object
    // stays, as the count after the reset shows.
    EXPECT_FALSE(base->editorBuildingRemove(base->getBuildingOfType(Building::btHeadquarters, 0)));
    EXPECT_EQ(asserts.take(), Strings{"!\"Nobody can create or remove headquaters!\""});

    base->editorReset();
    EXPECT_EQ(base->getBuildingsCount(Building::btHeadquarters), 1);
    EXPECT_EQ(base->getBuildingsCount(Building::btGattlingTower), 1) << "no second object under one UID";
    EXPECT_EQ(base->getBuildingsCount(Building::btTitanMine_am), 1);
    EXPECT_EQ(base->getDecorationsCount(), 1);
    // The mine had no preset place, so the reset gives it the base's own, (40, 20) plus 2. The
    // tower keeps its preset place and does not return to (22, 22).
    EXPECT_EQ(base->editorGetPosition(false, kMineUid), Vec2(42, 22));
    EXPECT_EQ(base->editorGetPosition(false, kTowerUid), Vec2(22, 8)) << "a saved position stays";

    // Forgetting the saved position is enough to list the tower as still to place again.
    base->editorRemove(false, kTowerUid);
    EXPECT_NE(base->editorGetGroupBuilding(StarBaseEditor::Towers, 0), nullptr);
    base->editorResetPositions();
    EXPECT_EQ(base->editorGetPosition(false, kMineUid), Vec2(42, 22));
    base->editorRemoveAll();
    EXPECT_EQ(base->editorGetPosition(false, 1), Vec2(6, 8)) << "the headquarters keeps its place";
    EXPECT_NE(base->editorGetGroupBuilding(StarBaseEditor::Resources, 0), nullptr);
    const auto actions = takeActions();
    // Four calls leave three actions: the reset, the removal of one position and the removal of
    // all. editorResetPositions() changes the model without queueing an action of its own.
    EXPECT_EQ(actionNames(actions), (Strings{"reset_positions", "building_remove_position", "remove_all_positions"}));
    EXPECT_EQ(intArgs(actions[1]), std::vector<int32_t>{static_cast<int32_t>(kTowerUid)});
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(EditorTest, OutsideEditorModeNothingHappens) {
    // An own base is loaded instead, so the editor's calls must answer empty values, assert on the
    // mode and leave the base and the queue as they are.
    StarBase* base = load(builder::answerForMode(gameAPI::modeOwn));
    EXPECT_EQ(base->editorGetGroupSize(StarBaseEditor::Towers), 0);
    base->editorBuild(false, 1);
    base->editorRemoveAll();
    EXPECT_FALSE(base->editorIsAllBuildingsInstalled());
    EXPECT_EQ(asserts.take(), (Strings{"mMode == modeEditor", "mMode == modeEditor", "mMode == modeEditor"}));
    EXPECT_TRUE(takeActions().empty());
}

TEST_F(EditorTest, AnEditorAnswerWithoutAPresetGivesAnEmptyEditor) {
    ProfileData answer = editorBase();
    answer.clear_star_base_presets();
    logCapture.start();
    StarBase* base = load(answer);
    EXPECT_THAT(logCapture.take(), testing::HasSubstr("without a layout preset"));
    // Without a preset the groups stay empty, yet the load still succeeds and the tower stands, as
    // the base itself lists it.
    EXPECT_EQ(base->editorGetGroupSize(StarBaseEditor::Towers), 0);
    EXPECT_EQ(base->getBuildingsCount(Building::btGattlingTower), 1);
}

}  // namespace
}  // namespace star_base_test
