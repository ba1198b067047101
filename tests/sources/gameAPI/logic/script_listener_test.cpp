// The star base's listener in a real script state: what a handler table hears, with arguments, in order.

#include "sources/gameAPI/logic/processes/LimitedTimeProcess.h"
#include "sources/gameAPI/logic/processes/UpgradeProcess.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using Strings = std::vector<std::string>;

class ScriptListenerTest : public StarBaseTest {};

TEST_F(ScriptListenerTest, BuildingLifeAndDronesInOrder) {
    ScriptHandler scripts;
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.mutable_star_base()->mutable_builds(0)->set_level(5);
    builder::addBuild(answer, Building::btDronPod, 10, 1, 60, 60);
    auto* titan = builder::addBuild(answer, Building::btTitanStorage, 20, 5, 10, 10)->add_resources();
    titan->set_type(game_logic::resources::TITAN);
    titan->set_count(100000);
    StarBase* base = load(answer);
    base->setListener(scripts.makeListener());

    Building* tower = Building::createNew(Building::btGattlingTower, base, Vec2(30, 30));
    ASSERT_NE(tower, nullptr);
    EXPECT_TRUE(tower->removeSelf());
    EXPECT_EQ(scripts.take(), (Strings{"onDronesStateChanged", "onChangeResourcesCount", "onBuildingCreated 101",
                                       "onBuildingExpired 101", "onDronesStateChanged"}));

    // A limited-time building expiring in the step.
    Building* helipad = Building::createNew(Building::btHelicopterPlatform, base, Vec2(40, 40));
    ASSERT_NE(helipad, nullptr);
    scripts.take();
    helipad->getUpgradeProcess()->finishNow();
    // Ten minutes of work give 24 experience; the finished platform gets its free helicopters.
    EXPECT_EQ(scripts.take(), (Strings{"onExpChanged", "onUpgradeComplete 102", "onCrystalsChange 0 buy mini boost",
                                       "onChangeResourcesCount", "onBuyMiniboost 1 -1", "onDronesStateChanged"}));
    // Its lifetime ends: the building goes and takes the finishing process with it.
    helipad->getLimitedTimeProcess()->update(3 * 86400);
    EXPECT_EQ(scripts.take(), Strings{"onBuildingExpired 102"});
    base->update(1.0f);
    EXPECT_EQ(base->getProcessesCount(), 0);
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test
