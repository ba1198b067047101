// Publishing a layout through the real request layer to the test game server.

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/logic/StarBaseEditor/editor_publish_rig.h"
#include "tests/sources/gameAPI/logic/StarBaseEditor/prebuilder_scene.h"

namespace session_test {
namespace {

using gameAPI::StarBase;

// Publishes a layout end to end: the rig enters the editor through the session, the test changes
// the layout, and the server's record of requests shows what was sent and in which order. The
// scene is installed once the session runs and removed before the rig is torn down.
class PublishTest : public EditorPublishRig {
protected:
    void SetUp() override {
        EditorPublishRig::SetUp();
        scene.install();
    }
    void TearDown() override {
        scene.remove();
        EditorPublishRig::TearDown();
    }

    star_base_test::PrebuilderScene scene;
};

TEST_F(PublishTest, OnlyACompleteLayoutIsPublishedAfterItsActions) {
    StarBase* base = enterEditor();
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->getMode(), gameAPI::modeEditor);
    // The rig's preset places both the headquarters and the wall, so the layout starts complete.
    ASSERT_TRUE(base->editorIsAllBuildingsInstalled());

    base->editorRemove(false, kWallUid);
    base->editorPublish();
    // The one item is the wall's queued removal; the refused publish must not flush it.
    EXPECT_EQ(gameAPI::protocol::getBatch().items_size(), 1) << "the wall has no place: nothing is sent";
    EXPECT_EQ(gameAPI::protocol::getBatchesInFlight(), 0u);

    // editorRemove() forgot only the position and the wall still stands. It has to be taken down
    // first, or editorBuild() would refuse it as already standing.
    ASSERT_TRUE(base->editorBuildingRemove(base->getBuildingByUID(kWallUid)));
    scene.setPrebuilder(Vec2(12, 12));
    base->editorBuild(false, kWallUid);
    ASSERT_TRUE(base->editorIsAllBuildingsInstalled());
    base->editorPublish();
    ASSERT_TRUE(pumpUntil([&] { return !requestsTo(kPublish).empty(); }));

    // The actions went before the publish request, on their own request.
    EXPECT_EQ(sentActionNames(), (std::vector<std::string>{"building_remove_position", "building_set_position"}));
    size_t publishAt = 0;
    const auto requests = server.requests();
    for (size_t i = 0; i < requests.size(); ++i)
        if (requests[i].path == std::string("/") + kPublish) publishAt = i;
    // From the publish request on no action may follow, since the server would then publish a
    // layout without it.
    for (size_t i = publishAt; i < requests.size(); ++i) EXPECT_TRUE(actionsOf(requests[i]).empty());
    EXPECT_EQ(requestsTo(kPublish).size(), 1u);
}

}  // namespace
}  // namespace session_test
