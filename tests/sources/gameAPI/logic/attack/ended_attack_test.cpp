// An attack base that a script ends mid-attack: its battle goes no further.

#include <lua.hpp>

#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "tests/sources/gameAPI/logic/attack/attack_answer.h"
#include "tests/sources/gameAPI/logic/attack/attack_log_rig.h"
#include "tests/sources/gameAPI/logic/ending_script.h"

namespace attack_test {
namespace {

using gameAPI::AttackInfo;
using gameAPI::StarBase;

class EndedAttackTest : public AttackLogTest {
protected:
    void SetUp() override {
        AttackLogTest::SetUp();
        luaZev::create(nullptr);
        mHandlerRef = ending_script::install();
    }
    void TearDown() override {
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
        ending_script::heard();
        ending_script::plan("onLoadingAttackFinish", c.target);
        attack.setStatus(AttackInfo::sGoingToBattle);
        EXPECT_TRUE(attack.startBattle());
        EXPECT_TRUE(ending_script::planDone());
        EXPECT_EQ(base->isLuaEnded(), !c.recording);
        EXPECT_EQ(attack.getAttackLog().getStatus() == AttackLog::sRecording, c.recording);
        EXPECT_EQ(attack.getAttackLog()._getQueue() != -1, c.recording) << "the battle log steps";
        if (!c.recording)
            EXPECT_EQ(ending_script::after(ending_script::heard(), "onLoadingAttackFinish"),
                      std::vector<std::string>{});
        gameAPI::profile::releaseStarBase();
        graveyard::sweep();
    }
}

}  // namespace
}  // namespace attack_test
