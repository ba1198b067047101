#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/MemoryBuffer.h"

namespace gameAPI {

// The battle as a compact little-endian byte stream. A recorder writes one record per battle event, each
// preceded by the time since the previous one, and hands the new bytes on as "attack_log" about once a second;
// a player reads such a stream back and re-enacts it through its listener. Runs on queue 14 at the game speed.
class AttackLog : public Vary {
public:
    enum Mode : int32_t { modeRecorder = 0, modePlayer, numModes };
    enum Status : int32_t { sInitial = 0, sRecording, sPlaying, sStopped, numStatuses };
    enum LogAction : uint8_t {
        laTimeMs = 0,
        laTime60s,
        laSpawnUnit,
        laSpawnReinforcements,
        laSpawnMercs,
        laHitUnit,
        laUnitAttack,
        laUnitMove,
        laUnitTarget,
        laHitBuilding,
        laTowerTarget,
        laTowerShot,
        laEnd,
        laUnitShield,
        laValidation,
        laBattleTime,
        laSpawnDailyUnits,
        laTechUse,
        laTechAction,
        laTechUpdateBuff,
        laTechFinish,
        laSpawnHero,
        laHitHero,
        laHeroAbility,
        laUnused,
        numLogActions
    };
    static constexpr uint8_t kVersion = 7;
    static constexpr uint32_t kInitialSize = 8192;
    // Bytes of the MD5 text after the validation count: 32 hex digits and a zero.
    static constexpr uint32_t kDigestTextSize = 33;

    // A recorded path point, in whole cells.
    struct PathPoint {
        int8_t x;
        int8_t y;
    };

    // Re-enacts the events a player decodes.
    class ReplayListener {
    public:
        virtual ~ReplayListener() = default;
        virtual void spawnUnit(int32_t group, int32_t x, int32_t y) = 0;
        virtual void spawnReinforcements(int32_t group, int32_t x, int32_t y) = 0;
        virtual void spawnMercs(int32_t group, int32_t x, int32_t y) = 0;
        virtual void spawnDailyUnits(int32_t group, int32_t x, int32_t y) = 0;
        virtual void hitUnit(int32_t uid, int32_t value) = 0;
        virtual void unitAttack(int32_t uid) = 0;
        // `points` are `count` pairs as they lie in the stream.
        virtual void unitMove(int32_t uid, const Vec2& position, const PathPoint* points, int32_t count,
                              float angle) = 0;
        virtual void unitTarget(int32_t uid, int32_t targetKind, int32_t targetUID) = 0;
        virtual void setUnitShield(int32_t uid, bool on) = 0;
        virtual void spawnHero(int32_t heroType, int32_t x, int32_t y) = 0;
        virtual void hitHero(int32_t uid, int32_t healthPercent) = 0;
        virtual void heroAbility(int32_t uid, int32_t ability, float firstStart, float duration, float reload) = 0;
        virtual void heroEvent(int32_t uid) = 0;
        virtual void hitBuilding(int32_t uid, int32_t value) = 0;
        virtual void towerTarget(int32_t towerUID, int32_t targetUID, bool targetIsUnit) = 0;
        virtual void towerShot(int32_t towerUID) = 0;
        virtual void setBattleTime(float seconds) = 0;
        virtual void startTech(int32_t groupKind, int32_t group, const Vec2& position) = 0;
        virtual void techAction(int32_t byteValue, int32_t shortValue, bool flag) = 0;
        virtual void techUpdateBuff(int32_t a, int32_t b, int32_t c) = 0;
        virtual void techFinish(int32_t uid) = 0;
        virtual void replayEnd() = 0;
    };

    AttackLog();
    ~AttackLog() override;
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    bool update(float dt) override;
    void onRemovedFromQueue() override {}

    // Recorder.
    bool setupRecorder();
    bool startRecording(int32_t battleSeconds);
    // Group kinds: 0 army units, 1 reinforcements, 2 mercenaries, 3 daily units.
    bool logSpawnUnit(int32_t groupKind, int32_t group, const Vec2& position);
    bool logHitUnit(int32_t uid, int32_t value);
    bool logUnitAttack(int32_t uid);
    bool logUnitMove(int32_t uid, const Vec2& position, const Vec2* path, int32_t pathLen, float angle);
    bool logUnitTarget(int32_t uid, int32_t targetKind, int32_t targetUID);
    bool logSetUnitShield(int32_t uid, bool on);
    bool logSpawnHero(int32_t heroType, const Vec2& position);
    bool logHitHero(int32_t uid, int32_t healthPercent);
    bool logHeroAbility(int32_t uid, int32_t ability, float firstStart, float duration, float reload);
    bool logHitBuilding(int32_t uid, int32_t value);
    bool logTowerTarget(int32_t towerUID, int32_t targetUID, bool targetIsUnit);
    bool logTowerShot(int32_t towerUID);
    bool logBattleTime(float seconds);
    bool logTechUse(int32_t groupKind, int32_t group, const Vec2& position);
    bool logTechAction(int32_t byteValue, int32_t shortValue, int32_t flag);
    bool logTechUpdateBuff(int32_t a, int32_t b, int32_t c);
    bool logTechFinish(int32_t uid);
    bool finishRecording();

    // Player.
    bool setupPlayer(const void* data, uint32_t dataSize);
    bool startPlaying(int32_t battleSeconds);
    bool stopPlaying();
    void setReplayListener(ReplayListener* listener);
    void setSpeed(int32_t speed);

    Mode getMode() const { return mMode; }
    Status getStatus() const { return mStatus; }
    float getBattleTime() const { return mBattleTime; }
    float getLogTime() const { return static_cast<float>(mLogTime); }
    // The log time of a record as its time records carry it: the recorder's last record written, the player's
    // record being handed on.
    double getActionTime() const { return mMode == modeRecorder ? mTimeOfLastAction : mNextActionTime; }
    int32_t getSpeed() const { return mSpeed; }
    uint8_t getVersion() const { return mVersion; }
    // Recorder: the bytes written so far and how many of them were handed on.
    const uint8_t* getData() const { return mActionBuffer.getData(); }
    uint32_t getWrittenSize() const { return mMode == modeRecorder ? mActionBuffer.getPosition() : 0; }
    uint32_t getSentBytes() const { return mSentBytes; }

private:
    bool writeAction(uint8_t action);
    template <typename T>
    bool put(T value);
    bool sendPendingData();
    bool processReplay();
    bool playAction(uint8_t action);
    bool validateReplay();
    // Ends the stream at a fault that leaves the rest unreadable: the error logged, nothing more read.
    void refuseStream();
    template <typename T>
    bool get(T& value);

    Mode mMode = numModes;
    Status mStatus = numStatuses;
    float mStartBattleTime = 0;
    // Seconds since recording or playing started; double so that long battles keep millisecond accuracy.
    double mLogTime = 0;
    float mTimeSinceLastSend = 0;
    MemoryBuffer mActionBuffer;
    // Recorder: the log time the written time records add up to.
    double mTimeOfLastAction = 0;
    uint32_t mSentBytes = 0;
    ReplayListener* mListener = nullptr;
    uint8_t mVersion = 0;
    int32_t mSpeed = 1;
    // Player: the log time the read time records add up to.
    double mNextActionTime = 0;
    bool mLogCarriesBattleTime = false;
    float mBattleTime = 0;
    // Player: the stream was refused (a version or a record code it cannot read); the replay ends.
    bool mStreamRefused = false;
};

}  // namespace gameAPI
