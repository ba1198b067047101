/*
 * Plays one named sound by passing the looping, state, volume and speed of a game sound on to a
 * SoundSource. The constructor asks the manager for the source and the destructor releases it. The
 * methods check for a null source, so a sound without one can still be used and reports a duration
 * of 0.
 */
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingle.h"

#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "ZEVEngine/native/media/sound/SoundSource.h"

GameSoundSingle::GameSoundSingle(const char* soundName) {
    if (SoundManager* manager = SoundManager::get()) mSource = manager->createSource(soundName, "", false, false);
}

GameSoundSingle::~GameSoundSingle() {
    if (mSource) mSource->release();
}

float GameSoundSingle::getDuration() { return mSource ? mSource->getDuration() : 0.0f; }

bool GameSoundSingle::setLoop(bool loop) {
    // When the base class refuses the change, the source is left untouched so that the two agree.
    if (!GameSound::setLoop(loop)) return false;
    if (mSource) mSource->setLoop(loop);
    return true;
}

bool GameSoundSingle::update(float dt) {
    if (!GameSound::update(dt)) return false;
    if (mState != gsPlaying) return true;
    // A paused source still counts as going on; in other source states the sound stops itself.
    if (mSource && (mSource->getState() == SoundSource::ssPlaying || mSource->getState() == SoundSource::ssPaused))
        return true;
    setState(gsStopped);
    return false;
}

void GameSoundSingle::onStateChanged(int32_t state) {
    if (!mSource) return;
    if (state == gsStopped)
        mSource->stop();
    else if (state == gsPaused)
        mSource->setPaused(true);
    else if (state == gsPlaying)
        mSource->play();
}

void GameSoundSingle::applyVolume(float volume) {
    if (mSource) mSource->setVolume(volume);
}

void GameSoundSingle::applySpeed(float speed) {
    if (mSource) mSource->setPitch(speed);
}
