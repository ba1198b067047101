#pragma once

// A session's own base against the test game server with a real script state, for the script-made user actions,
// and the actions queued for the server.

#include <gtest/gtest.h>

#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/sources/gameAPI/protocol/batch_actions.h"

namespace session_test {

using StarBaseUserAction = game_logic::user_actions::StarBaseUserAction;

// The session rig with a script state over the interface `registerInterface` registers.
template <void (*registerInterface)()>
class ActionScriptRig : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        registerInterface();
        luaZev::create(nullptr);
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY, EVENT_GS_REQUEST_ERROR});
    }
    void TearDown() override {
        gameAPI::profile::releaseStarBase();
        luaZev::destroy();
        SessionRig::TearDown();
    }
};

}  // namespace session_test
