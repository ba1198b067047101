#include "ZEVEngine/native/game/GameSound/sequence/GameSoundSequence.h"

GameSoundSequence::GameSoundSequence(GameSound* const* children, uint32_t count) {
    for (uint32_t i = 0; i < count && mChildren.canAdd(); ++i) {
        if (!children[i]) continue;
        children[i]->addRef();
        mChildren.add(children[i]);
        mDuration += children[i]->getDuration();
    }
}

GameSoundSequence::~GameSoundSequence() {
    // A child destroyed at once with the active list (removeAll, shutdown) is gone already.
    for (GameSound* child : mChildren)
        if (isAlive(child)) child->release();
}

size_t GameSoundSequence::memoryBytes() const {
    size_t bytes = sizeof(*this);
    for (GameSound* child : mChildren)
        if (isAlive(child)) bytes += child->memoryBytes();
    return bytes;
}

bool GameSoundSequence::setVolume(float volume) {
    if (!GameSound::setVolume(volume)) return false;
    for (GameSound* child : mChildren)
        if (isAlive(child)) child->setVolume(volume);
    return true;
}

bool GameSoundSequence::setSpeed(float speed) {
    if (!GameSound::setSpeed(speed)) return false;
    for (GameSound* child : mChildren)
        if (isAlive(child)) child->setSpeed(speed);
    return true;
}

bool GameSoundSequence::setPosition(const Vec2& position) {
    if (!GameSound::setPosition(position)) return false;
    for (GameSound* child : mChildren)
        if (isAlive(child)) child->setPosition(position);
    return true;
}

bool GameSoundSequence::update(float dt) {
    if (!GameSound::update(dt)) return false;
    if (mState != gsPlaying) return true;
    if (mChildren.empty()) return false;
    GameSound* current = mChildren[mCurrent];
    if (isAlive(current) && current->getState() == gsPlaying) return true;
    if (++mCurrent >= mChildren.size()) {
        if (!isLoop()) {
            mCurrent = 0;
            setState(gsStopped);
            return false;
        }
        mCurrent = 0;
    }
    GameSound* next = mChildren[mCurrent];
    if (isAlive(next) && next->play()) return true;
    setState(gsStopped);
    return false;
}

void GameSoundSequence::onStateChanged(int32_t state) {
    if (mChildren.empty()) return;
    GameSound* current = mChildren[mCurrent];
    if (!isAlive(current)) return;
    if (state == gsStopped) {
        current->stop();
        mCurrent = 0;
    } else if (state == gsPaused) {
        current->setPaused(true);
    } else if (state == gsPlaying) {
        current->play();
    }
}
