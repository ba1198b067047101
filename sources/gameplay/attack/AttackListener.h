#pragma once

#include <bitset>

#include "sources/gameAPI/logic/attack/AttackLog.h"

class HeroUpdateLogic;
class UnitUpdateLogic;
namespace towers_logic {
class TowerLogicBase;
}

// Re-enacts a played battle log: spawns go to the scripts, which build units, heroes and technologies with the
// recorded UIDs; hits, moves, targets, shots, shields and abilities go to the battle logics found by UID. An
// event for a UID that names no object is dropped, and reported once per kind of object: a log of another battle
// names thousands.
class AttackListener final : public gameAPI::AttackLog::ReplayListener {
public:
    void spawnUnit(int32_t group, int32_t x, int32_t y) override;
    void spawnReinforcements(int32_t group, int32_t x, int32_t y) override;
    void spawnMercs(int32_t group, int32_t x, int32_t y) override;
    void spawnDailyUnits(int32_t group, int32_t x, int32_t y) override;
    void hitUnit(int32_t uid, int32_t value) override;
    void unitAttack(int32_t uid) override;
    void unitMove(int32_t uid, const Vec2& position, const gameAPI::AttackLog::PathPoint* points, int32_t count,
                  float angle) override;
    void unitTarget(int32_t uid, int32_t targetKind, int32_t targetUID) override;
    void setUnitShield(int32_t uid, bool on) override;
    void spawnHero(int32_t heroType, int32_t x, int32_t y) override;
    void hitHero(int32_t uid, int32_t healthPercent) override;
    void heroAbility(int32_t uid, int32_t ability, float firstStart, float duration, float reload) override;
    void heroEvent(int32_t uid) override;
    void hitBuilding(int32_t uid, int32_t value) override;
    void towerTarget(int32_t towerUID, int32_t targetUID, bool targetIsUnit) override;
    void towerShot(int32_t towerUID) override;
    void setBattleTime(float seconds) override;
    void startTech(int32_t groupKind, int32_t group, const Vec2& position) override;
    void techAction(int32_t byteValue, int32_t shortValue, bool flag) override;
    void techUpdateBuff(int32_t a, int32_t b, int32_t c) override;
    void techFinish(int32_t uid) override;
    // Finishes the battle and removes the listener.
    void replayEnd() override;

private:
    enum class Missing : uint8_t { unit, hero, tower, building, unitGroup, techGroup, count };

    // The object, or null after reporting the first missing one of its kind.
    template <class Logic>
    Logic* found(Logic* logic, Missing kind, int32_t id);
    UnitUpdateLogic* unitOf(int32_t uid);
    HeroUpdateLogic* heroOf(int32_t uid);
    towers_logic::TowerLogicBase* towerOf(int32_t uid);
    void spawnFromGroup(int32_t groupKind, int32_t group, int32_t x, int32_t y);

    std::bitset<static_cast<size_t>(Missing::count)> mReported;
};

// The process's one replay listener, attached to the loaded star base's battle log.
namespace replay_listener {

// Replaces the listener with a new one on the loaded base's log and puts the towers in replay mode; nothing
// without a star base.
void setup();
// Detaches and deletes the listener and ends the towers' replay mode; nothing without a listener. Called from
// inside one of the listener's own operations, the deletion waits until that operation returns.
void shutdown();
AttackListener* get();

// setupReplayListener, shutdownReplayListener.
void exportScriptFunctions();

}  // namespace replay_listener
