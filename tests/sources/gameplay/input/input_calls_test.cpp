// Every call that the battle's touches make into the scripts, each answered by a script that ends, at that call,
// the attack base the touch is for (released, or replaced by the kept own base), the teleport the drop goes
// through, or a sibling teleport: nothing more is told, granted, spent or queued for what ended, an ended
// teleport leaves the map's zones and takes no more units, and the battle still steps and takes drops.
//
// The rows are the calls found by
//   grep -rnE "callLua(Proc|Func)\b|callLuaFunc<|hasLuaProc" sources/gameplay/input
// (13 lines; a site reached by several callers has a row per caller), plus the teleport's calls that a drop makes
// through the zone (TeleportUpdateLogic::useCapacity and forceEnd) while its frame holds the attack. The calls
// to scene objects' tables in the same frames are the rows of scene_calls_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/techs_logic/TeleportUpdateLogic.h"
#include "tests/sources/gameAPI/logic/ending_script.h"
#include "tests/sources/gameplay/input/input_rig.h"

namespace input_test {
namespace {

using gameAPI::AttackInfo;
using gameAPI::StarBase;
using techs_logic::TeleportUpdateLogic;
using Lines = std::vector<std::string>;

// `endAt(owner, name, victim)`: the function `name` of the owner (nil for a global, a global table, or a scene
// object's table) ends the victim at its first call, does what it did and then marks "<name> ended <victim>".
// `endInLookup` ends it in the lookup of the name instead (the table's __index), before any call. The victim is
// "release" or "replace" for the current base, or a scene object's name; `snapshot` first records what the
// attack and the teleports hold at that moment.
constexpr const char* kEndingPrelude = R"lua(
teleports = {}
function endVictim(victim)
  snapshot()
  if victim == "release" or victim == "replace" then
    endBase(victim)
  else
    local t = objects[victim]
    if t and rawget(t, "object") then t.object:removeSelf() end
  end
end
local function ownerTable(owner)
  if owner == nil then return _G end
  return objects[owner] or _G[owner]
end
function endAt(owner, name, victim)
  local t = ownerTable(owner)
  local original = t[name]
  local done = false
  rawset(t, name, function(...)
    if done then return original(...) end
    done = true
    endVictim(victim)
    local result = original(...)
    heard[#heard + 1] = name .. " ended " .. victim
    return result
  end)
end
function endInLookup(owner, name, victim)
  local t = ownerTable(owner)
  local fn = rawget(t, name)
  rawset(t, name, nil)
  local done = false
  setmetatable(t, { __index = function(_, key)
    if key ~= name then return nil end
    if not done then
      done = true
      endVictim(victim)
      heard[#heard + 1] = name .. " ended " .. victim
    end
    return fn
  end })
end
function makeTeleport(name, level)
  local t = objects[name].object:createTeleportUpdateLogic()
  teleports[name] = t
  t:setLevel(level)
  t:start()
end
)lua";

constexpr const char* kTeleportErrorPrelude = R"lua(
TechnologyHelper.spawnUnitFromTeleportError = function() heard[#heard + 1] = "spawnUnitFromTeleportError" end
)lua";

// The calls of this layer: the script globals and tables' functions of the drops and the aim, and the teleport's
// calls that a drop makes.
bool isLayerCall(const std::string& line) {
    static const std::vector<std::string> globals = {
        "spawnUnit", "spawnSpecialUnit", "spawnHero", "useTech", "spawnUnitWrongPlace", "spawnUnitWrongState",
        "spawnUnitEmptyUnitGroups", "useTechEmptyTechGroups", "spawnUnitFromTeleportError", "untouch", "showAtCell",
        "hide"};
    const std::string first = line.substr(0, line.find(' '));
    if (std::find(globals.begin(), globals.end(), first) != globals.end()) return true;
    return line.find(" setCapacity") != std::string::npos || line.find(" forceEnd") != std::string::npos;
}

// What an attack has granted and spent, and what it wrote to its log.
struct AttackRecord {
    int32_t status = -1;
    std::vector<int32_t> spawned;
    std::vector<int32_t> techsUsed;
    std::array<bool, 3> heroes{};
    uint32_t logSize = 0;
    bool operator==(const AttackRecord&) const = default;
};

AttackRecord recordOf(AttackInfo& attack) {
    AttackRecord record;
    record.status = attack.getStatus();
    for (int32_t army = 0; army < AttackInfo::kNumArmies; ++army) {
        for (int32_t g = 0; g < attack.getNumUnitGroups(army); ++g)
            record.spawned.push_back(attack.getUnitGroup(army, g)->spawned);
        for (int32_t g = 0; g < attack.getNumTechGroups(army); ++g)
            record.techsUsed.push_back(attack.getTechGroup(army, g)->used);
    }
    for (int32_t hero = 0; hero < 3; ++hero) record.heroes[hero] = attack.isHeroAvailable(hero);
    record.logSize = attack.getAttackLog().getWrittenSize();
    return record;
}

class InputCallsTest : public InputRig {
public:
    static constexpr int32_t kRobomine = 4;
    static constexpr int32_t kNotInArmy = 1;
    static constexpr int32_t kHeld = 30;
    // The base border holds the square [30, 50]; the teleport `z` stands in it, the sibling `y` beyond it.
    inline static const Vec2 kOpenCell{40.0f, 12.0f};
    inline static const Vec2 kOpenCell2{44.0f, 12.0f};
    inline static const Vec2 kZoneCell{40.0f, 40.0f};
    inline static const Vec2 kForbiddenCell{34.0f, 34.0f};
    inline static const Vec2 kSiblingCell{20.0f, 60.0f};
    inline static const Vec2 kProbeCell{46.0f, 32.0f};

    using InputRig::down;
    using InputRig::move;
    using InputRig::screenOf;
    using InputRig::touch;
    using InputRig::up;

    // What the rows drive.
    void tapCell(const Vec2& cell) { tapAt(screenOf(cell)); }
    void holdCell(const Vec2& cell) { hold(cell, kHeld); }
    // Two fingers held on the cells for the frames, then lifted.
    void holdTwo(const Vec2& first, const Vec2& second) {
        input_manager::onTouch(touch(TouchEvent::kBegan, {screenOf(first), screenOf(second)}));
        for (int32_t i = 0; i < kHeld; ++i) input_manager::update(kFrame);
        input_manager::onTouch(touch(TouchEvent::kEnded, {screenOf(first), screenOf(second)}));
    }
    void spawns(int32_t type) { input_manager::setSpawnType(type); }
    void aims(int32_t tech) {
        input_manager::setSpawnType(input_manager::kNoSpawn);
        input_manager::setTechType(tech);
    }
    TeleportUpdateLogic* zone() const { return mZone; }
    AttackInfo& attackInfo() { return mBase->getAttackInfo(); }
    int32_t places() const { return mPlaces; }
    void script(const std::string& code) { EXPECT_TRUE(run(code)); }

protected:
    void SetUp() override {
        InputRig::SetUp();
        mPlaces = units::getUnitPlacesCount(0, 1);
        ASSERT_GT(mPlaces, 0);
        // Level 0 of a teleport holds ten units of type 0, level 1 none.
        std::string document;
        for (int32_t type = 0; type < techs::numTechTypes; ++type)
            document += std::string("<key>") + techs::getTechName(type) + "</key><array>" + techLevel(10 * mPlaces) +
                        techLevel(0) + "</array>";
        star_base_test::setDocument(ctTechnologies, document);
        sRig = this;
        lua_register(L(), "endBase", ending_script::endBaseFromScript);
        lua_register(L(), "snapshot", snapshotFromScript);
    }
    void TearDown() override {
        sRig = nullptr;
        gameAPI::profile::dropKeptBase();
        InputRig::TearDown();
    }

    static std::string techLevel(int32_t capacity) {
        return "<dict><key>duration</key><real>60</real><key>radius</key><real>5</real><key>capacity</key><integer>" +
               std::to_string(capacity) + "</integer></dict>";
    }

    // The own base kept for reuse, and an attack in the status with its own army (10 of type 0, 5 robomines),
    // two mercenary groups, the first hero and air strikes; the map with its border and the teleports `z` and
    // `y`, the scripts' recorders as the rig makes them.
    void freshBattle(AttackInfo::Status status) {
        freshMap();
        for (int32_t c = 30; c <= 50; ++c)
            for (int32_t r = 30; r <= 50; ++r) starbase_border::setCellInside(c, r, true);
        ASSERT_TRUE(run(kInputPrelude));
        ASSERT_TRUE(run(kTeleportErrorPrelude));
        ASSERT_TRUE(run(kEndingPrelude));
        run("objects = {}");
        mKept = load(star_base_test::builder::answerForMode(gameAPI::modeOwn));
        ASSERT_NE(mKept, nullptr);
        mKept->start();
        gameAPI::profile::keepStarBaseForReuse();
        AttackInfo& info = attack(status, {{0, 10}, {kRobomine, 5}});
        mBase = gameAPI::profile::getStarBase();
        EXPECT_TRUE(info.addUnitGroup(input_manager::kArmyMercenaries, 0, 1, 2, -1));
        EXPECT_TRUE(info.addUnitGroup(input_manager::kArmyMercenaries, 0, 1, 1, -1));
        EXPECT_TRUE(info.addTechGroup(0, techs::ttAirStrike, 1, 3));
        info.setHeroAvailable(0, true);
        mZone = teleport("z", kZoneCell);
        mSibling = teleport("y", kSiblingCell);
        heard();
    }

    TeleportUpdateLogic* teleport(const std::string& name, const Vec2& cell) {
        GameLuaObject* owner = object(name, cell);
        EXPECT_TRUE(run("makeTeleport('" + name + "', 0)"));
        auto* logic = dynamic_cast<TeleportUpdateLogic*>(owner->getUpdateLogic());
        EXPECT_NE(logic, nullptr);
        return logic;
    }

    // At the end: the base it ends, what its attack held, and what the teleports had left.
    struct Snapshot {
        StarBase* base = nullptr;
        AttackRecord attack;
        int32_t zoneLeft = 0;
        int32_t siblingLeft = 0;
    };
    static int snapshotFromScript(lua_State*) {
        Snapshot& at = sRig->mAtEnd;
        at.base = gameAPI::profile::getStarBase();
        at.attack =
            at.base && at.base->getMode() == gameAPI::modeAttack ? recordOf(at.base->getAttackInfo()) : AttackRecord{};
        at.zoneLeft = sRig->mZone->getZoneCapacityLeft();
        at.siblingLeft = sRig->mSibling->getZoneCapacityLeft();
        return 0;
    }

    // After the drive: nothing of this layer was told after a base's end, nothing was granted, spent or logged
    // for it; an ended teleport is no zone any more, kept what it had and heard nothing more.
    void expectNothingForWhatEnded(const std::string& victim, const Lines& lines, const std::string& marker) {
        const Lines after = ending_script::after(lines, marker);
        const bool baseEnded = victim == "release" || victim == "replace";
        if (baseEnded) {
            for (const std::string& line : after)
                EXPECT_FALSE(isLayerCall(line)) << "told after the base ended: " << line;
            ASSERT_EQ(mAtEnd.base, mBase);
            EXPECT_TRUE(mBase->hasEnded());
            EXPECT_EQ(recordOf(mBase->getAttackInfo()), mAtEnd.attack) << "granted or spent for an ended attack";
            EXPECT_EQ(gameAPI::profile::getStarBase(), victim == "replace" ? mKept : nullptr);
            EXPECT_EQ(mZone->getZoneCapacityLeft(), mAtEnd.zoneLeft) << "a teleport used for an ended attack";
            EXPECT_EQ(mSibling->getZoneCapacityLeft(), mAtEnd.siblingLeft);
            return;
        }
        EXPECT_FALSE(mBase->hasEnded());
        EXPECT_EQ(gameAPI::profile::getStarBase(), mBase);
        TeleportUpdateLogic* ended = victim == "z" ? mZone : mSibling;
        EXPECT_TRUE(ended->hasEnded());
        EXPECT_NE(map::findTeleportZone(ended->getZoneCenter(), 0), ended) << "an ended teleport is still a zone";
        EXPECT_EQ(ended->getZoneCapacityLeft(), victim == "z" ? mAtEnd.zoneLeft : mAtEnd.siblingLeft)
            << "an ended teleport took units";
        for (const std::string& line : after) EXPECT_NE(line.rfind(victim + " ", 0), 0u) << "heard: " << line;
    }

    // The battle steps and frees what ended; then a new attack takes a drop through a new teleport.
    void expectBattleGoesOn() {
        for (int32_t i = 0; i < 3; ++i) {
            step(0.1f);
            input_manager::update(kFrame);
        }
        graveyard::sweep();
        EXPECT_EQ(graveyard::buried(), 0u);
        for (const std::string& text : asserts.take())
            EXPECT_EQ(text, "gSprites[kFill].wasGiven() && gSprites[kOutline].wasGiven()") << "assertion";
        gameAPI::profile::dropKeptBase();
        freshBattle(AttackInfo::sBattle);
        TeleportUpdateLogic* probe = teleport("p", kProbeCell);
        const int32_t left = probe->getZoneCapacityLeft();
        spawns(0);
        tapCell(kProbeCell);
        EXPECT_EQ(calls("spawnUnit 0").size(), 1u) << "a new attack takes no drop";
        EXPECT_EQ(probe->getZoneCapacityLeft(), left - mPlaces);
        input_manager::setSpawnType(input_manager::kNoSpawn);
        input_manager::setTechType(-1);
        gameAPI::profile::releaseStarBase();
        gameAPI::profile::dropKeptBase();
        graveyard::sweep();
    }

    inline static InputCallsTest* sRig = nullptr;
    Snapshot mAtEnd;
    StarBase* mKept = nullptr;
    StarBase* mBase = nullptr;
    TeleportUpdateLogic* mZone = nullptr;
    TeleportUpdateLogic* mSibling = nullptr;
    int32_t mPlaces = 0;
};

struct Row {
    const char* site;   // where the program calls, and by which caller
    const char* owner;  // whose function: nullptr for a global, a global table, or the teleport "z"
    const char* name;
    std::function<void(InputCallsTest&)> drive;
    AttackInfo::Status status = AttackInfo::sBattle;
    bool inLookup = false;  // the end comes in the lookup of the name (hasLuaProc), before the call
};

using T = InputCallsTest;

std::vector<Row> rows() {
    const auto unitAt = [](Vec2 cell) {
        return [cell](T& t) {
            t.spawns(0);
            t.tapCell(cell);
        };
    };
    // A teleport left without capacity: the drop through it is refused with the teleport's notice.
    const auto throughEmptyTeleport = [](T& t) {
        t.script("teleports.z:setLevel(1)");
        t.spawns(0);
        t.tapCell(T::kZoneCell);
    };
    const auto mercenaries = [](T& t) {
        t.spawns(input_manager::kMercenaries);
        t.tapCell(T::kZoneCell);
    };
    const auto robomineHeld = [](Vec2 cell) {
        return [cell](T& t) {
            t.spawns(T::kRobomine);
            t.holdCell(cell);
        };
    };
    const auto aimed = [](T& t) {
        t.aims(techs::ttAirStrike);
        t.tapCell(T::kOpenCell);
    };
    return {
        {"input_drops.cpp refuseDrop hasLuaProc", "TechnologyHelper", "spawnUnitFromTeleportError",
         throughEmptyTeleport, AttackInfo::sBattle, true},
        {"input_drops.cpp refuseDrop, short teleport", "TechnologyHelper", "spawnUnitFromTeleportError",
         throughEmptyTeleport},
        {"input_drops.cpp refuseDrop, forbidden cell", nullptr, "spawnUnitWrongPlace", unitAt(T::kForbiddenCell)},
        {"input_drops.cpp spawnUnit, a tap", nullptr, "spawnUnit", unitAt(T::kOpenCell)},
        {"input_drops.cpp spawnUnit, a tap through the teleport", nullptr, "spawnUnit", unitAt(T::kZoneCell)},
        {"input_drops.cpp spawnUnit, the hold's repeats", nullptr, "spawnUnit",
         [](T& t) {
             t.spawns(0);
             t.holdTwo(T::kOpenCell, T::kOpenCell2);
         }},
        {"input_drops.cpp spawnUnit, the lift with the robomine's path shown", nullptr, "spawnUnit",
         robomineHeld(T::kOpenCell)},
        {"input_drops.cpp spawnUnit, the lift while a technology is aimed", nullptr, "spawnUnit",
         [](T& t) {
             input_manager::setTechType(techs::ttAirStrike);
             t.spawns(0);
             t.tapCell(T::kOpenCell);
         }},
        {"TeleportUpdateLogic::useCapacity setCapacity, from spawnUnit", "z", "setCapacity", unitAt(T::kZoneCell)},
        {"TeleportUpdateLogic::forceEnd, from spawnUnit using the teleport up", "z", "forceEnd",
         [](T& t) {
             t.zone()->useCapacity(t.zone()->getZoneCapacityLeft() - t.places());
             t.spawns(0);
             t.tapCell(T::kZoneCell);
         }},
        {"input_drops.cpp spawnSpecialUnits spawnSpecialUnit", nullptr, "spawnSpecialUnit", mercenaries},
        {"TeleportUpdateLogic::useCapacity setCapacity, from spawnSpecialUnits", "z", "setCapacity", mercenaries},
        {"input_drops.cpp spawnHero", nullptr, "spawnHero",
         [](T& t) {
             t.spawns(input_manager::kHeroBase);
             t.tapCell(T::kOpenCell);
         }},
        {"input_drops.cpp useTech", nullptr, "useTech", aimed},
        {"input_manager.cpp once, inBattle", nullptr, "spawnUnitWrongState", unitAt(T::kOpenCell), AttackInfo::sInited},
        {"input_manager.cpp once, spawnHero of no hero type", nullptr, "spawnUnitWrongState",
         [](T& t) {
             t.spawns(input_manager::kHeroBase + 5);
             t.tapCell(T::kOpenCell);
         }},
        {"input_manager.cpp once, spawnUnit of no units left", nullptr, "spawnUnitEmptyUnitGroups",
         [](T& t) {
             t.spawns(T::kNotInArmy);
             t.tapCell(T::kOpenCell);
         }},
        {"input_manager.cpp once, spawnSpecialUnits spawned before", nullptr, "spawnUnitEmptyUnitGroups",
         [mercenaries](T& t) {
             EXPECT_GE(t.attackInfo().unitSpawn(input_manager::kArmyMercenaries, 0, T::kOpenCell), 0);
             mercenaries(t);
         }},
        {"input_manager.cpp once, spawnHero not available", nullptr, "spawnUnitEmptyUnitGroups",
         [](T& t) {
             t.spawns(input_manager::kHeroBase + 1);
             t.tapCell(T::kOpenCell);
         }},
        {"input_manager.cpp once, useTech of no group", nullptr, "useTechEmptyTechGroups",
         [](T& t) {
             t.aims(techs::ttFury);
             t.tapCell(T::kOpenCell);
         }},
        {"input_manager.cpp cancelAim, a second finger", "TechnologyHelper", "untouch",
         [](T& t) {
             t.aims(techs::ttAirStrike);
             const Vec2 start = T::screenOf(T::kOpenCell);
             T::down(start);
             input_manager::onTouch(T::touch(TouchEvent::kBegan, {start + Vec2(100.0f, 0.0f)}, 2));
             T::up(start);
         }},
        {"input_manager.cpp cancelAim, a move beyond the aim", "TechnologyHelper", "untouch",
         [](T& t) {
             t.aims(techs::ttAirStrike);
             const Vec2 start = T::screenOf(T::kOpenCell);
             T::down(start);
             T::move(start + Vec2(25.0f, 0.0f));
             T::up(start + Vec2(25.0f, 0.0f));
         }},
        {"input_manager.cpp endTouch hide", "RobomineTrajectory", "hide", robomineHeld(T::kOpenCell)},
        {"input_manager.cpp showRobomine showAtCell", "RobomineTrajectory", "showAtCell", robomineHeld(T::kOpenCell)},
        {"input_manager.cpp showRobomine hide", "RobomineTrajectory", "hide", robomineHeld(T::kForbiddenCell)},
        {"input_manager.cpp onUntouch untouch", "TechnologyHelper", "untouch", aimed},
    };
}

TEST_F(InputCallsTest, EveryCallOfTheBattlesTouchesToleratesEndingTheAttackOrATeleport) {
    for (const Row& row : rows()) {
        for (const std::string victim : {"release", "replace", "z", "y"}) {
            SCOPED_TRACE(std::string(row.site) + " (" + row.name + ") ends " + victim);
            freshBattle(row.status);
            mAtEnd = Snapshot{};
            const std::string owner = row.owner ? "'" + std::string(row.owner) + "'" : "nil";
            const char* plan = row.inLookup ? "endInLookup(" : "endAt(";
            ASSERT_TRUE(run(plan + owner + ", '" + row.name + "', '" + victim + "')"));
            row.drive(*this);
            const Lines lines = heard();
            const std::string marker = std::string(row.name) + " ended " + victim;
            EXPECT_NE(std::find(lines.begin(), lines.end(), marker), lines.end()) << "the call was not made";
            expectNothingForWhatEnded(victim, lines, marker);
            expectBattleGoesOn();
        }
    }
}

}  // namespace
}  // namespace input_test
