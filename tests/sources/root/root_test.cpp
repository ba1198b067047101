// The game root starts and stops the game's managers from its step list.

#include <gtest/gtest.h>

#include "ZEVEngine/native/core/Vary.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/root/root.h"

namespace {

TEST(RootTest, StepsMakeAndRemoveTheGameQueueAndTheActionChannel) {
    vary::init();
    gameAPI::protocol::start(0, 5);
    root::init();
    EXPECT_TRUE(vary::hasQueue(root::kGameAPIQueue));
    EXPECT_FLOAT_EQ(vary::getQueueSpeed(root::kGameAPIQueue), 1.0f);
    EXPECT_EQ(gameAPI::protocol::getMode(), gameAPI::protocol::kModeStopped) << "the channel starts stopped";
    EXPECT_EQ(gameAPI::protocol::getNextActionIndex(), 0u);
    root::shutdown();
    EXPECT_FALSE(vary::hasQueue(root::kGameAPIQueue));
    EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr);
    vary::shutdown();
}

}  // namespace
