#include "sources/gameplay/techs_logic/SharedLoopSound.h"

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "sources/gameplay/effects/sound_affectors.h"

namespace {

constexpr float kFadeSeconds = 0.4f;
// The fade holds a volume of 0 this long before the sound ends, so the mixer renders silence before the source
// stops instead of cutting the last audible slice (a click).
constexpr float kSilentTailSeconds = 0.1f;

}  // namespace

void SharedLoopSound::acquire() {
    if (mUsers++ != 0 || mSound.get()) return;
    mSound = lifetime::TrackedRef<GameSound>(GameSound::create(mTemplate, nullptr));
    GameSound* sound = mSound.get();
    if (!sound) return;
    sound->setLoop(true);
    sound->play();
}

void SharedLoopSound::release() {
    if (mUsers <= 0 || --mUsers != 0) return;
    if (!mSound.wasGiven()) return;
    if (GameSound* sound = mSound.get()) {
        sound->stop();
        GameSound::remove(sound);
    }
    mSound = {};
    GameSound* fade = GameSound::create(mTemplate, nullptr);
    if (!fade) return;
    GameSound::Affector* const affectors[] = {
        new VolumeAffector(0.0f, kFadeSeconds, 1.0f, 0.0f),
        new VolumeAffector(kFadeSeconds, kFadeSeconds + kSilentTailSeconds, 0.0f, 0.0f)};
    for (GameSound::Affector* affector : affectors) {
        fade->addAffector(affector);
        affector->release();
    }
    fade->setStopWithAffectors(true);
    fade->play();
    fade->release();
}
