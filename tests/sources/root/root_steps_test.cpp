// The game root's step table: each stop step undoes a start step, in reverse start order apart from the steps the
// game has always stopped out of turn.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "ZEVEngine/native/core/names.h"
#include "sources/root/root.h"

namespace {

// Stopped out of reverse start order: kept as the game has always done it.
const std::set<std::string> kStoppedOutOfTurn = {
    "GameRestartChecker::shutdown", "offline_mode::shutdown", "game_analytics::shutdown",
    "game_account::shutdown", "close update archive", "game::releaseAtExit", "release session",
    "image_loader::shutdown", "unsubscribe started events", "musicManager::shutdown", "GameSprite::shutdown",
    "GSAsync::shutdown",
    "affector_buffer::destroyAll", "chat::shutdown", "mark stopped", "server_error_checker::shutdown",
    "stopDeveloperKeys",
};

int32_t startIndexOf(const char* name) {
    return indexOfName(root::testing::startSteps(), name, &app::StartStep::name);
}

TEST(RootStepsTest, EveryStopStepUndoesAStartStep) {
    const auto starts = static_cast<int32_t>(root::testing::startSteps().size());
    for (const app::StopStep& step : root::testing::stopSteps())
        EXPECT_LT(startIndexOf(step.undoes), starts) << step.name << " undoes " << step.undoes;
}

TEST(RootStepsTest, StopStepsRunInReverseStartOrderApartFromThoseOutOfTurn) {
    std::set<std::string> outOfTurnSeen;
    int32_t previous = static_cast<int32_t>(root::testing::startSteps().size());
    for (const app::StopStep& step : root::testing::stopSteps()) {
        if (kStoppedOutOfTurn.count(step.name)) {
            outOfTurnSeen.insert(step.name);
            continue;
        }
        const int32_t undone = startIndexOf(step.undoes);
        EXPECT_LE(undone, previous) << step.name << " stops before a step started after " << step.undoes;
        previous = undone;
    }
    EXPECT_EQ(outOfTurnSeen, kStoppedOutOfTurn) << "every step out of turn is a stop step";
}

TEST(RootStepsTest, StepNamesAreUniqueAndRunnableByName) {
    std::set<std::string> names;
    for (const app::StartStep& step : root::testing::startSteps())
        EXPECT_TRUE(names.insert(step.name).second) << step.name;
    for (const app::StopStep& step : root::testing::stopSteps())
        EXPECT_TRUE(names.insert(step.name).second) << step.name;
    EXPECT_FALSE(root::testing::runStep("no such step"));
}

}  // namespace
