// The tutorial record: loading its themes, the themes' changes sent as "set_tutorial_info" (star-base or attack
// action), the tutorial-only operations and the two static script classes.

#include <gmock/gmock.h>
#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/Tutorial/TutorialScriptExport.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/gameAPI/protocol/proto/tutorial.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/lua/lua_script.h"
#include "tests/support/model_scripts/model_interface.h"

namespace star_base_test {
namespace {

namespace res = gameAPI::resources;
using gameAPI::AttackInfo;
using gameAPI::Tutorial;
using Strings = std::vector<std::string>;

// An argument as "name=value".
std::string describe(const game_logic::user_actions::StarBaseUserActionArg& arg) {
    // The typed fields are tried in turn and the integer is the fallback, so an argument with no
    // value at all reads as "name=0". A float is printed with six decimals, for example 1.5 as
    // "1.500000".
    if (arg.has_string_value()) return arg.name() + "=" + arg.string_value();
    if (arg.has_bool_value()) return arg.name() + "=" + (arg.bool_value() ? "true" : "false");
    if (arg.has_float_value()) return arg.name() + "=" + std::to_string(arg.float_value());
    return arg.name() + "=" + std::to_string(arg.int_value());
}

// Keeps the order of the arguments, so the tests also pin the order in which a theme is written to
// the server.
Strings describeAll(const SentAction& action) {
    Strings out;
    for (const auto& arg : action.args) out.push_back(describe(arg));
    return out;
}

// Covers the tutorial from its protocol record to the actions it sends. A test builds an answer,
// loads it, changes the tutorial through a script or through the attack status, and then compares
// the drained actions with the model. The Lua state is not part of the fixture, since loading and
// registration work without it. A test that calls run() therefore creates the state first and
// destroys it at its end.
class TutorialTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        support::registerModelInterface();
    }

    static game_logic::tutorial::TutorialTypeDescriptor* addTheme(game_logic::tutorial::Tutorial* tutorial,
                                                                 const std::string& name, uint32_t steps,
                                                                 bool complete) {
        // The theme is added in place to the given record, which may be the base's tutorial or the
        // attack's. The returned pointer belongs to that record.
        auto* theme = tutorial->add_themes();
        theme->set_tutorial_name(name);
        theme->set_create_time(1);
        theme->set_update_time(2);
        theme->set_complete_steps(steps);
        theme->set_is_complete(complete);
        return theme;
    }

    // The own base with a running tutorial and headquarters holding the titan.
    StarBase* loadRunning(uint32_t titan = 1000) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        answer.mutable_tutorial()->set_value_1(0);
        answer.mutable_tutorial()->set_tutorial_complete(false);
        // The first build is the headquarters. Storing titan there gives the resource tests a
        // known starting amount.
        builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, titan);
        StarBase* base = load(answer);
        // Actions queued by the load are dropped, so a test sees only what it causes itself.
        takeActions();
        return base;
    }

    // Runs the chunk; its one result as text.
    static std::string run(const char* chunk) {
        return support::evalLuaChunk(luaZev::getLuaState(), chunk);
    }
};

TEST_F(TutorialTest, ClassesRegisterTheReferenceNames) {
    EXPECT_EQ(support::registeredMethods<TutorialHelper>(), support::referenceNames("TutorialHelper"));
    EXPECT_EQ(support::registeredMethods<TutorialManagerHelper>(), support::referenceNames("TutorialManagerHelper"));
    EXPECT_EQ(support::registeredMethods<TutorialModuleHelper>(), support::referenceNames("TutorialModuleHelper"));
}

TEST_F(TutorialTest, LoadingThemesValuesAndPvpAllowances) {
    // The allowances shrink by the battles already fought, given by pvp_count: 3 - 1 = 2 battles
    // and 10 - 1 = 9 war points are left in the first load.
    setDocument(ctAttack, "<key>tutorial_pvp_count</key><integer>3</integer>"
                          "<key>tutorial_pvp_max_war_points</key><integer>10</integer>");
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.set_pvp_count(1);
    auto* tutorial = answer.mutable_tutorial();
    tutorial->set_value_1(0);
    tutorial->set_tutorial_complete(false);
    auto* first = addTheme(tutorial, "first", 0, false);
    auto* value = first->add_params();
    value->set_name("stage1done");
    value->set_bool_value(true);
    auto* text = first->add_params();
    text->set_name("label");
    // Longer than the model keeps: a string value is cut to 39 characters on load, and the
    // 40-character theme name below to 31.
    text->set_string_value(std::string(50, 'x'));
    first->add_params()->set_name("untyped");
    addTheme(tutorial, std::string(40, 'n'), 4, true);
    StarBase* base = load(answer);
    const Tutorial& t = base->getTutorial();
    EXPECT_TRUE(t.isActive());
    ASSERT_EQ(t.getNumThemes(), 2);
    EXPECT_EQ(t.getThemeCompleteSteps(0), 1) << "0 steps load as 1";
    EXPECT_TRUE(t.getThemeParamBool(0, "stage1done", false));
    EXPECT_EQ(t.getThemeParamString(0, "label", ""), std::string(39, 'x'));
    EXPECT_EQ(t.getThemeParamInt(0, "untyped", 7), 7) << "a value without a type is skipped";
    EXPECT_EQ(t.getThemeName(1), std::string(31, 'n'));
    // The lookup compares with the shortened name, so the full 40 characters do not find the theme
    // they were loaded from.
    EXPECT_EQ(t.getThemeIndex(std::string(40, 'n').c_str()), -1);
    EXPECT_TRUE(t.isThemeComplete(1));
    EXPECT_EQ(t.getPvpCountLeft(), 2);
    EXPECT_EQ(t.getPvpMaxWarPointsLeft(), 9);

    ProfileData none = builder::answerForMode(gameAPI::modeOwn);
    // More battles than allowed: 3 - 5 is held at 0, while the war points still give 10 - 5 = 5.
    none.set_pvp_count(5);
    logCapture.start();
    StarBase* plain = load(none);
    // A missing record is only logged. The tutorial is then inactive and without themes, and the
    // pvp allowances are still worked out.
    EXPECT_THAT(logCapture.take(), testing::HasSubstr("didn't get tutorial in mode: 'mode_own'!"));
    EXPECT_FALSE(plain->getTutorial().isActive());
    EXPECT_EQ(plain->getTutorial().getNumThemes(), 0);
    EXPECT_EQ(plain->getTutorial().getPvpCountLeft(), 0);
    EXPECT_EQ(plain->getTutorial().getPvpMaxWarPointsLeft(), 5);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(TutorialTest, ScriptsChangeThemesAndEveryChangeIsSent) {
    luaZev::create(nullptr);
    loadRunning();
    // The answer is the new theme's index, which the later calls use as their first argument; -1
    // means that no theme was added.
    EXPECT_EQ(run("return TutorialManagerHelper:addNewTheme('build')"), "0");
    auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"set_tutorial_info"});
    EXPECT_EQ(describeAll(actions[0]), (Strings{"tutorial_name=build", "is_complete=false", "complete_steps=1"}));

    // Names are unique: the second attempt asserts and adds nothing, so the count stays 1.
    EXPECT_EQ(run("return TutorialManagerHelper:addNewTheme('build')"), "-1");
    EXPECT_EQ(asserts.take(), Strings{"!\"Theme already exists!\""});
    EXPECT_EQ(run("return TutorialManagerHelper:getNumThemes()"), "1");
    EXPECT_EQ(run("return TutorialManagerHelper:setThemeCompleteSteps(0, 3)"), "true");
    // Steps only go up. Asking for 2 after 3 answers true but changes and sends nothing, and so
    // does setting the completion flag to the value it has.
    EXPECT_EQ(run("return TutorialManagerHelper:setThemeCompleteSteps(0, 2)"), "true");
    EXPECT_EQ(run("return TutorialManagerHelper:setThemeComplete(0, false)"), "true");
    EXPECT_EQ(actionNames(takeActions()), Strings{"set_tutorial_info"}) << "only the raise to 3 is sent";

    // Unlike steps, parameters are sent on each successful set, even when "a" gets 5 twice. Six
    // calls therefore give six actions.
    const char* values = "TutorialManagerHelper:setThemeParamInt(0, 'a', 5) "
                         "TutorialManagerHelper:setThemeParamInt(0, 'a', 5) "
                         "TutorialManagerHelper:setThemeParamBool(0, 'b', true) "
                         "TutorialManagerHelper:setThemeParamString(0, 'c', 'hello') "
                         "TutorialManagerHelper:setThemeParamInt(0, 'd', -2) "
                         "return TutorialManagerHelper:setThemeParamInt(0, 'e', 70000)";
    EXPECT_EQ(run(values), "true");
    actions = takeActions();
    ASSERT_EQ(actions.size(), 6u) << "an unchanged value is still sent";
    // Each action carries the whole theme and not just the change: name, completion and steps,
    // then all parameters in the order they were first set. Setting "a" again did not add a second
    // entry.
    EXPECT_EQ(describeAll(actions.back()),
              (Strings{"tutorial_name=build", "is_complete=false", "complete_steps=3", "a=5", "b=true", "c=hello",
                       "d=-2", "e=70000"}));
    EXPECT_EQ(run("return TutorialManagerHelper:getThemeParamString(0, 'a', 'none')"), "\x05");
    // The getter for strings does not convert, it shows the stored bytes as text. 70000 is
    // 0x11170, so with the low byte first it reads 0x70 ('p'), 0x11, 0x01.
    EXPECT_EQ(run("return TutorialManagerHelper:getThemeParamString(0, 'e', 'none')"), "p\x11\x01");
    // A boolean read as an integer has the wrong size: the call asserts and answers 0, not the
    // default 9 that a missing parameter would give.
    EXPECT_EQ(run("return TutorialManagerHelper:getThemeParamInt(0, 'b', 9)"), "0");
    EXPECT_EQ(asserts.take(), Strings{"!\"Data size invalid!\""});

    struct Refusal {
        const char* call;
        const char* assertion;
    };
    // The limits on setting are stricter than on loading: a string of 40 characters is refused
    // here, whereas the load shortens one. Empty strings, empty names and indexes outside the
    // themes are refused as well.
    const Refusal refusals[] = {
        {"return TutorialManagerHelper:setThemeParamString(0, 'c', '')", "!\"Invalid string value!\""},
        {"return TutorialManagerHelper:setThemeParamString(0, 'c', string.rep('y', 40))", "!\"Invalid string value!\""},
        {"return TutorialManagerHelper:setThemeParamInt(0, '', 1)", "!\"Invalid tutorial theme param name!\""},
        {"return TutorialManagerHelper:setThemeParamInt(3, 'a', 1)", "!\"Invalid tutorial theme index!\""},
        {"return TutorialManagerHelper:setThemeComplete(-1, true)", "!\"Invalid tutorial theme index!\""},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(run(r.call), "false") << r.call;
        EXPECT_EQ(asserts.take(), Strings{r.assertion}) << r.call;
    }
    // No refused call may leave an action behind, or the server's copy of the theme would differ
    // from the model.
    EXPECT_TRUE(takeActions().empty());
    luaZev::destroy();
}

TEST_F(TutorialTest, NecessaryResourcesAreAddedAllOrNothing) {
    luaZev::create(nullptr);
    StarBase* base = loadRunning(1000);
    const int32_t crystals = base->getCrystals();
    // The request is built from the real free space, so it exceeds the storage by exactly one
    // whatever the headquarters can hold.
    const int32_t titanRoom = base->getResourceFreeSpace(res::rtTitan);
    ASSERT_GT(titanRoom, 0);
    const std::string tooMuch =
        "return TutorialHelper:addNecessaryResources(50, " + std::to_string(titanRoom + 1) + ", 10)";
    EXPECT_EQ(run(tooMuch.c_str()), "false");
    // Crystals are the first argument and would fit by themselves. They must stay unchanged
    // because the titan does not fit, so all the amounts are checked before the first is added.
    EXPECT_EQ(base->getCrystals(), crystals) << "no crystals before a refused titan";
    EXPECT_EQ(base->getResource(res::rtTitan), 1000);
    EXPECT_TRUE(takeActions().empty());
    // Amounts of zero or below count as nothing to add: the call succeeds without changing or
    // sending anything.
    EXPECT_EQ(run("return TutorialHelper:addNecessaryResources(0, -3, 0)"), "true");
    EXPECT_TRUE(takeActions().empty()) << "nothing to add sends nothing";
    EXPECT_EQ(run("return TutorialHelper:addNecessaryResources(50, 200, 0)"), "true");
    EXPECT_EQ(base->getCrystals(), crystals + 50);
    EXPECT_EQ(base->getResource(res::rtTitan), 1200);
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"tutorial_add_necessary_resources"});
    // The action gives crystals, titan and the third amount in the order of the call, the zero
    // included.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{50, 200, 0}));
    luaZev::destroy();
}

TEST_F(TutorialTest, OperationsOfTheTutorial) {
    luaZev::create(nullptr);
    // Without a base the helpers answer neutral values, false, -1 or the caller's default, and do
    // not assert.
    EXPECT_EQ(run("return TutorialHelper:isActive()"), "false") << "no base loaded";
    EXPECT_EQ(run("return TutorialManagerHelper:addNewTheme('x')"), "-1");
    EXPECT_EQ(run("return TutorialManagerHelper:getThemeParamString(0, 'a', 'dflt')"), "dflt");
    EXPECT_EQ(run("return TutorialHelper:getInfo_getReferenceMissionName(0)"), "tutorial01");
    // There is one reference mission, so index 1 is out of range: the answer is an empty string,
    // with the only assertion of this block.
    EXPECT_EQ(run("return TutorialHelper:getInfo_getReferenceMissionName(1)"), "");
    EXPECT_EQ(asserts.take(), Strings{"index >= 0 && index < getInfo_getReferenceNumMissions()"});

    StarBase* base = loadRunning();
    // One chunk makes all three calls while the tutorial is active and then asks for its state, so
    // the false at the end is the effect of setTutorialComplete().
    EXPECT_EQ(run("TutorialManagerHelper:tutorialRemoveBuilding(1) TutorialManagerHelper:resetBaseToDefault() "
                  "TutorialManagerHelper:setTutorialComplete() return TutorialHelper:isActive()"),
              "false");
    const auto actions = takeActions();
    // Resetting the base goes out as "set_hq_level"; the actions keep the order of the calls.
    ASSERT_EQ(actionNames(actions), (Strings{"remove_building", "set_hq_level", "set_tutorial_complete"}));
    EXPECT_EQ(describeAll(actions[0]), Strings{"objUID=1"});
    EXPECT_NE(base->getBuildingByUID(1), nullptr) << "the model is left alone";
    EXPECT_EQ(run("return TutorialManagerHelper:isCanSkip()"), "true");
    // The amounts are fine, but resources may be added only while the tutorial runs, and it has
    // just been completed.
    EXPECT_EQ(run("return TutorialHelper:addNecessaryResources(1, 0, 0)"), "false");
    EXPECT_EQ(asserts.take(), Strings{"tutorialIsActive"});

    // The same running tutorial on a guest base: a script can neither complete nor skip it there,
    // because both need the own mode.
    ProfileData guest = builder::answerForMode(gameAPI::modeGuest);
    guest.mutable_tutorial()->set_value_1(0);
    guest.mutable_tutorial()->set_tutorial_complete(false);
    load(guest);
    EXPECT_EQ(run("TutorialManagerHelper:setTutorialComplete() return TutorialHelper:isActive()"), "true")
        << "outside own mode the tutorial stays active";
    EXPECT_EQ(run("return TutorialManagerHelper:isCanSkip()"), "false");
    luaZev::destroy();
}

TEST_F(TutorialTest, TheModuleTutorialFollowsItsStagesAndAddsItsThemeOnce) {
    luaZev::create(nullptr);
    // Asks for both parts in one chunk, giving for example "true,false" when the first part is
    // due. The first two answers of false come from having no base.
    const char* both = "return tostring(TutorialModuleHelper:needTutor1()) .. ',' .. "
                       "tostring(TutorialModuleHelper:needTutor2())";
    EXPECT_EQ(run(both), "false,false") << "no base loaded";

    const Tutorial& t = loadRunning()->getTutorial();
    // Asking is enough to create the theme: the answer is false, but "module_tutorial" now exists
    // at index 0, which the stage scripts below rely on.
    EXPECT_EQ(run("return TutorialModuleHelper:needTutor2()"), "false") << "stage 1 not done yet";
    ASSERT_EQ(t.getNumThemes(), 1);
    EXPECT_EQ(t.getThemeName(0), std::string("module_tutorial"));
    auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"set_tutorial_info"}) << "the missing theme is added and sent";
    EXPECT_EQ(describeAll(actions[0]),
              (Strings{"tutorial_name=module_tutorial", "is_complete=false", "complete_steps=1"}));

    struct Stage {
        const char* set;  // script run before asking
        const char* answer;
    };
    // The rows build on each other and must run in this order, since the parameters stay set. The
    // first part is due while stage1done is false, the second once stage1done is true and
    // stage2done is not. In the last row stage2done is still true, yet clearing stage1done brings
    // the first part back.
    const Stage stages[] = {
        {"return true", "true,false"},
        {"return TutorialManagerHelper:setThemeParamBool(0, 'stage1done', true)", "false,true"},
        {"return TutorialManagerHelper:setThemeParamBool(0, 'stage2done', true)", "false,false"},
        {"return TutorialManagerHelper:setThemeParamBool(0, 'stage1done', false)", "true,false"},
    };
    for (const Stage& stage : stages) {
        EXPECT_EQ(run(stage.set), "true");
        EXPECT_EQ(run(both), stage.answer) << stage.set;
    }
    EXPECT_EQ(t.getNumThemes(), 1) << "the theme is added once";
    // A theme without parameters is sent as three arguments: name, completion and steps. Each
    // stage change adds at least one parameter, so an action with just three would mean that the
    // theme had been added again.
    for (const SentAction& action : takeActions())
        EXPECT_NE(describeAll(action).size(), 3u) << "no second bare theme is sent";
    EXPECT_TRUE(asserts.take().empty());
    luaZev::destroy();
}

TEST_F(TutorialTest, AFinishingTutorialAttackCompletesItsExistingAttackThemes) {
    ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
    // In attack mode the tutorial is read from the attack data, not from the answer's own tutorial
    // record.
    auto* tutorial = answer.mutable_attack_mode_data()->mutable_tutorial();
    tutorial->set_value_1(0);
    tutorial->set_tutorial_complete(false);
    // Three cases in one load: an attack theme still open, one already complete, and a theme that
    // has nothing to do with attacks.
    addTheme(tutorial, "TutorialAttack", 1, false);
    addTheme(tutorial, "TutorialAttack3", 2, true);
    addTheme(tutorial, "Other", 1, false);
    StarBase* base = load(answer);
    takeActions();
    // Entering the battle must not complete anything; only the step to finishing does.
    base->getAttackInfo().setStatus(AttackInfo::sBattle);
    EXPECT_TRUE(takeActions().empty());
    base->getAttackInfo().setStatus(AttackInfo::sFinishing);
    const auto actions = takeActions();
    // One action for three themes: TutorialAttack3 is complete already and is not sent again, and
    // "Other" is left alone.
    ASSERT_EQ(actionNames(actions), Strings{"set_tutorial_info"}) << "an attack action";
    EXPECT_EQ(describeAll(actions[0]),
              (Strings{"tutorial_name=TutorialAttack", "is_complete=true", "complete_steps=1"}));
    const Tutorial& t = base->getTutorial();
    EXPECT_EQ(t.getNumThemes(), 3) << "missing attack themes are not added";
    EXPECT_FALSE(t.isThemeComplete(2));
}

}  // namespace
}  // namespace star_base_test
