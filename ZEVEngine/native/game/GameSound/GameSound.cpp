#include "ZEVEngine/native/game/GameSound/GameSound.h"

#include <unordered_set>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/game/GameSound/GameSoundGroup.h"
#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"
#include "ZEVEngine/native/game/GameSound/random/GameSoundRandomTemplate.h"
#include "ZEVEngine/native/game/GameSound/sequence/GameSoundSequenceTemplate.h"
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingleTemplate.h"

namespace {

SimpleArray<GameSound*, GameSound::kMaxActive> gActive;
bool gMute = false;
// Every sound that exists, so that shutdown finds the ones nothing else destroys. Not a test of liveness: a new
// sound may take a destroyed one's address.
std::unordered_set<GameSound*> gMade;

// Takes the sound out of the active list, moving the last one into its place.
void unlist(GameSound* sound) {
    const int32_t index = gActive.indexOf(sound);
    if (index >= 0) gActive.removeAtFast(static_cast<uint32_t>(index));
}

// Destroys each of the sounds that still stands when its turn comes: destroying a sequence may destroy its
// children, which the handles taken first find gone.
template <class Sounds>
void destroyEach(const Sounds& sounds) {
    std::vector<lifetime::TrackedRef<GameSound>> held;
    held.reserve(sounds.size());
    for (GameSound* sound : sounds) held.emplace_back(sound);
    for (const lifetime::TrackedRef<GameSound>& sound : held) delete sound.get();
}

// Destroys each listed sound at once, after emptying the list.
void destroyListed() {
    const std::vector<GameSound*> listed(gActive.begin(), gActive.end());
    gActive.clear();
    destroyEach(listed);
}

}  // namespace

GameSound::AffectorWrapper::AffectorWrapper(Affector* affector) : mAffector(affector) {
    if (mAffector) mAffector->addRef();
}

GameSound::AffectorWrapper::AffectorWrapper(const AffectorWrapper& other) : AffectorWrapper(other.mAffector) {}

GameSound::AffectorWrapper& GameSound::AffectorWrapper::operator=(const AffectorWrapper& other) {
    if (other.mAffector) other.mAffector->addRef();
    if (mAffector) mAffector->release();
    mAffector = other.mAffector;
    return *this;
}

GameSound::AffectorWrapper::~AffectorWrapper() {
    if (mAffector) mAffector->release();
}

GameSound::GameSound() { gMade.insert(this); }

GameSound::~GameSound() {
    // Leaves the group without recomputing a volume nobody will hear.
    if (mGroup) GameSoundGroup::removeSound(mGroup, this);
    mGroup = nullptr;
    for (Affector* affector : mAffectors) affector->release();
    mAffectors.clear();
    if (hasFlag(gfListed)) unlist(this);
    gMade.erase(this);
}

bool GameSound::setVolume(float volume) {
    if (volume == mVolume) return false;
    mVolume = volume;
    setFlag(gfVolumeDirty);
    return true;
}

bool GameSound::setSpeed(float speed) {
    if (speed == mSpeed) return false;
    mSpeed = speed;
    setFlag(gfSpeedDirty);
    return true;
}

bool GameSound::setLoop(bool loop) {
    if (loop == hasFlag(gfLoop)) return false;
    setFlag(gfLoop, loop);
    return true;
}

bool GameSound::setPosition(const Vec2& position) {
    // A sound placed at (0, 0) for the first time is placed all the same.
    if (hasFlag(gfPosition) && position == mPosition) return false;
    mPosition = position;
    setFlag(gfPosition | gfVolumeDirty);
    return true;
}

bool GameSound::setState(int32_t state) {
    if (state == mState) return false;
    if (state == gsPlaying && !hasFlag(gfListed)) {
        if (!gActive.canAdd()) return false;
        gActive.add(this);
        addRef();
        setFlag(gfListed);
    }
    mState = state;
    onStateChanged(state);
    return true;
}

bool GameSound::stop() {
    if (mState == gsStopped) return false;
    mState = gsStopped;
    onStateChanged(gsStopped);
    return true;
}

void GameSound::setGroup(GameSoundGroup* group) {
    if (group == mGroup) return;
    if (mGroup) GameSoundGroup::removeSound(mGroup, this);
    mGroup = group && GameSoundGroup::addSound(group, this) ? group : nullptr;
    updateVolume();
}

void GameSound::updateVolume() {
    float volume = mVolume;
    if (mGroup && hasFlag(gfPosition)) volume *= GameSoundGroup::getVolumeFactor(mGroup, mPosition);
    applyVolume(volume);
    setFlag(gfVolumeDirty, false);
}

bool GameSound::addAffector(Affector* affector) {
    if (!affector || !mAffectors.canAdd()) return false;
    affector->addRef();
    mAffectors.add(affector);
    return true;
}

bool GameSound::addAffectorFromWrapper(const AffectorWrapper* wrapper) {
    return wrapper && addAffector(wrapper->get());
}

bool GameSound::update(float dt) {
    if (mState != gsPaused && !mAffectors.empty()) {
        for (uint32_t i = 0; i < mAffectors.size();) {
            Affector* affector = mAffectors[i];
            if (affector->update(this, dt)) {
                ++i;
                continue;
            }
            mAffectors.removeAtFast(i);
            affector->release();
        }
        if (hasFlag(gfStopWithAffectors) && mAffectors.empty()) return false;
    }
    if (hasFlag(gfVolumeDirty)) updateVolume();
    if (hasFlag(gfSpeedDirty)) {
        applySpeed(mSpeed);
        setFlag(gfSpeedDirty, false);
    }
    return mState != gsStopped;
}

void GameSound::init() {
    vary::addHandler(&updateAll, app::kAppQueue);
    // Types stay registered for the run; a later start-up finds them there.
    const GameSoundTemplate::TypeInfo types[] = {
        {"single", GameSoundSingleTemplate::creator, GameSoundSingleTemplate::destroyer},
        {"sequence", GameSoundSequenceTemplate::creator, GameSoundSequenceTemplate::destroyer},
        {"random", GameSoundRandomTemplate::creator, GameSoundRandomTemplate::destroyer},
    };
    for (const GameSoundTemplate::TypeInfo& type : types)
        if (!GameSoundTemplate::findType(type.name.c_str()))
            GameSoundTemplate::reg(type.name.c_str(), type.creator, type.destroyer);
}

void GameSound::shutdown() {
    vary::removeHandler(&updateAll);
    destroyListed();
    // Sounds scripts made and never removed have no other owner left.
    destroyEach(std::vector<GameSound*>(gMade.begin(), gMade.end()));
    GameSoundGroup::removeAll();
    GameSoundTemplate::removeAll();
}

GameSound* GameSound::create(const char* templateName, const Vec2* position) {
    GameSoundTemplate* found = GameSoundTemplate::find(templateName);
    GameSound* sound = found ? found->createSound(position) : nullptr;
    // Whole sounds are endable, as GameSound_remove ends them; the parts of a sequence or a random pick are not.
    if (sound) {
        sound->enlist("sound", [](lifetime::Registered& registered) {
            GameSound::remove(static_cast<GameSound*>(&registered));
            return true;
        });
    }
    return sound;
}

bool GameSound::playByName(const char* templateName, const Vec2* position) {
    GameSound* sound = create(templateName, position);
    if (!sound) return false;
    const bool started = sound->play();
    sound->release();
    return started;
}

void GameSound::remove(GameSound* sound) { delete sound; }

void GameSound::removeAll() { destroyListed(); }

void GameSound::mute() { gMute = true; }

void GameSound::unmute() { gMute = false; }

bool GameSound::isMute() { return gMute; }

bool GameSound::loadAll(plist::Elem templates, plist::Elem groups) {
    bool result = groups.isValid() ? GameSoundGroup::loadAll(groups) : true;
    if (templates.isValid()) result = GameSoundTemplate::loadAll(templates) && result;
    return result;
}

void GameSound::updateAll(float dt) {
    GameSoundGroup::update(dt);
    for (uint32_t i = 0; i < gActive.size();) {
        GameSound* sound = gActive[i];
        if (sound->update(dt)) {
            ++i;
            continue;
        }
        gActive.removeAtFast(i);
        sound->setFlag(gfListed, false);
        // A listener may remove the sound, and make another at its address.
        const lifetime::TrackedRef<GameSound> finished(sound);
        event::fire(EVENT_GAME_SOUND_FINISHED, sound);
        if (GameSound* stands = finished.get()) stands->release();
    }
}

uint32_t GameSound::getNumActive() { return gActive.size(); }

luaScriptMemory::PoolShare& GameSound::scriptShare() {
    static luaScriptMemory::PoolShare share("sounds", kMaxActive / 4 * 3);
    return share;
}
