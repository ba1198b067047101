// The switch of the user actions from the scripts: while switched off, a script's action is not queued, yet the
// countdown to the base's expiry starts again.

#include <gtest/gtest.h>

#include "ZEVEngine/native/core/Vary.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/game/gameExport.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/sources/gameAPI/protocol/action_script_rig.h"
#include "tests/support/driven_clock.h"

namespace session_test {
namespace {

using script_run::run;
void registerSceneInterface() { game_export::registerAll(); }
using ActionScriptTest = ActionScriptRig<registerSceneInterface>;

TEST_F(ActionScriptTest, WhileSwitchedOffNothingIsQueuedYetTheCountdownRestarts) {
    support::DrivenClock clock;
    gameAPI::StarBase* base = enterOwnBase(builder::sampleOwnBase());
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(base->start());
    const auto runFor = [&clock](int seconds) {
        for (int quarter = 0; quarter < seconds * 4; ++quarter) {
            clock.advanceMs(250);
            vary::update(0.25f);
        }
    };
    runFor(400);
    EXPECT_EQ(run("protocol_disableActions(true) createProtocolAction('ui_tap'):go()"), "");
    for (const StarBaseUserAction& action : batchActions()) EXPECT_NE(action.name(), "ui_tap");
    runFor(400);
    EXPECT_FALSE(gameAPI::protocol::isExpired()) << "800 s after the start, 400 s after the script's action";
    runFor(205);
    EXPECT_TRUE(gameAPI::protocol::isExpired());
    EXPECT_EQ(run("protocol_disableActions(false)"), "");
}

}  // namespace
}  // namespace session_test
