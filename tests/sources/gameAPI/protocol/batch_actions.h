#pragma once

// The user actions of the batch being collected, oldest first, as the server reads them.

#include <gtest/gtest.h>

#include <vector>

#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

inline std::vector<game_logic::user_actions::StarBaseUserAction> batchActions() {
    std::vector<game_logic::user_actions::StarBaseUserAction> actions;
    const KeyValues& batch = gameAPI::protocol::getBatch();
    for (int i = 0; i < batch.items_size(); ++i) {
        game_logic::user_actions::StarBaseUserAction action;
        EXPECT_TRUE(action.ParseFromString(batch.items(i).value()));
        actions.push_back(action);
    }
    return actions;
}
