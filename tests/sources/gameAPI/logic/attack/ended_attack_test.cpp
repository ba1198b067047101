// An attack base that a script ends mid-attack: its battle goes no further, at a call of its loading or of its
// countdowns, and what it handed to the scripts of the attacker's heroes, modules and match log answers gone at
// once.

#include <lua.hpp>

#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "tests/sources/gameAPI/logic/attack/attack_answer.h"
#include "tests/sources/gameAPI/logic/attack/attack_log_rig.h"
#include "tests/sources/gameAPI/logic/ending_script.h"

namespace attack_test {
namespace {

using gameAPI::AttackInfo;
using gameAPI::StarBase;

// Drives an attack base through its preview and battle while a script handler, planned by each
// test, ends something during one of the base's calls. A test loads the base with the handler
// listening, plans which call ends which target, runs the step that makes that call, and then
// reads the base and its attack. The target "release" ends the base itself, while "20" leaves it
// standing and serves as the control case. The tests go on reading the base after its release, so
// the graveyard is swept only after the last check.
class EndedAttackTest : public AttackLogTest {
protected:
    void SetUp() override {
        // The order matters: the handler is installed into the Lua state, so the state must exist
        // first, and the reference kept here is what every listener is later given.
        AttackLogTest::SetUp();
        luaZev::create(nullptr);
        mHandlerRef = ending_script::install();
    }
    void TearDown() override {
        // The rig goes first, while the Lua state that the listener's reference belongs to still
        // exists.
        AttackLogTest::TearDown();
        luaZev::destroy();
    }

    // The attack base of the answer, the scripts' handler listening.
    StarBase* loadListened(support::profile_builder::ProfileData answer) {
        StarBase* base = load(std::move(answer));
        auto* listener = new GameAPIEventHandler();
        listener->setLuaRef(mHandlerRef);
        base->setListener(listener);
        return base;
    }

private:
    int mHandlerRef = -1;
};

TEST_F(EndedAttackTest, ABattleWhoseBaseEndedAtTheLoadingsFinishNeitherTimesNorRecords) {
    struct Case {
        const char* target;  // what the script ends at the loading's finish
        bool recording;
    };
    for (const Case& c : {Case{"20", true}, Case{"release", false}}) {
        SCOPED_TRACE(c.target);
        StarBase* base = loadListened(attackAnswer());
        AttackInfo& attack = base->getAttackInfo();
        // Takes and drops the calls heard during loading, so that the later check sees only what
        // startBattle caused.
        ending_script::heard();
        ending_script::plan("onLoadingAttackFinish", c.target);
        attack.setStatus(AttackInfo::sGoingToBattle);
        // The answer is true in both cases, even when the base ended inside the call, so the
        // checks below must look at the log to tell them apart.
        EXPECT_TRUE(attack.startBattle());
        EXPECT_TRUE(ending_script::planDone());
        EXPECT_EQ(base->hasEnded(), !c.recording);
        EXPECT_EQ(attack.getAttackLog().getStatus() == AttackLog::sRecording, c.recording);
        EXPECT_EQ(attack.getAttackLog()._getQueue() != -1, c.recording) << "the battle log steps";
        if (!c.recording)
            EXPECT_EQ(ending_script::after(ending_script::heard(), "onLoadingAttackFinish"),
                      std::vector<std::string>{});
        gameAPI::profile::releaseStarBase();
        graveyard::sweep();
    }
}

TEST_F(EndedAttackTest, ACountdownWhoseBaseEndedAtTheTimersCallGoesNoFurther) {
    ASSERT_EQ(luaL_dostring(luaZev::getLuaState(), "function getBattleAnalyticsString() return '' end\n"
                                                   "function getBattleAliveUnitsString() return '' end"),
              0);
    struct Case {
        bool battle;         // the battle's countdown, else the preview's
        const char* target;  // what the script ends at the countdown's timer call
        AttackInfo::Status after;
    };
    // With the base standing, a countdown that runs out moves the attack on to the next status;
    // with the base ended, the status stays where it was when the timer call came.
    const Case cases[] = {
        {false, "20", AttackInfo::sGoingToBattle},
        {false, "release", AttackInfo::sPreview},
        {true, "20", AttackInfo::sFinishing},
        {true, "release", AttackInfo::sBattle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.battle ? "battle " : "preview ") + c.target);
        StarBase* base = loadListened(attackAnswer());
        AttackInfo& attack = base->getAttackInfo();
        ASSERT_TRUE(attack.startPreview());
        if (c.battle) {
            attack.setStatus(AttackInfo::sGoingToBattle);
            ASSERT_TRUE(attack.startBattle());
        }
        ending_script::plan("onBattleTimerSecondsChanged", c.target);
        // One second more than is left makes the countdown run out in this single update: with 30
        // left, it passes 31.
        attack.update(attack.getTimer() + 1.0f);
        EXPECT_TRUE(ending_script::planDone());
        EXPECT_EQ(attack.getStatus(), c.after);
        // Standing base: no longer recording, and hasEnded is false. Ended base: still recording,
        // and hasEnded is true. So the two sides agree in both cases.
        if (c.battle)
            EXPECT_EQ(attack.getAttackLog().getStatus() == AttackLog::sRecording, base->hasEnded())
                << "an ended battle's log is neither finished nor sent";
        gameAPI::profile::releaseStarBase();
        graveyard::sweep();
    }
}

TEST_F(EndedAttackTest, AnEndedAttackLetsGoOfTheAttackersHeroesModulesAndMatchLogAtOnce) {
    auto answer = attackAnswer();
    auto* hero = answer.mutable_attack_mode_data()->add_heroes();
    hero->set_hero_type(static_cast<game_logic::heroes::HeroType>(1));
    hero->set_level(3);
    hero->set_enable_to_attack(true);
    // Called for its side effect: asking for the mutable message marks the field as present,
    // though nothing is filled in.
    answer.mutable_attack_mode_data()->mutable_modules();
    StarBase* base = loadListened(answer);
    AttackInfo& attack = base->getAttackInfo();
    ASSERT_NE(attack.getHeroByID(0), nullptr);
    ASSERT_NE(attack.getAttackerInventory(), nullptr);
    // The pointers are collected before the release, so the loop at the end asks the very objects
    // the scripts could hold, not the attack.
    const struct {
        const char* what;
        const lifetime::LiveObject* object;
    } handed[] = {
        {"hero", attack.getHeroByID(0)},
        {"modules", attack.getAttackerInventory()},
        {"match log", &attack.getMatchLog()},
    };
    gameAPI::profile::releaseStarBase();
    ASSERT_TRUE(base->hasEnded());
    for (const auto& object : handed) EXPECT_TRUE(object.object->hasEnded()) << object.what;
}

}  // namespace
}  // namespace attack_test
