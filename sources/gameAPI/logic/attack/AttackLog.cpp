/*
 * Gives a battle log its role, recorder or player, and moves it through its states. setupRecorder
 * or setupPlayer fixes the role once, since no step leads back to the unset mode. startRecording
 * puts the log on its queue, and update then advances the log time and either hands on new bytes
 * or plays the records that have come due. The playback speed is a global game setting, so
 * leaveBase has to put it back.
 */
#include "sources/gameAPI/logic/attack/AttackLog.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/game_state.h"

namespace gameAPI {

AttackLog::AttackLog() : mActionBuffer(MemoryBuffer::fSafeMode) {}

AttackLog::~AttackLog() { leaveBase(); }

// The destructor runs this again after an explicit call; mSpeed is 1 by then, so the game speed is
// left alone.
void AttackLog::leaveBase() {
    if (mSpeed != 1) game_state::setGameSpeed(1.0f);
    mSpeed = 1;
    vary::removeFromQueue(this);
}

bool AttackLog::update(float dt) {
    if (mStatus == sRecording) {
        mLogTime += dt;
        mBattleTime -= dt;
        mTimeSinceLastSend += dt;
        if (mTimeSinceLastSend > 1.0f) sendPendingData();
    } else if (mStatus == sPlaying) {
        mLogTime += dt;
        if (!mLogCarriesBattleTime) {
            mBattleTime -= dt;
            if (mListener) mListener->setBattleTime(mBattleTime);
        }
        // Has to stay the last step: the end of a replay may release this log, so no member may be
        // touched afterwards.
        processReplay();
    }
    return true;
}

bool AttackLog::setupRecorder() {
    if (mMode != numModes || mStatus != numStatuses) {
        ZEV_ASSERT(mMode == numModes && mStatus == numStatuses);
        return false;
    }
    mMode = modeRecorder;
    mStatus = sInitial;
    return true;
}

bool AttackLog::startRecording(int32_t battleSeconds) {
    if (mMode != modeRecorder || mStatus != sInitial) {
        ZEV_ASSERT(mMode == modeRecorder && mStatus == sInitial);
        return false;
    }
    mLogTime = 0;
    mTimeOfLastAction = 0;
    mStatus = sRecording;
    mBattleTime = static_cast<float>(battleSeconds);
    vary::addToQueue(this, game_queues::kAttackLogQueue);
    return true;
}

bool AttackLog::setupPlayer(const void* data, uint32_t dataSize) {
    if (mMode != numModes || mStatus != numStatuses) {
        ZEV_ASSERT(mMode == numModes && mStatus == numStatuses);
        return false;
    }
    // An empty log is played too: the player reports it and ends the replay.
    if (data && dataSize > 0 &&
        !mActionBuffer.assign(data, dataSize, MemoryBuffer::fSafeMode | MemoryBuffer::fReadOnly))
        return false;
    // Set only once the buffer has taken the data, so a failed assign leaves the log free for
    // another setup.
    mMode = modePlayer;
    mStatus = sInitial;
    mSentBytes = 0;
    return true;
}

bool AttackLog::stopPlaying() {
    if (mMode != modePlayer || mStatus != sPlaying) {
        ZEV_ASSERT(mMode == modePlayer && mStatus == sPlaying);
        return false;
    }
    mStatus = sStopped;
    return true;
}

void AttackLog::setReplayListener(ReplayListener* listener) {
    if (mMode != modePlayer) {
        ZEV_ASSERT(mMode == modePlayer);
        return;
    }
    mListener = listener;
}

void AttackLog::setSpeed(int32_t speed) {
    if (mMode != modePlayer) {
        ZEV_ASSERT(mMode == modePlayer);
        return;
    }
    if (speed <= 0 || speed > 4) {
        ZEV_ASSERT(speed > 0 && speed <= 4);
        return;
    }
    if (speed == mSpeed) return;
    mSpeed = speed;
    game_state::setGameSpeed(static_cast<float>(speed));
}

}  // namespace gameAPI
