#include "sources/gameplay/techs_logic/SharedLoopSound.h"

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "sources/gameplay/effects/sound_affectors.h"

namespace {

constexpr float kFadeSeconds = 0.4f;

}  // namespace

void SharedLoopSound::acquire() {
    if (mUsers++ != 0 || (mSound && GameSound::isAlive(mSound))) return;
    mSound = GameSound::create(mTemplate, nullptr);
    if (!mSound) return;
    mSound->setLoop(true);
    mSound->play();
}

void SharedLoopSound::release() {
    if (mUsers <= 0 || --mUsers != 0) return;
    if (!mSound) return;
    if (GameSound::isAlive(mSound)) {
        mSound->stop();
        GameSound::remove(mSound);
    }
    mSound = nullptr;
    GameSound* fade = GameSound::create(mTemplate, nullptr);
    if (!fade) return;
    auto* affector = new VolumeAffector(0.0f, kFadeSeconds, 1.0f, 0.0f);
    fade->addAffector(affector);
    affector->release();
    fade->setStopWithAffectors(true);
    fade->play();
    fade->release();
}
