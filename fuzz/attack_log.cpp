// libFuzzer target: battle-log streams through the player, every record handed to a listener that reads what
// it is given (the path points above all), until the stream ends.
#include <cstddef>
#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/root/root.h"

namespace {

using gameAPI::AttackLog;

// Adds up what the player hands over, so that the values are really read. It also ends playback
// itself when the log reports its end.
class Reader : public AttackLog::ReplayListener {
public:
    // The log must outlive the reader, which keeps a reference to it; the target therefore
    // declares the log first.
    explicit Reader(AttackLog& log) : mLog(log) {}
    uint32_t sum = 0;

    void spawnUnit(int32_t g, int32_t x, int32_t y) override { sum += g + x + y; }
    void spawnReinforcements(int32_t g, int32_t x, int32_t y) override { sum += g + x + y; }
    void spawnMercs(int32_t g, int32_t x, int32_t y) override { sum += g + x + y; }
    void spawnDailyUnits(int32_t g, int32_t x, int32_t y) override { sum += g + x + y; }
    void hitUnit(int32_t uid, int32_t value) override { sum += uid + value; }
    void unitAttack(int32_t uid) override { sum += uid; }
    // Reads exactly count points, so a count larger than the points behind the pointer shows up as
    // a bad read under a memory checker. A count of 0 never touches the pointer.
    void unitMove(int32_t uid, const Vec2&, const AttackLog::PathPoint* points, int32_t count, float) override {
        sum += uid;
        for (int32_t i = 0; i < count; ++i) sum += points[i].x + points[i].y;
    }
    void unitTarget(int32_t uid, int32_t kind, int32_t target) override { sum += uid + kind + target; }
    void setUnitShield(int32_t uid, bool on) override { sum += uid + on; }
    void spawnHero(int32_t type, int32_t x, int32_t y) override { sum += type + x + y; }
    void hitHero(int32_t uid, int32_t percent) override { sum += uid + percent; }
    // The floats stay out of the sum: converting one that is out of range to uint32_t is
    // undefined.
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
    // Leaving sPlaying is what ends the update loop; the check avoids stopping a log that has
    // already stopped.
    void replayEnd() override {
        if (mLog.getStatus() == AttackLog::sPlaying) mLog.stopPlaying();
    }

private:
    AttackLog& mLog;
};

}  // namespace

// Each input gets a fresh log and reader, so only the one-time setup carries over between runs.
// The update loop is bounded by the input: 10 bytes allow at most 12 updates.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static's initialiser runs once per process, so the queue is created for the first input
    // only, after vary::init.
    static const bool started = [] {
        vary::init();
        vary::createQueue(root::kAttackLogQueue, root::kAttackLogQueueDesc);
        return true;
    }();
    (void)started;
    // Inputs of up to 1,048,576 bytes are played, so the size also fits the cast to uint32_t.
    if (size == 0 || size > (1u << 20)) return 0;
    AttackLog log;
    Reader reader(log);
    // An input that the player refuses ends here, before a listener is set.
    if (!log.setupPlayer(data, static_cast<uint32_t>(size))) return 0;
    log.setReplayListener(&reader);
    log.startPlaying(180);
    // Minute-long frames reach every recorded time; each frame reads at least one byte until the end.
    for (size_t frame = 0; frame <= size + 1 && log.getStatus() == AttackLog::sPlaying; ++frame) log.update(60.0f);
    // The volatile write keeps the sum in use, so the compiler can't drop the reads that feed it.
    volatile uint32_t sink = reader.sum;
    (void)sink;
    return 0;
}
