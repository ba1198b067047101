/*
 * Plays child sounds in turn as if they were one sound. update() watches the current child and
 * starts the next when it no longer plays, while onStateChanged() passes play, pause and stop on
 * to the current child. Volume, speed and position go to every child that still exists, so later
 * ones start with the right values.
 */
#include "ZEVEngine/native/game/GameSound/sequence/GameSoundSequence.h"

GameSoundSequence::GameSoundSequence(GameSound* const* children, uint32_t count) {
    for (uint32_t i = 0; i < count && mChildren.canAdd(); ++i) {
        // Null children take no slot, so the indexes cover only real sounds and the duration sums
        // only those kept.
        if (!children[i]) continue;
        children[i]->addRef();
        mChildren.add(lifetime::TrackedRef<GameSound>(children[i]));
        mDuration += children[i]->getDuration();
    }
}

GameSoundSequence::~GameSoundSequence() {
    // A destroyed child yields null here and must not be released.
    for (const lifetime::TrackedRef<GameSound>& child : mChildren)
        if (GameSound* stands = child.get()) stands->release();
}

size_t GameSoundSequence::memoryBytes() const {
    size_t bytes = sizeof(*this);
    for (const lifetime::TrackedRef<GameSound>& child : mChildren)
        if (const GameSound* stands = child.get()) bytes += stands->memoryBytes();
    return bytes;
}

bool GameSoundSequence::setVolume(float volume) {
    // The base class decides first; if it refuses the value, the children keep theirs.
    if (!GameSound::setVolume(volume)) return false;
    for (const lifetime::TrackedRef<GameSound>& child : mChildren)
        if (GameSound* stands = child.get()) stands->setVolume(volume);
    return true;
}

bool GameSoundSequence::setSpeed(float speed) {
    if (!GameSound::setSpeed(speed)) return false;
    for (const lifetime::TrackedRef<GameSound>& child : mChildren)
        if (GameSound* stands = child.get()) stands->setSpeed(speed);
    return true;
}

bool GameSoundSequence::setPosition(const Vec2& position) {
    if (!GameSound::setPosition(position)) return false;
    for (const lifetime::TrackedRef<GameSound>& child : mChildren)
        if (GameSound* stands = child.get()) stands->setPosition(position);
    return true;
}

bool GameSoundSequence::update(float dt) {
    if (!GameSound::update(dt)) return false;
    if (mState != gsPlaying) return true;
    if (mChildren.empty()) return false;
    const GameSound* current = mChildren[mCurrent].get();
    if (current && current->getState() == gsPlaying) return true;
    if (++mCurrent >= mChildren.size()) {
        if (!isLoop()) {
            // Reset before setState(), because onStateChanged() uses mCurrent as an index and it
            // now equals the child count.
            mCurrent = 0;
            setState(gsStopped);
            return false;
        }
        mCurrent = 0;
    }
    GameSound* next = mChildren[mCurrent].get();
    if (next && next->play()) return true;
    setState(gsStopped);
    return false;
}

void GameSoundSequence::onStateChanged(int32_t state) {
    if (mChildren.empty()) return;
    GameSound* current = mChildren[mCurrent].get();
    if (!current) return;
    if (state == gsStopped) {
        current->stop();
        // Rewinds, so the next play starts from the first child.
        mCurrent = 0;
    } else if (state == gsPaused) {
        current->setPaused(true);
    } else if (state == gsPlaying) {
        current->play();
    }
}
