#pragma once

// Touches on a battle map: the battle rig with the camera (no renderer: screen points are world points times
// the camera's scale), the base border, the input manager and its script functions, and script globals that
// write every call they get into `heard`.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/map/map_teleport.h"
#include "tests/sources/gameplay/update_logic/battle_rig.h"

namespace input_test {

inline constexpr const char* kInputPrelude = R"lua(
local function text(v)
  if type(v) == "number" then
    if v == math.floor(v) then return string.format("%d", v) end
    return (string.format("%.2f", v):gsub("%.00$", ""):gsub("^%-0$", "0"))
  end
  if type(v) == "table" and v.x then return "(" .. text(v.x) .. "," .. text(v.y) .. ")" end
  return tostring(v)
end
local function recorder(name)
  return function(...)
    local line = name
    for i = 1, select("#", ...) do line = line .. " " .. text(select(i, ...)) end
    heard[#heard + 1] = line
  end
end
for _, name in ipairs({"spawnUnit", "spawnSpecialUnit", "spawnHero", "useTech", "spawnUnitEmptyUnitGroups",
                       "useTechEmptyTechGroups", "spawnUnitWrongPlace", "spawnUnitWrongState"}) do
  _G[name] = recorder(name)
end
TechnologyHelper = { untouch = recorder("untouch") }
RobomineTrajectory = { showAtCell = recorder("showAtCell"), hide = recorder("hide") }
)lua";

// A teleport zone of a fixed radius that counts what it gives.
class TestZone final : public TeleportZone {
public:
    TestZone(const Vec2& center, float radius, int32_t capacity) : mCenter(center), mRadius(radius), mLeft(capacity) {}
    Vec2 getZoneCenter() const override { return mCenter; }
    float getZoneRadius() const override { return mRadius; }
    int32_t getZoneCapacityLeft() const override { return mLeft; }
    void useZone(int32_t units) override { mLeft -= units; }

private:
    Vec2 mCenter;
    float mRadius;
    int32_t mLeft;
};

class InputRig : public battle_test::BattleRig {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        game_export::registerAll();
        static bool exported = false;
        if (!exported) input_manager::exportScriptFunctions();
        exported = true;
        BattleRig::SetUp();
        ASSERT_TRUE(run(kInputPrelude));
        camerahlx::init();
        starbase_border::init();
        input_manager::init();
    }
    void TearDown() override {
        input_manager::shutdown();
        map::clearTeleportZones();
        starbase_border::shutdown();
        camerahlx::shutdown();
        BattleRig::TearDown();
    }

    // The input, the map, its cells and its border made afresh, and what was ended on the old ones freed.
    static void freshMap() {
        input_manager::init();
        map::shutdown();
        graveyard::sweep();
        pathFinder::shutdown();
        pathFinder::init(map::kMapCells, map::kMapCells);
        map::init();
        starbase_border::shutdown();
        starbase_border::init();
    }

    // An attack base with the army (unit type, count) in the status.
    gameAPI::AttackInfo& attack(gameAPI::AttackInfo::Status status,
                                std::initializer_list<std::pair<int32_t, int32_t>> army = {{0, 20}}) {
        gameAPI::StarBase* base = attackBase({}, false);
        gameAPI::AttackInfo& info = base->getAttackInfo();
        for (const auto& [type, count] : army) {
            EXPECT_TRUE(info.addUnitGroup(0, type, 1, count, -1));
        }
        if (status >= gameAPI::AttackInfo::sPreview) {
            EXPECT_TRUE(info.startPreview());
        }
        if (status == gameAPI::AttackInfo::sBattle) {
            info.setStatus(gameAPI::AttackInfo::sGoingToBattle);
            EXPECT_TRUE(info.startBattle());
        }
        EXPECT_EQ(info.getStatus(), status);
        return info;
    }

    // The screen point over the map cell.
    static Vec2 screenOf(const Vec2& cell) { return camerahlx::convertWorldToScreen(map::cellToPos(cell)); }

    static TouchEvent touch(int32_t kind, std::initializer_list<Vec2> changed, int32_t onScreen = -1) {
        TouchEvent event{};
        event.kind = kind;
        for (const Vec2& p : changed) {
            event.changedPoints[event.numChanged] = {p.x, p.y};
            event.allPoints[event.numChanged] = {p.x, p.y};
            ++event.numChanged;
        }
        event.numAll = onScreen < 0 ? event.numChanged : onScreen;
        return event;
    }
    static void down(const Vec2& screen, int32_t onScreen = 1) {
        input_manager::onTouch(touch(TouchEvent::kBegan, {screen}, onScreen));
    }
    static bool move(const Vec2& screen) { return input_manager::onTouchMove(touch(TouchEvent::kMoved, {screen})); }
    static void up(const Vec2& screen) { input_manager::onTouch(touch(TouchEvent::kEnded, {screen})); }
    // A tap at the screen point.
    static void tapAt(const Vec2& screen) {
        down(screen);
        up(screen);
    }
    // Holds a finger on the cell for the frames, then lifts it.
    static void hold(const Vec2& cell, int32_t frames) {
        down(screenOf(cell));
        for (int32_t i = 0; i < frames; ++i) input_manager::update(kFrame);
        up(screenOf(cell));
    }

    // Without a renderer the border has no sprites: each time it is shown it says so.
    void expectBorderShown() {
        const std::vector<std::string> raised = asserts.take();
        EXPECT_FALSE(raised.empty());
        for (const std::string& text : raised)
            EXPECT_EQ(text, "gSprites[kFill].wasGiven() && gSprites[kOutline].wasGiven()");
    }

    // The heard lines that start with the prefix, taking every heard line.
    std::vector<std::string> calls(const std::string& prefix) { return heardOf(prefix); }
};

}  // namespace input_test
