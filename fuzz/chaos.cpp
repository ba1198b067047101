// Chaos: the client plays its sample base and an attack against the local game server while objects end at
// script calls chosen by the input (chaos/chaos_actions.h), and what must hold is checked after every step
// (chaos/chaos_invariants.h), no script error among them; sanitizer reports, assertions and crashes are findings
// too. Each input starts from the own base loaded afresh, and ends by going back to it. The input is a list of
// steps, each a step byte and its argument bytes:
//   0 arm an action: calls ahead, action, argument     1 frames: count
//   2 tap: x, y (a 1024 x 768 screen)                   3 a HUD button: which
//   4 select a building of the scene: which             5 a button of the tips popup: which
//   6 the game server: stop (even) or start (odd)       7 close the dialog, or wait for the next scene
//   8 tap a cell of the map (a drop in a battle): x, y  9 a paying script row (chaos/chaos_paying.h): which, call
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "ZEVEngine/native/lua/luaZev.h"
#include "fuzz/chaos/chaos_actions.h"
#include "fuzz/chaos/chaos_client.h"
#include "fuzz/chaos/chaos_invariants.h"
#include "fuzz/chaos/chaos_paying.h"

namespace {

constexpr int32_t kMaxSteps = 48;
constexpr int32_t kMaxFrames = 32;
constexpr int32_t kSceneFrames = 300;
constexpr uint32_t kMaxCallsAhead = 64;
constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;
constexpr const char* kHudButtons[] = {"panel.upgrade", "panel.finish", "attack",       "home",
                                       "result.close",  "battle.units", "battle.hero", "tips"};
constexpr int32_t kMapCells = 64;
constexpr const char* kTipsButtons[] = {"box.next", "box.close", "CloseButton"};
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool more() const { return mAt < mSize; }
    uint8_t next() { return mAt < mSize ? mData[mAt++] : 0; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

void selectBuilding(uint8_t which) {
    const std::string code =
        "if not Scene then return end\n"
        "local uids = {} for uid in pairs(Scene.byUid) do uids[#uids + 1] = uid end table.sort(uids)\n"
        "if #uids > 0 then local b = Scene.byUid[uids[" +
        std::to_string(which) + " % #uids + 1]] if b.api and HUD then HUD.showBuildingPanel(b) end end\n";
    chaos::runScript(code.c_str());
}

// Taps the map cell where the camera shows it now.
void tapCell(uint8_t x, uint8_t y) {
    lua_State* L = luaZev::getLuaState();
    if (!L) return;
    const std::string code = "local p = camera_convertWorldToScreen(cellToPos(Vec2(" + std::to_string(x % kMapCells) +
                             ", " + std::to_string(y % kMapCells) + "))) return p.x, p.y";
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 2, 0) == 0)
        chaos::tap(static_cast<float>(lua_tonumber(L, -2)), static_cast<float>(lua_tonumber(L, -1)));
    lua_settop(L, top);
}

// Runs one step; answers its name for the findings.
const char* step(Reader& input) {
    switch (input.next() % 10) {
        case 0: {
            const uint32_t after = input.next() % kMaxCallsAhead;
            const uint8_t action = input.next();
            chaos::arm(after, action, input.next());
            chaos::frame();
            return "arming an action";
        }
        case 1:
            for (int32_t i = 0, n = 1 + input.next() % kMaxFrames; i < n; ++i) chaos::frame();
            return "frames";
        case 2: {
            const float x = input.next() * kScreenWidth / 256.0f;
            chaos::tap(x, input.next() * kScreenHeight / 256.0f);
            return "a tap";
        }
        case 3:
            chaos::runScript(("if HUD then HUD.onButtonClicked('" +
                              std::string(kHudButtons[input.next() % std::size(kHudButtons)]) + "') end")
                                 .c_str());
            chaos::frame();
            return "a HUD button";
        case 4:
            selectBuilding(input.next());
            chaos::frame();
            return "selecting a building";
        case 5:
            chaos::runScript(("if Tips then Tips.onButtonClicked('" +
                              std::string(kTipsButtons[input.next() % std::size(kTipsButtons)]) + "') end")
                                 .c_str());
            chaos::frame();
            return "a tips button";
        case 6:
            if (input.next() % 2)
                chaos::startServer();
            else
                chaos::stopServer();
            chaos::frame();
            return "stopping or starting the server";
        case 8: {
            const uint8_t x = input.next();
            tapCell(x, input.next());
            return "a tap on a map cell";
        }
        case 9: {
            const uint8_t which = input.next();
            chaos::pay(which, input.next());
            chaos::frame();
            return "a paying call";
        }
        default:
            if (chaos::isDialogShown())
                chaos::closeDialog();
            else
                chaos::framesUntilSceneLoaded(kSceneFrames);
            chaos::frame();
            return "closing the dialog or waiting for a scene";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        chaos::installActions();
        return chaos::startClient();
    }();
    if (!started) {
        std::fprintf(stderr, "the client did not start\n");
        std::abort();
    }
    chaos::resetInvariants();
    Reader input(data, size);
    for (int32_t i = 0; i < kMaxSteps && input.more(); ++i) chaos::checkInvariants(step(input));
    // Back to the own base for the next input, within this one, so that what the way back meets is this input's.
    chaos::disarm();
    if (!chaos::returnToOwnBase()) {
        std::fprintf(stderr, "==finding== the own base did not come back after a restart\n");
        std::abort();
    }
    chaos::checkInvariants("the return to the own base");
    chaos::shutdownAtExit();
    return 0;
}
