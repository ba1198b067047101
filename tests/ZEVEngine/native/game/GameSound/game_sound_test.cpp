// Game sounds: the active list and event 90, setters, affectors, sequences, removal and limits.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/game/GameSound/sequence/GameSoundSequence.h"
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingle.h"
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingleTemplate.h"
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

// The block of the last ReusedSlotSound freed.
struct Stash {
    void* block = nullptr;
    ~Stash() { ::operator delete(block); }
};
Stash gStash;

// A single sound whose memory goes back to a one-block stash and is handed to the next one made, as a pool gives a
// freed slot to its next occupant: a new sound then stands at a destroyed one's address.
class ReusedSlotSound : public GameSoundSingle {
public:
    using GameSoundSingle::GameSoundSingle;
    static void* operator new(size_t size) {
        if (void* block = std::exchange(gStash.block, nullptr)) return block;
        return ::operator new(size);
    }
    static void operator delete(void* block) {
        if (gStash.block) ::operator delete(gStash.block);
        gStash.block = block;
    }
};

// "reused": a single sound (its file named as "single" names it) made as a ReusedSlotSound.
class ReusedSlotTemplate : public GameSoundSingleTemplate {
public:
    using GameSoundSingleTemplate::GameSoundSingleTemplate;
    static GameSoundTemplate* creator(const char* name) { return new ReusedSlotTemplate(name); }
    static void destroyer(GameSoundTemplate* templ) { delete templ; }
    const char* getTypeName() const override { return "reused"; }
    GameSound* createSound(const Vec2*) override {
        GameSound* sound = new ReusedSlotSound(getSoundName());
        setupSound(this, sound);
        return sound;
    }
};

// How many whole sounds stand (each is listed as an endable "sound" until it goes).
int listedSounds() {
    int count = 0;
    for (size_t i = 0; i < lifetime::liveCount(); ++i) count += std::string(lifetime::liveKindAt(i)) == "sound";
    return count;
}

class GameSoundTest : public GameSoundRig {
protected:
    void SetUp() override {
        GameSoundRig::SetUp();
        if (!GameSoundTemplate::findType("reused"))
            GameSoundTemplate::reg("reused", ReusedSlotTemplate::creator, ReusedSlotTemplate::destroyer);
        ASSERT_TRUE(load(entry("tap", str("single", "sounds/short")) + entry("long", str("single", "sounds/long")) +
                             entry("missing", str("single", "sounds/none")) +
                             entry("three", list("sequence", {"tap", "sounds/short", "tap"})) +
                             entry("reused_long", str("reused", "sounds/long")) +
                             entry("reused_pair", list("sequence", {"reused_long", "tap"})),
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
    EXPECT_EQ(listedSounds(), 0) << "the list let go of the last reference";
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

// A sequence ends with its affector and leaves the active list while its first child plays on; removeAll destroys
// that child, and the next sound made stands at the child's address. The sequence, still held, neither changes
// that sound nor releases it.
TEST_F(GameSoundTest, ASequenceLeavesTheSoundAtItsDestroyedChildsAddressAlone) {
    GameSound* sequence = GameSound::create("reused_pair", nullptr);
    auto* seq = static_cast<GameSoundSequence*>(sequence);
    ASSERT_EQ(seq->getNumChildren(), 2u);
    const GameSound* child = seq->getChild(0);
    auto* affector = new VolumeAffector(1, 1.0f);
    sequence->addAffector(affector);
    affector->release();
    sequence->setStopWithAffectors(true);
    sequence->play();
    run(0.05f);
    ASSERT_EQ(GameSound::getNumActive(), 1u) << "the child plays on alone";
    ASSERT_TRUE(child->isPlaying());

    GameSound::removeAll();
    EXPECT_EQ(seq->getChild(0), nullptr);
    GameSound* next = GameSound::create("reused_long", nullptr);
    ASSERT_EQ(next, child) << "the new sound stands at the destroyed child's address";
    next->play();
    EXPECT_EQ(next->getRefCount(), 2);

    EXPECT_TRUE(sequence->setVolume(0.25f));
    EXPECT_EQ(next->getVolume(), 1.0f);
    EXPECT_EQ(seq->memoryBytes(), sizeof(GameSoundSequence) + seq->getChild(1)->memoryBytes());
    sequence->release();
    EXPECT_EQ(next->getRefCount(), 2) << "the sequence released only the child it still held";
    run(0.05f);
    EXPECT_TRUE(next->isPlaying());
    GameSound::remove(next);
}

TEST_F(GameSoundTest, RemovedSoundsGoAtOnceWithoutAFinishEvent) {
    recordPointers(EVENT_GAME_SOUND_FINISHED);
    GameSound* sound = GameSound::create("long", nullptr);
    const lifetime::TrackedRef<GameSound> held(sound);
    sound->play();
    GameSound::remove(sound);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(GameSound::getNumActive(), 0u);
    GameSound::remove(held.get());  // a kept handle of a gone sound does nothing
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
    GameSound* other = GameSound::create("long", nullptr);
    const lifetime::TrackedRef<GameSound> kept(other);
    other->play();
    GameSound* sequence = GameSound::create("three", nullptr);
    sequence->play();
    EXPECT_EQ(listedSounds(), 2) << "the sequence's three parts are not listed";
    const lifetime::TrackedRef<GameSound> held(sequence);
    ASSERT_STREQ(lifetime::liveKindAt(lifetime::liveCount() - 1), "sound");
    ASSERT_TRUE(lifetime::endLiveAt(lifetime::liveCount() - 1));
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(listedSounds(), 1);
    run(0.05f);
    ASSERT_EQ(kept.get(), other);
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
    const lifetime::TrackedRef<GameSound> held(sound);
    sound->addRef();  // a second holder
    sound->play();
    sound->release();
    run(0.3f);
    EXPECT_EQ(gRemoved, sound);
    EXPECT_EQ(held.get(), nullptr);
    event::unsubscribeHandler(EVENT_GAME_SOUND_FINISHED, removeFinished);
}

GameSound* gMadeInstead = nullptr;

void replaceFinished(unsigned char, void* data) {
    GameSound::remove(static_cast<GameSound*>(data));
    gMadeInstead = GameSound::create("reused_long", nullptr);
}

// The listener removes the finished sound and makes another, which takes its address: the active list lets go of
// the finished sound only, and the new one keeps its holder's reference.
TEST_F(GameSoundTest, AFinishListenerMayRemoveTheSoundAndMakeOneAtItsAddress) {
    GameSound* sound = GameSound::create("reused_long", nullptr);
    sound->addRef();  // a second holder
    sound->play();
    sound->release();
    sound->stop();
    event::subscribeHandler(EVENT_GAME_SOUND_FINISHED, replaceFinished);
    run(0.05f);
    event::unsubscribeHandler(EVENT_GAME_SOUND_FINISHED, replaceFinished);
    ASSERT_EQ(gMadeInstead, sound) << "the new sound stands at the finished one's address";
    EXPECT_EQ(gMadeInstead->getRefCount(), 1);
    gMadeInstead->release();
}

}  // namespace
