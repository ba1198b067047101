// The recorder: time records, action records with their payloads, hand-on of new bytes and the closing
// validation record.
#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {
namespace {

// Keeps hit values within int8_t: 250 is stored as 100 and -300 as -100, where a bare cast would
// turn 250 into -6.
int8_t clampValue(int32_t value) { return static_cast<int8_t>(std::clamp(value, -100, 100)); }

// Path points are stored as int8_t, and a float outside that range has no defined conversion. NaN
// fails both comparisons and so counts as out of range.
bool inCellRange(float value) { return value >= -127 && value <= 127; }

}  // namespace

// Little-endian on every host the game runs on.
template <typename T>
bool AttackLog::put(T value) {
    // T alone sets the width in the stream, so callers name it explicitly, and it has to match the
    // get in playAction.
    return mActionBuffer.write(&value, sizeof(T));
}

// Writes what goes before a payload: the buffer and header on first use, then the time passed,
// then the code. After true the caller must put the payload at once, in the order playAction reads
// it. A player gets a quiet false; other wrong states assert.
bool AttackLog::writeAction(uint8_t action) {
    if (mMode == modePlayer) return false;
    if (action >= numLogActions || mStatus != sRecording || mMode != modeRecorder) {
        ZEV_ASSERT(action < numLogActions && mStatus == sRecording && mMode == modeRecorder);
        return false;
    }
    bool res = true;
    // The header waits for the first event, so the time before it is not recorded. With 180 battle
    // seconds and a first event after 12.5, the header holds 167.5 and the event has no time
    // record, which makes it due at the player's log time 0.
    if (!mActionBuffer.getData()) {
        res = mActionBuffer.allocate(kInitialSize, MemoryBuffer::fSafeMode | MemoryBuffer::fAutoGrow);
        mStartBattleTime = mBattleTime;
        mTimeOfLastAction = mLogTime;
        res = res && put<uint8_t>(kVersion) && put<float>(mStartBattleTime);
    }
    // The time of last action moves only by what the records carry, so sub-millisecond rests add up.
    double elapsed = mLogTime - mTimeOfLastAction;
    // An elapsed time of 125.0304 becomes two laTime60s records and a laTimeMs of 5030; the 0.0004
    // stays for the next record. Less than 60 seconds remain after the loop, so the milliseconds
    // fit a uint16_t.
    while (res && elapsed >= 60.0) {
        res = put<uint8_t>(laTime60s);
        elapsed -= 60.0;
        mTimeOfLastAction += 60.0;
    }
    // An event closer than a millisecond to the last time carried gets no time record and is
    // played at the same due time.
    if (res && elapsed >= 0.001) {
        const auto ms = static_cast<uint16_t>(elapsed * 1000.0);
        res = put<uint8_t>(laTimeMs) && put<uint16_t>(ms);
        mTimeOfLastAction += ms * 0.001;
    }
    res = res && put<uint8_t>(action);
    if (!res) {
        ZEV_ASSERT(res);
        return false;
    }
    return true;
}

bool AttackLog::logSpawnUnit(int32_t groupKind, int32_t group, const Vec2& position) {
    static constexpr uint8_t kActions[] = {laSpawnUnit, laSpawnReinforcements, laSpawnMercs, laSpawnDailyUnits};
    // groupKind indexes kActions further down, so its range is checked first.
    if (mMode == modePlayer || groupKind < 0 || groupKind > 3) return false;
    // An event before startRecording is dropped and still answers true, so callers need not know
    // whether recording has begun.
    if (mStatus == sInitial) return true;
    return writeAction(kActions[groupKind]) && put<uint8_t>(static_cast<uint8_t>(group)) &&
           put<uint16_t>(static_cast<uint16_t>(position.x)) && put<uint16_t>(static_cast<uint16_t>(position.y));
}

bool AttackLog::logHitUnit(int32_t uid, int32_t value) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    // writeAction has to stand first: the chain stops at the first failure, so no payload is put
    // without its code.
    return writeAction(laHitUnit) && put<int16_t>(static_cast<int16_t>(uid)) && put<int8_t>(clampValue(value));
}

bool AttackLog::logUnitAttack(int32_t uid) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    // Ids travel in 16 bits, so only -32768 to 32767 come back unchanged.
    return writeAction(laUnitAttack) && put<int16_t>(static_cast<int16_t>(uid));
}

bool AttackLog::logUnitMove(int32_t uid, const Vec2& position, const Vec2* path, int32_t pathLen, float angle) {
    if (mMode == modePlayer) return false;
    // Either a path with at least one point, or null with a length of 0. The player mirrors this
    // by handing on a null path for a count of 0.
    if (!((path && pathLen > 0) || (!path && pathLen == 0))) {
        ZEV_ASSERT((path && pathLen > 0) || (!path && pathLen == 0));
        return false;
    }
    if (mStatus == sInitial) return true;
    if (!inCellRange(position.x)) __zev_assert(__FILE__, __LINE__, "curPos.x >= -127 && curPos.x <= 127");
    if (!inCellRange(position.y)) __zev_assert(__FILE__, __LINE__, "curPos.y >= -127 && curPos.y <= 127");
    // The loop below runs to this count and not to pathLen, so the points always match the number
    // written: of 70000 points the first 65535 are stored.
    const auto count = static_cast<uint16_t>(std::min(pathLen, 0xffff));
    // The position keeps its full floats. The angle goes as thousandths, 1.5 as 1500, which limits
    // it to about 32.7 either way.
    bool res = writeAction(laUnitMove) && put<int16_t>(static_cast<int16_t>(uid)) && put<float>(position.x) &&
               put<float>(position.y) && put<int16_t>(static_cast<int16_t>(angle * 1000.0f)) && put<uint16_t>(count);
    for (int32_t i = 0; res && i < count; ++i) {
        if (!inCellRange(path[i].x)) __zev_assert(__FILE__, __LINE__, "path[i].x >= -127 && path[i].x <= 127");
        if (!inCellRange(path[i].y)) __zev_assert(__FILE__, __LINE__, "path[i].y >= -127 && path[i].y <= 127");
        // The cast drops the fraction toward zero: 4.8 is stored as 4 and -4.8 as -4.
        res = put<int8_t>(static_cast<int8_t>(path[i].x)) && put<int8_t>(static_cast<int8_t>(path[i].y));
    }
    return res;
}

bool AttackLog::logUnitTarget(int32_t uid, int32_t targetKind, int32_t targetUID) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    // The kind byte lies between the two ids, where playAction looks for it from version 7 on; a
    // change of this order needs a new kVersion.
    return writeAction(laUnitTarget) && put<int16_t>(static_cast<int16_t>(uid)) &&
           put<uint8_t>(static_cast<uint8_t>(targetKind)) && put<int16_t>(static_cast<int16_t>(targetUID));
}

bool AttackLog::logSetUnitShield(int32_t uid, bool on) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    return writeAction(laUnitShield) && put<int16_t>(static_cast<int16_t>(uid)) && put<uint8_t>(on ? 1 : 0);
}

bool AttackLog::logSpawnHero(int32_t heroType, const Vec2& position) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    return writeAction(laSpawnHero) && put<uint8_t>(static_cast<uint8_t>(heroType)) &&
           put<uint16_t>(static_cast<uint16_t>(position.x)) && put<uint16_t>(static_cast<uint16_t>(position.y));
}

bool AttackLog::logHitHero(int32_t uid, int32_t healthPercent) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    // The cap at 100 keeps the byte in the range where the player's signed read gives the same
    // number.
    return writeAction(laHitHero) && put<int16_t>(static_cast<int16_t>(uid)) &&
           put<uint8_t>(static_cast<uint8_t>(std::min(healthPercent, 100)));
}

bool AttackLog::logHeroAbility(int32_t uid, int32_t ability, float firstStart, float duration, float reload) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    return writeAction(laHeroAbility) && put<int16_t>(static_cast<int16_t>(uid)) &&
           put<uint8_t>(static_cast<uint8_t>(ability)) && put<float>(firstStart) && put<float>(duration) &&
           put<float>(reload);
}

bool AttackLog::logHitBuilding(int32_t uid, int32_t value) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    return writeAction(laHitBuilding) && put<int16_t>(static_cast<int16_t>(uid)) && put<int8_t>(clampValue(value));
}

bool AttackLog::logTowerTarget(int32_t towerUID, int32_t targetUID, bool targetIsUnit) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    // Here the flag follows both ids, unlike the kind byte of laUnitTarget.
    return writeAction(laTowerTarget) && put<int16_t>(static_cast<int16_t>(towerUID)) &&
           put<int16_t>(static_cast<int16_t>(targetUID)) && put<uint8_t>(targetIsUnit ? 1 : 0);
}

bool AttackLog::logTowerShot(int32_t towerUID) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    return writeAction(laTowerShot) && put<int16_t>(static_cast<int16_t>(towerUID));
}

bool AttackLog::logBattleTime(float seconds) {
    if (mMode == modePlayer) return false;
    // Kept even if no record is written, because the first record copies mBattleTime into the
    // header. Later calls store whole seconds, so 59.9 is written as 59.
    mBattleTime = seconds;
    // Without the buffer test a mere clock update could open the log and fix its starting time.
    if (mStatus != sRecording || !mActionBuffer.getData()) return true;
    return writeAction(laBattleTime) && put<uint16_t>(static_cast<uint16_t>(seconds));
}

bool AttackLog::logTechUse(int32_t groupKind, int32_t group, const Vec2& position) {
    // Only group kind 0 is taken, which is why the kind byte below is a plain 0.
    if (mMode == modePlayer || groupKind != 0) return false;
    if (mStatus == sInitial) return true;
    return writeAction(laTechUse) && put<uint8_t>(0) && put<uint8_t>(static_cast<uint8_t>(group)) &&
           put<uint16_t>(static_cast<uint16_t>(position.x)) && put<uint16_t>(static_cast<uint16_t>(position.y));
}

bool AttackLog::logTechAction(int32_t byteValue, int32_t shortValue, int32_t flag) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    return writeAction(laTechAction) && put<uint8_t>(static_cast<uint8_t>(byteValue)) &&
           put<int16_t>(static_cast<int16_t>(shortValue)) && put<uint8_t>(static_cast<uint8_t>(flag));
}

bool AttackLog::logTechUpdateBuff(int32_t a, int32_t b, int32_t c) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    // Has to keep the widths of laTechAction, since playAction reads both in one case.
    return writeAction(laTechUpdateBuff) && put<uint8_t>(static_cast<uint8_t>(a)) &&
           put<int16_t>(static_cast<int16_t>(b)) && put<uint8_t>(static_cast<uint8_t>(c));
}

bool AttackLog::logTechFinish(int32_t uid) {
    if (mMode == modePlayer) return false;
    if (mStatus == sInitial) return true;
    return writeAction(laTechFinish) && put<int16_t>(static_cast<int16_t>(uid));
}

bool AttackLog::sendPendingData() {
    if (mMode != modeRecorder || mStatus != sRecording) {
        ZEV_ASSERT(mMode == modeRecorder && mStatus == sRecording);
        return false;
    }
    const uint32_t written = mActionBuffer.getPosition();
    // An offset is kept, not a pointer, since a growing buffer may move. With 300 bytes written
    // and 220 sent, the piece is the 80 bytes from offset 220.
    if (mSentBytes < written) {
        // A refused piece stays pending and the next frame tries again.
        if (!protocol::addAttackLog(mActionBuffer.getData() + mSentBytes, written - mSentBytes)) return false;
        mSentBytes = written;
    }
    // Also reset when there was nothing new, so update waits another second before it looks again.
    mTimeSinceLastSend = 0;
    return true;
}

bool AttackLog::finishRecording() {
    // A log that never started keeps sInitial, so startRecording can still follow.
    if (mStatus == sInitial) return true;
    // Nothing recorded: no header either.
    if (mStatus == sRecording && mMode == modeRecorder && !mActionBuffer.getData()) {
        mStatus = sStopped;
        return true;
    }
    // A second call ends here: the status is sStopped by then, so writeAction asserts and answers
    // false.
    if (!writeAction(laEnd)) return false;
    if (writeAction(laValidation)) {
        // Taken after the laValidation code and before the count itself. If that code is byte
        // number 1000, the count is 1000 and the digest covers those 1000 bytes, the same position
        // validateReplay sees.
        const uint32_t count = mActionBuffer.getPosition();
        char digest[kDigestTextSize];
        getMD5String(mActionBuffer.getData(), static_cast<int32_t>(count), digest);
        put<uint32_t>(count);
        mActionBuffer.write(digest, kDigestTextSize);
    }
    // The status must still be sRecording here, or sendPendingData would refuse the closing
    // records. The flush comes after it so that the last piece is already handed over.
    sendPendingData();
    protocol::flushActions(false);
    mStatus = sStopped;
    return true;
}

}  // namespace gameAPI
