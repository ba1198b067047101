// Random bytes as a battle log: the player reads every stream to its end, never beyond its bytes, and hands each
// recorded path's points to its listener whole.
#include <cstddef>
#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"

namespace {

using gameAPI::AttackLog;

// Reads every value it is given, so that a point beyond the stream is caught by the address checker.
class Reader : public AttackLog::ReplayListener {
public:
    explicit Reader(AttackLog* log) : mLog(log) {}
    int32_t sum = 0;
    void spawnUnit(int32_t g, int32_t x, int32_t y) override { sum += g + x + y; }
    void spawnReinforcements(int32_t g, int32_t x, int32_t y) override { sum += g + x + y; }
    void spawnMercs(int32_t g, int32_t x, int32_t y) override { sum += g + x + y; }
    void spawnDailyUnits(int32_t g, int32_t x, int32_t y) override { sum += g + x + y; }
    void hitUnit(int32_t uid, int32_t value) override { sum += uid + value; }
    void unitAttack(int32_t uid) override { sum += uid; }
    void unitMove(int32_t uid, const Vec2&, const AttackLog::PathPoint* points, int32_t count, float) override {
        for (int32_t i = 0; i < count; ++i) sum += points[i].x + points[i].y;
        sum += uid;
    }
    void unitTarget(int32_t uid, int32_t kind, int32_t target) override { sum += uid + kind + target; }
    void setUnitShield(int32_t uid, bool on) override { sum += uid + on; }
    void spawnHero(int32_t type, int32_t x, int32_t y) override { sum += type + x + y; }
    void hitHero(int32_t uid, int32_t percent) override { sum += uid + percent; }
    void heroAbility(int32_t uid, int32_t ability, float, float, float) override { sum += uid + ability; }
    void heroEvent(int32_t uid) override { sum += uid; }
    void hitBuilding(int32_t uid, int32_t value) override { sum += uid + value; }
    void towerTarget(int32_t tower, int32_t target, bool isUnit) override { sum += tower + target + isUnit; }
    void towerShot(int32_t tower) override { sum += tower; }
    void setBattleTime(float) override {}
    void startTech(int32_t kind, int32_t group, const Vec2&) override { sum += kind + group; }
    void techAction(int32_t a, int32_t b, bool flag) override { sum += a + b + flag; }
    void techUpdateBuff(int32_t a, int32_t b, int32_t c) override { sum += a + b + c; }
    void techFinish(int32_t uid) override { sum += uid; }
    void replayEnd() override {
        if (mLog->getStatus() == AttackLog::sPlaying) mLog->stopPlaying();
    }

private:
    AttackLog* mLog;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool queueReady = vary::createQueue(game_queues::kAttackLogQueue, game_queues::kAttackLogQueueDesc);
    (void)queueReady;
    if (size > UINT32_MAX) return 0;
    AttackLog player;
    Reader reader(&player);
    if (!player.setupPlayer(data, static_cast<uint32_t>(size))) return 0;
    player.setReplayListener(&reader);
    if (!player.startPlaying(180)) return 0;
    // A log holds at most about an hour of battle; 0.25 s steps reach its end well within this bound.
    for (int32_t step = 0; step < 20000 && player.getStatus() == AttackLog::sPlaying; ++step) player.update(0.25f);
    return 0;
}
