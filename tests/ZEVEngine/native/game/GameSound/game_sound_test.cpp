// Game sounds: the active list and event 90, setters, affectors, sequences, removal and limits.
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/game/GameSound/sequence/GameSoundSequence.h"
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingle.h"
#include "ZEVEngine/native/media/sound/SoundSource.h"
#include "tests/ZEVEngine/native/game/GameSound/game_sound_rig.h"

namespace {

// Sets the sound's volume each update and finishes after `updates` updates.
class VolumeAffector : public GameSound::Affector {
public:
    VolumeAffector(int updates, float volume) : mUpdates(updates), mVolume(volume) {}
    bool update(GameSound* sound, float) override {
        ++calls;
        sound->setVolume(mVolume);
        return --mUpdates > 0;
    }
    Affector* clone() const override { return new VolumeAffector(mUpdates, mVolume); }
    int calls = 0;

private:
    int mUpdates;
    float mVolume;
};

class GameSoundTest : public GameSoundRig {
protected:
    void SetUp() override {
        GameSoundRig::SetUp();
        ASSERT_TRUE(load(entry("tap", str("single", "sounds/short")) + entry("long", str("single", "sounds/long")) +
                             entry("missing", str("single", "sounds/none")) +
                             entry("three", list("sequence", {"tap", "sounds/short", "tap"})),
                         ""));
    }
    static SoundSource* sourceOf(GameSound* sound) { return static_cast<GameSoundSingle*>(sound)->getSource(); }
};

TEST_F(GameSoundTest, PlayByNamePlaysUntilTheSourceEndsAndReportsItOnce) {
    recordPointers(EVENT_GAME_SOUND_FINISHED);
    ASSERT_TRUE(GameSound::playByName("tap", nullptr));
    ASSERT_EQ(GameSound::getNumActive(), 1u);
    EXPECT_EQ(manager().getNumSources(), 1u);
    run(0.05f);
    EXPECT_TRUE(posted(EVENT_GAME_SOUND_FINISHED).empty());
    run(0.2f);
    ASSERT_EQ(posted(EVENT_GAME_SOUND_FINISHED).size(), 1u);
    EXPECT_FALSE(GameSound::isAlive(static_cast<GameSound*>(posted(EVENT_GAME_SOUND_FINISHED)[0])));
    EXPECT_EQ(GameSound::getNumActive(), 0u);
    EXPECT_EQ(manager().getNumSources(), 0u);
    run(0.2f);
    EXPECT_EQ(posted(EVENT_GAME_SOUND_FINISHED).size(), 1u);
    EXPECT_FALSE(GameSound::playByName("nothing", nullptr));
}

TEST_F(GameSoundTest, SettersAnswerWhetherTheValueChangedAndApplyOnce) {
    GameSound* sound = GameSound::create("long", nullptr);
    sound->play();
    EXPECT_TRUE(sound->setVolume(0.25f));
    EXPECT_FALSE(sound->setVolume(0.25f));
    EXPECT_TRUE(sound->setSpeed(2.0f));
    EXPECT_FALSE(sound->setSpeed(2.0f));
    EXPECT_TRUE(sound->setLoop(true));
    EXPECT_FALSE(sound->setLoop(true));
    EXPECT_TRUE(sound->setPosition(Vec2(0.0f, 0.0f)));  // placed for the first time
    EXPECT_FALSE(sound->setPosition(Vec2(0.0f, 0.0f)));
    EXPECT_EQ(sourceOf(sound)->getVolume(), 1.0f);  // applied at the next update
    run(0.05f);
    EXPECT_EQ(sourceOf(sound)->getVolume(), 0.25f);
    EXPECT_EQ(sourceOf(sound)->getPitch(), 2.0f);
    EXPECT_TRUE(sourceOf(sound)->isLooping());
    EXPECT_TRUE(sound->stop());
    EXPECT_FALSE(sound->stop());
    sound->release();
}

TEST_F(GameSoundTest, ASoundEndingWithItsAffectorLeavesTheListWhileItsSourceStillPlays) {
    recordPointers(EVENT_GAME_SOUND_FINISHED);
    GameSound* sound = GameSound::create("long", nullptr);
    auto* affector = new VolumeAffector(3, 0.5f);
    EXPECT_TRUE(sound->addAffector(affector));
    affector->release();
    sound->setStopWithAffectors(true);
    sound->play();
    EXPECT_EQ(sound->getNumAffectors(), 1u);
    sound->release();  // the list holds the last reference
    run(0.1f);
    EXPECT_TRUE(posted(EVENT_GAME_SOUND_FINISHED).empty());
    EXPECT_EQ(manager().getNumSources(), 1u);
    run(0.05f);
    ASSERT_EQ(posted(EVENT_GAME_SOUND_FINISHED).size(), 1u);
    EXPECT_EQ(manager().getNumSources(), 0u);  // the sound and its source are gone
}

TEST_F(GameSoundTest, APausedSoundSkipsItsAffectorsButAppliesANewVolume) {
    GameSound* sound = GameSound::create("long", nullptr);
    auto* affector = new VolumeAffector(100, 0.5f);
    sound->addAffector(affector);
    sound->play();
    run(0.05f);
    EXPECT_EQ(affector->calls, 1);
    EXPECT_TRUE(sound->setPaused(true));
    EXPECT_EQ(sourceOf(sound)->getState(), uint32_t(SoundSource::ssPaused));
    sound->setVolume(0.2f);
    run(0.1f);
    EXPECT_EQ(affector->calls, 1);
    EXPECT_FLOAT_EQ(sourceOf(sound)->getVolume(), 0.2f);
    EXPECT_EQ(GameSound::getNumActive(), 1u);
    affector->release();
    sound->release();
}

TEST_F(GameSoundTest, AffectorsAreLimitedToFour) {
    GameSound* sound = GameSound::create("tap", nullptr);
    auto* affector = new VolumeAffector(1, 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(sound->addAffector(affector));
    EXPECT_FALSE(sound->addAffector(affector));
    EXPECT_FALSE(sound->addAffector(nullptr));
    const GameSound::AffectorWrapper wrapper(affector);
    const GameSound::AffectorWrapper empty;
    GameSound* other = GameSound::create("tap", nullptr);
    EXPECT_TRUE(other->addAffectorFromWrapper(&wrapper));
    EXPECT_FALSE(other->addAffectorFromWrapper(&empty));
    EXPECT_FALSE(other->addAffectorFromWrapper(nullptr));
    affector->release();
    sound->release();
    other->release();
}

TEST_F(GameSoundTest, ASequencePlaysItsChildrenBackToBackInFinishOrder) {
    recordPointers(EVENT_GAME_SOUND_FINISHED);
    GameSound* sequence = GameSound::create("three", nullptr);
    auto* seq = static_cast<GameSoundSequence*>(sequence);
    ASSERT_EQ(seq->getNumChildren(), 3u);
    sequence->play();
    for (int guard = 0; guard < 40 && posted(EVENT_GAME_SOUND_FINISHED).size() < 4; ++guard) run(0.05f);
    const std::vector<void*> order{seq->getChild(0), seq->getChild(1), seq->getChild(2), sequence};
    EXPECT_EQ(posted(EVENT_GAME_SOUND_FINISHED), order);
    EXPECT_EQ(sequence->getState(), int32_t(GameSound::gsStopped));
    // Looping starts again with the first child; stopping stops the current one and goes back to the first.
    events.clear();
    sequence->setLoop(true);
    sequence->play();
    for (int guard = 0; guard < 40 && posted(EVENT_GAME_SOUND_FINISHED).size() < 4; ++guard) run(0.05f);
    EXPECT_EQ(posted(EVENT_GAME_SOUND_FINISHED), (std::vector<void*>{seq->getChild(0), seq->getChild(1), seq->getChild(2), seq->getChild(0)}));
    EXPECT_EQ(sequence->getState(), int32_t(GameSound::gsPlaying));
    const uint32_t current = seq->getCurrentIndex();
    EXPECT_TRUE(sequence->stop());
    EXPECT_EQ(seq->getChild(current)->getState(), int32_t(GameSound::gsStopped));
    EXPECT_EQ(seq->getCurrentIndex(), 0u);
    sequence->release();
}

TEST_F(GameSoundTest, RemovedSoundsGoAtOnceWithoutAFinishEvent) {
    recordPointers(EVENT_GAME_SOUND_FINISHED);
    GameSound* sound = GameSound::create("long", nullptr);
    sound->play();
    GameSound::remove(sound);
    EXPECT_FALSE(GameSound::isAlive(sound));
    EXPECT_EQ(GameSound::getNumActive(), 0u);
    GameSound::remove(sound);  // a kept handle of a gone sound does nothing
    GameSound::remove(nullptr);
    for (int i = 0; i < 3; ++i) GameSound::playByName("long", nullptr);
    GameSound* sequence = GameSound::create("three", nullptr);
    sequence->play();
    sequence->release();
    EXPECT_EQ(GameSound::getNumActive(), 5u);
    GameSound::removeAll();
    EXPECT_EQ(GameSound::getNumActive(), 0u);
    run(0.1f);
    EXPECT_TRUE(posted(EVENT_GAME_SOUND_FINISHED).empty());
    EXPECT_EQ(manager().getNumSources(), 0u);
}

// Whole sounds are listed as endable, the parts of a sequence are not; the registry ends the newest one as a
// script's GameSound_remove does, and a holder's kept handle finds it gone while the other sound plays on.
TEST_F(GameSoundTest, TheRegistryEndsAWholeSoundAndLeavesTheOthersPlaying) {
    const auto listedSounds = [] {
        int count = 0;
        for (size_t i = 0; i < lifetime::liveCount(); ++i) count += std::string(lifetime::liveKindAt(i)) == "sound";
        return count;
    };
    GameSound* other = GameSound::create("long", nullptr);
    other->play();
    GameSound* sequence = GameSound::create("three", nullptr);
    sequence->play();
    EXPECT_EQ(listedSounds(), 2) << "the sequence's three parts are not listed";
    const lifetime::TrackedRef<GameSound> held(sequence);
    ASSERT_STREQ(lifetime::liveKindAt(lifetime::liveCount() - 1), "sound");
    ASSERT_TRUE(lifetime::endLiveAt(lifetime::liveCount() - 1));
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_FALSE(GameSound::isAlive(sequence));
    EXPECT_EQ(listedSounds(), 1);
    run(0.05f);
    EXPECT_TRUE(GameSound::isAlive(other));
    EXPECT_EQ(other->getState(), int32_t(GameSound::gsPlaying));
    other->release();
    GameSound::remove(other);
    EXPECT_EQ(listedSounds(), 0);
}

TEST_F(GameSoundTest, The129thSoundToPlayIsRefusedAndStaysAsItWas) {
    std::vector<GameSound*> sounds;
    for (int i = 0; i < 129; ++i) sounds.push_back(GameSound::create("missing", nullptr));
    for (int i = 0; i < 128; ++i) ASSERT_TRUE(sounds[i]->play()) << i;
    EXPECT_FALSE(sounds[128]->play());
    EXPECT_EQ(sounds[128]->getState(), int32_t(GameSound::gsInitial));
    EXPECT_FALSE(sounds[0]->play());  // already playing
    for (GameSound* sound : sounds) sound->release();
    // Sounds without a source end at their first update.
    run(0.05f);
    EXPECT_EQ(GameSound::getNumActive(), 0u);
}

GameSound* gRemoved = nullptr;

void removeFinished(unsigned char, void* data) {
    gRemoved = static_cast<GameSound*>(data);
    GameSound::remove(gRemoved);
}

TEST_F(GameSoundTest, AFinishListenerMayRemoveTheSound) {
    event::subscribeHandler(EVENT_GAME_SOUND_FINISHED, removeFinished);
    GameSound* sound = GameSound::create("tap", nullptr);
    sound->addRef();  // a second holder
    sound->play();
    sound->release();
    run(0.3f);
    EXPECT_EQ(gRemoved, sound);
    EXPECT_FALSE(GameSound::isAlive(sound));
    event::unsubscribeHandler(EVENT_GAME_SOUND_FINISHED, removeFinished);
}

}  // namespace
