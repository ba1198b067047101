#pragma once

// Duels and the duel tournament against the test game server, read through a real script state: the session
// with the game's exports registered, the profile started and the star base's readiness heard.

#include <string>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameplay/game/gameExport.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/lua/lua_script.h"
#include "tests/support/profile_builder/duel_answers.h"

namespace duel_test {

namespace duels = support::duel_answers;
namespace builder = support::profile_builder;

constexpr const char* kSelf = "player-0001";

class DuelRig : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        game_export::registerAll();
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
    }

    // Runs the chunk in the script state; an error fails the test.
    static void run(const std::string& code) { support::runLua(luaZev::getLuaState(), code); }
    // The expression's value as text.
    static std::string eval(const std::string& expression) {
        return support::evalLua(luaZev::getLuaState(), expression);
    }
};

}  // namespace duel_test
