// The player: reads the stream back record by record, checks its validation record and hands every event to
// the replay listener. Every read is bounds-checked; a damaged stream (empty, cut short, of an unknown version or
// record code) ends the replay with one error line.
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"

namespace gameAPI {

// Copies raw bytes into the value, so T must have the width the recorder put. Reading an int16_t
// where one byte was written would shift every later record.
template <typename T>
bool AttackLog::get(T& value) {
    return mActionBuffer.read(&value, sizeof(T));
}

// Reads the five header bytes, a version and a float, and joins the queue even when they are bad.
// The next update then finds mStreamRefused and reports the end through the listener, so true
// means started, not readable. It works once per setup, as the status does not return to sInitial.
bool AttackLog::startPlaying(int32_t battleSeconds) {
    if (mMode != modePlayer || mStatus != sInitial) {
        __zev_assert(__FILE__, __LINE__, "mMode == modePlayer && mStatus == sInitial && mActionBuffer.isCreated()");
        return false;
    }
    // Gives a lead of two seconds: the first record is due at log time 0, and processReplay reads
    // nothing until mLogTime has climbed there.
    mLogTime = -2.0;
    mStatus = sPlaying;
    mNextActionTime = 0;
    // With 180 battle seconds, a stored 12.5 in a version 6 log leaves 167.5 on the clock; in a
    // version 7 log the stored number is already the time left.
    float stored = 0;
    mVersion = 0;
    mStreamRefused = false;
    const bool wholeHeader = get(mVersion) && get(stored);
    mStartBattleTime = stored;
    // From version 3 on the clock is driven by laBattleTime records, so update must not count down
    // as well.
    mLogCarriesBattleTime = mVersion > 2;
    // Logs before version 7 store the seconds already elapsed.
    mBattleTime = mVersion > 6 ? stored : static_cast<float>(battleSeconds) - stored;
    if (mActionBuffer.getSize() == 0) {
        ZEV_LOG_ERROR("Replay log is empty; the replay ends\n");
    } else if (!wholeHeader) {
        ZEV_LOG_ERROR("Replay log header is cut short (%u bytes); the replay ends\n", mActionBuffer.getSize());
    } else if (mVersion == 0 || mVersion > kVersion) {
        ZEV_LOG_ERROR("Replay log version %d is not one this player reads (1 to %d); the replay ends\n", mVersion,
                      kVersion);
    }
    // An empty buffer needs no test of its own here, because the header read fails on it too.
    if (!wholeHeader || mVersion == 0 || mVersion > kVersion) {
        mLogCarriesBattleTime = true;  // no old-format count-down before the end
        refuseStream();
    }
    vary::addToQueue(this, game_queues::kAttackLogQueue);
    return true;
}

// Moving to the end keeps the loop in processReplay from reading on, and the flag makes every
// later call treat the replay as ended.
void AttackLog::refuseStream() {
    mStreamRefused = true;
    mActionBuffer.setPosition(mActionBuffer.getSize());
}

// Plays all records that are due in one update. Only time records push mNextActionTime forward: if
// one brings it to 5.2 while mLogTime is 5.0, the loop stops and the action behind it waits for a
// later update. The local ended is not kept and the status is not changed here, so stopPlaying has
// to follow replayEnd, or the next update comes through here again.
bool AttackLog::processReplay() {
    if (mMode != modePlayer || mStatus != sPlaying) {
        ZEV_ASSERT(mMode == modePlayer && mStatus == sPlaying);
        return false;
    }
    bool ended = mStreamRefused;
    while (mLogTime >= mNextActionTime && !mActionBuffer.isEnd()) {
        // Taken before the code is read, so the error lines name the byte where the record starts.
        const uint32_t at = mActionBuffer.getPosition();
        uint8_t action = 0;
        get(action);
        // What follows an unknown code cannot be told apart from records: nothing more is read.
        if (action >= laUnused) {
            ZEV_LOG_ERROR("Unknown log action '%d' at byte %u; the replay ends\n", action, at);
            refuseStream();
            ended = true;
            break;
        }
        // After the end only the time and the validation records are read.
        if (ended && action != laTimeMs && action != laTime60s && action != laValidation) break;
        // Does not leave the loop, because the validation record is written behind the end record
        // and still has to be checked.
        if (action == laEnd) {
            ended = true;
            continue;
        }
        if (!playAction(action)) {
            ZEV_LOG_ERROR("Replay log record '%d' at byte %u is cut short; the replay ends\n", action, at);
            refuseStream();
            ended = true;
            break;
        }
    }
    // The status is tested again because a listener called in the loop may have stopped the
    // playback.
    if (!ended && mActionBuffer.isEnd() && mStatus == sPlaying) {
        ZEV_LOG_ERROR("Replay log ends at byte %u without its end record; the replay ends\n", mActionBuffer.getSize());
        ended = true;
    }
    // The end comes last: finishing the battle may release the star base that owns this log.
    if (ended && mListener) mListener->replayEnd();
    return true;
}

// Reads one record's payload and hands it on; false when the buffer ends inside the record.
bool AttackLog::playAction(uint8_t action) {
    // May be null. Each payload is still read in full before the listener is tested, so the stream
    // stays in step without one.
    ReplayListener* l = mListener;
    switch (action) {
        case laTimeMs: {
            uint16_t ms = 0;
            if (!get(ms)) return false;
            // A stored 1500 moves the due time by 1.5 seconds. The field ends at 65.535 seconds,
            // so longer gaps are carried by laTime60s records.
            mNextActionTime += ms * 0.001;
            return true;
        }
        case laTime60s:
            mNextActionTime += 60.0;
            return true;
        case laValidation:
            return validateReplay();
        case laSpawnUnit:
        case laSpawnReinforcements:
        case laSpawnMercs:
        case laSpawnDailyUnits: {
            uint8_t group = 0;
            uint16_t x = 0, y = 0;
            if (!get(group) || !get(x) || !get(y)) return false;
            if (!l) return true;
            if (action == laSpawnUnit) l->spawnUnit(group, x, y);
            if (action == laSpawnReinforcements) l->spawnReinforcements(group, x, y);
            if (action == laSpawnMercs) l->spawnMercs(group, x, y);
            if (action == laSpawnDailyUnits) l->spawnDailyUnits(group, x, y);
            return true;
        }
        case laHitUnit:
        case laHitBuilding: {
            int16_t uid = 0;
            int8_t value = 0;
            if (!get(uid) || !get(value)) return false;
            if (l && action == laHitUnit) l->hitUnit(uid, value);
            if (l && action == laHitBuilding) l->hitBuilding(uid, value);
            return true;
        }
        case laHitHero: {
            int16_t uid = 0;
            // Written as an unsigned byte capped at 100; read as signed, 0 to 100 come out the
            // same.
            int8_t value = 0;
            if (!get(uid) || !get(value)) return false;
            if (l) l->hitHero(uid, value);
            return true;
        }
        case laUnitAttack:
        case laTowerShot:
        case laTechFinish: {
            int16_t uid = 0;
            if (!get(uid)) return false;
            if (l && action == laUnitAttack) l->unitAttack(uid);
            if (l && action == laTowerShot) l->towerShot(uid);
            if (l && action == laTechFinish) l->techFinish(uid);
            return true;
        }
        case laUnitMove: {
            int16_t uid = 0, angle = 0;
            float x = 0, y = 0;
            uint16_t count = 0;
            if (!get(uid) || !get(x) || !get(y) || !get(angle) || !get(count)) return false;
            // Limits the count to the pairs really left: with 7 bytes left and a count of 5, whole
            // is 3 and three points are handed on. The false returned afterwards ends the replay.
            const uint32_t left = mActionBuffer.getSize() - mActionBuffer.getPosition();
            const uint32_t whole = left / sizeof(PathPoint);
            const bool cut = count > whole;
            if (cut) count = static_cast<uint16_t>(whole);
            // Points into the buffer itself, so a listener that keeps the path must copy it.
            // PathPoint is two single bytes and can therefore start at any offset.
            const auto* first = reinterpret_cast<const PathPoint*>(mActionBuffer.getData() + mActionBuffer.getPosition());
            if (l) l->unitMove(uid, Vec2(x, y), count ? first : nullptr, count, angle * 0.001f);
            // The path was not read through get, so the position is moved by hand: 3 points are 6
            // bytes.
            mActionBuffer.movePosition(static_cast<int32_t>(count * sizeof(PathPoint)));
            return !cut;
        }
        case laUnitTarget: {
            int16_t uid = 0, target = 0;
            // Logs before version 7 have no kind byte, and the listener gets 1 for them.
            uint8_t kind = 1;
            if (!get(uid) || (mVersion >= 7 && !get(kind)) || !get(target)) return false;
            if (l) l->unitTarget(uid, kind, target);
            return true;
        }
        case laTowerTarget: {
            int16_t tower = 0, target = 0;
            // Logs before version 6 have no such flag; their tower targets are passed on as units.
            uint8_t isUnit = 1;
            if (!get(tower) || !get(target) || (mVersion >= 6 && !get(isUnit))) return false;
            if (l) l->towerTarget(tower, target, isUnit != 0);
            return true;
        }
        case laUnitShield: {
            int16_t uid = 0;
            uint8_t flag = 0;
            if (!get(uid) || !get(flag)) return false;
            if (l) l->setUnitShield(uid, flag != 0);
            return true;
        }
        case laBattleTime: {
            uint16_t seconds = 0;
            if (!get(seconds)) return false;
            if (l) l->setBattleTime(seconds);
            return true;
        }
        case laTechUse: {
            uint8_t kind = 0, group = 0;
            uint16_t x = 0, y = 0;
            if (!get(kind) || !get(group) || !get(x) || !get(y)) return false;
            if (l) l->startTech(kind, group, Vec2(x, y));
            return true;
        }
        // Both records are laid out as byte, short, byte. The last byte is a flag for one and a
        // number for the other.
        case laTechAction:
        case laTechUpdateBuff: {
            uint8_t a = 0, c = 0;
            int16_t b = 0;
            if (!get(a) || !get(b) || !get(c)) return false;
            if (l && action == laTechAction) l->techAction(a, b, c != 0);
            if (l && action == laTechUpdateBuff) l->techUpdateBuff(a, b, c);
            return true;
        }
        case laSpawnHero: {
            uint8_t type = 0;
            uint16_t x = 0, y = 0;
            if (!get(type) || !get(x) || !get(y)) return false;
            if (l) l->spawnHero(type, x, y);
            return true;
        }
        case laHeroAbility: {
            int16_t uid = 0;
            uint8_t ability = 0;
            float first = 0, duration = 0, reload = 0;
            if (!get(uid) || !get(ability) || !get(first) || !get(duration) || !get(reload)) return false;
            if (l) l->heroAbility(uid, ability, first, duration, reload);
            return true;
        }
        // Not reached from processReplay: it handles laEnd itself and refuses codes from laUnused
        // on, and the others have a case above.
        default:
            return true;
    }
}

// Size and digest mismatches are reported; playback goes on either way.
bool AttackLog::validateReplay() {
    // The laValidation code has just been read, so this counts the bytes up to and including it,
    // as finishRecording did. It must be taken before the next get moves the position.
    const uint32_t actual = mActionBuffer.getPosition();
    uint32_t recorded = 0;
    if (!get(recorded)) return false;
    if (recorded != actual) {
        ZEV_LOG_ERROR("Recorded size '%u' not equal actual size '%u'\n", recorded, actual);
        ZEV_ASSERT(!"Incorrect replay buffer size!");
    }
    char computed[kDigestTextSize];
    // Hashes up to the actual position, not the recorded size, so a wrong number in the stream
    // cannot send the hash past the buffer.
    getMD5String(mActionBuffer.getData(), static_cast<int32_t>(actual), computed);
    char stored[kDigestTextSize] = {};
    if (!mActionBuffer.read(stored, kDigestTextSize - 1)) return false;
    if (std::memcmp(stored, computed, kDigestTextSize - 1) != 0) {
        ZEV_LOG_ERROR("Recorded md5 '%s' not equal actual md5 '%s'\n", stored, computed);
        ZEV_ASSERT(!"Incorrect replay buffer MD5!");
    }
    return true;
}

}  // namespace gameAPI
