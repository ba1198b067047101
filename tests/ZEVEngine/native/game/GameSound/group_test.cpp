// Game sound groups: limits, delay, distance attenuation, listener and scale, configuration refusals.
#include <gtest/gtest.h>

#include "ZEVEngine/native/game/GameSound/single/GameSoundSingle.h"
#include "ZEVEngine/native/media/sound/SoundSource.h"
#include "tests/ZEVEngine/native/game/GameSound/game_sound_rig.h"

namespace {

using GameSoundGroupTest = GameSoundRig;

// Builds one group's plist entry from whole numbers. The units differ by key: the delay is in
// milliseconds, and the minimum volume is a percentage, so 30 is read back as a factor of 0.3. The
// values go in unchecked, which lets the refusal test pass bad ones.
std::string group(const std::string& name, int maxSounds, int maxDist, int delayMs, int minDist, int minVolume) {
    return entry(name, num("max_sounds", maxSounds) + num("max_dist", maxDist) + num("delayMs", delayMs) +
                           num("min_dist_3d", minDist) + num("min_volume_3d", minVolume));
}

// Up to the minimum distance the factor is 1; from there it falls to the minimum volume at the
// maximum distance, and beyond that it stays there while canPlay turns false. At x = 600 the sound
// is halfway from 200 to 1000, so half of the 0.7 drop applies: 1 - 0.5 * 0.7 = 0.65.
TEST_F(GameSoundGroupTest, VolumeFallsOffInAStraightLineBetweenTheDistances) {
    ASSERT_TRUE(load(entry("boom", str("single", "sounds/long") + str("group", "battle")),
                     group("battle", 32, 1000, 0, 200, 30)));
    const GameSoundGroup* battle = GameSoundGroup::find("battle");
    ASSERT_NE(battle, nullptr);
    struct Case {
        float x;
        float factor;
        bool canPlay;
    };
    // Both ends of the range count as inside: 200 still gives full volume and 1000 may still play,
    // while 1001 is refused.
    const Case cases[] = {{600, 0.65f, true}, {100, 1.0f, true}, {200, 1.0f, true},
                          {1000, 0.3f, true}, {1001, 0.3f, false}, {1500, 0.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Vec2 at(c.x, 0.0f);
        EXPECT_NEAR(GameSoundGroup::getVolumeFactor(battle, at), c.factor, 1e-6f);
        EXPECT_EQ(GameSoundGroup::canPlay(battle, &at), c.canPlay);
        // The sound's source gets the factor times the template's volume.
        GameSound* sound = GameSound::create("boom", &at);
        EXPECT_EQ(sound != nullptr, c.canPlay);
        // Out of range, create answers null instead of a silent sound, so the source is checked
        // only for the cases that may play.
        if (!sound) continue;
        sound->play();
        // The volume reaches the source at the sound's update, so one has to pass before it is
        // read.
        run(0.05f);
        EXPECT_NEAR(static_cast<GameSoundSingle*>(sound)->getSource()->getVolume(), c.factor, 1e-6f);
        // remove ends the sound at once and stands in for release here, so the next case starts
        // without it.
        GameSound::remove(sound);
    }
}

TEST_F(GameSoundGroupTest, TheListenerFollowsTheCameraDividedByTheScale) {
    ASSERT_TRUE(load("", group("battle", 32, 1000, 0, 0, 0)));
    const GameSoundGroup* battle = GameSoundGroup::find("battle");
    gCamera = Vec2(100.0f, 0.0f);
    GameSoundGroup::setDistanceScale(0.5f);
    run(0.05f);
    // The listener is kept in unscaled units: the camera's 100 divided by 0.5 gives 200. Distances
    // are multiplied by the same scale afterwards.
    EXPECT_EQ(GameSoundGroup::getListener(), Vec2(200.0f, 0.0f));
    // (0, 0) is 200 away before the scale and 100 after it: 1 - 100 / 1000.
    EXPECT_NEAR(GameSoundGroup::getVolumeFactor(battle, Vec2(0.0f, 0.0f)), 0.9f, 1e-6f);
    // A move within the square root of 0.1 leaves the listener where it was.
    gCamera = Vec2(100.1f, 0.0f);
    // The listener would go to 200.2, a shift of 0.2, which is below the threshold of about 0.316.
    run(0.05f);
    EXPECT_EQ(GameSoundGroup::getListener(), Vec2(200.0f, 0.0f));
    // The scale is a divisor, so zero and a negative value each trip the assert and leave the
    // earlier 0.5 in force.
    GameSoundGroup::setDistanceScale(0.0f);
    GameSoundGroup::setDistanceScale(-2.0f);
    EXPECT_EQ(asserts.take(), (Texts{"scale > 0", "scale > 0"}));
    EXPECT_EQ(GameSoundGroup::getDistanceScale(), 0.5f);
}

// The sound itself gets no new position or volume, so the second value shows that a listener move
// alone refreshes it. With the falloff starting at 0 and ending in silence, distance 500 gives 1 -
// 500 / 1000 = 0.5 and distance 250 gives 0.75.
TEST_F(GameSoundGroupTest, AMovingCameraRecomputesTheVolumeOfPlacedSounds) {
    ASSERT_TRUE(load(entry("boom", str("single", "sounds/long") + str("group", "battle")),
                     group("battle", 32, 1000, 0, 0, 0)));
    const Vec2 at(500.0f, 0.0f);
    GameSound* sound = GameSound::create("boom", &at);
    sound->play();
    // The active list has held its own reference since play, so the sound and its source stay
    // valid below while it plays.
    sound->release();
    run(0.05f);
    SoundSource* source = static_cast<GameSoundSingle*>(sound)->getSource();
    EXPECT_NEAR(source->getVolume(), 0.5f, 1e-6f);
    gCamera = Vec2(250.0f, 0.0f);
    run(0.05f);
    EXPECT_NEAR(source->getVolume(), 0.75f, 1e-6f);
}

// A place in the group is taken as soon as a sound is created, before it plays, and comes back
// once the sound is gone.
TEST_F(GameSoundGroupTest, AGroupOfOneRefusesASecondSoundWhileTheFirstExists) {
    ASSERT_TRUE(load(entry("tap", str("single", "sounds/short") + str("group", "ui")), group("ui", 1, 1000, 0, 0, 100)));
    GameSound* first = GameSound::create("tap", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GameSound::create("tap", nullptr), nullptr);  // made, not playing
    first->play();
    EXPECT_FALSE(GameSound::playByName("tap", nullptr));  // playing
    // Without this release the test's reference would keep the finished sound alive, and with it
    // the group's single place.
    first->release();
    run(0.5f);  // the first ends and goes
    EXPECT_EQ(GameSound::getNumActive(), 0u);
    EXPECT_TRUE(GameSound::playByName("tap", nullptr));
}

// The group has room for 32, so the refusals come from the 250 ms delay alone. The refused try at
// 0.2 s does not restart the wait: at 0.3 s the next sound is let in, although only 0.1 s has
// passed since that refusal.
TEST_F(GameSoundGroupTest, ADelayRefusesSoundsForItsTimeAfterOneJoined) {
    ASSERT_TRUE(load(entry("tap", str("single", "sounds/short") + str("group", "ui")), group("ui", 32, 1000, 250, 0, 100)));
    EXPECT_TRUE(GameSound::playByName("tap", nullptr));
    EXPECT_FALSE(GameSound::playByName("tap", nullptr));
    run(0.2f);
    EXPECT_FALSE(GameSound::playByName("tap", nullptr));
    run(0.1f);
    EXPECT_TRUE(GameSound::playByName("tap", nullptr));
}

// load succeeds although four of the six groups are refused: for a volume above 100 percent, a
// maximum distance of 0, a sound limit of 0 and a name of 32 characters. A limit above 32 is
// treated differently: 'many' is kept, its 40 is cut to 32 and the log says so.
TEST_F(GameSoundGroupTest, BadConfigurationValuesFailOnlyTheirGroup) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load("", group("loud", 4, 1000, 0, 0, 120) + group("nowhere", 4, 0, 0, 0, 30) +
                             group("many", 40, 1000, 0, 0, 30) + group("none", 0, 1000, 0, 0, 30) +
                             group("a_name_of_thirty_two_characters_", 4, 1000, 0, 0, 30) + group("fine", 4, 800, 0, 0, 30)));
    const std::string log = testing::internal::GetCapturedStdout();
    for (const char* name : {"loud", "nowhere", "none", "a_name_of_thirty_two_characters_"}) {
        EXPECT_EQ(GameSoundGroup::find(name), nullptr) << name;
        EXPECT_NE(log.find(std::string("Couldn't load group info with name '") + name + "' from plist!"),
                  std::string::npos);
    }
    EXPECT_NE(log.find("Couldn't create Game Sound Group! Invalid params!"), std::string::npos);
    EXPECT_NE(log.find("Sound limit (40) for group 'many' is greater then global limit (32)!"), std::string::npos);
    ASSERT_NE(GameSoundGroup::find("many"), nullptr);
    EXPECT_EQ(GameSoundGroup::find("many")->getMaxSounds(), 32u);
    EXPECT_EQ(GameSoundGroup::find("fine")->getMaxDistance(), 800.0f);
    EXPECT_EQ(GameSoundGroup::getNumGroups(), 2u);
    testing::internal::CaptureStdout();
    // The name alone decides: these parameters differ from the loaded group's, and create still
    // answers null.
    EXPECT_EQ(GameSoundGroup::create("fine", 1, 1, 0, 0, 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Couldn't create Game Sound Group with name 'fine' because it's already exists!"),
              std::string::npos);
}

// An entry without keys is valid and takes the defaults read below. The default minimum volume is
// 0.3, not 0, so a sound at the edge of such a group keeps 0.3 of its volume.
TEST_F(GameSoundGroupTest, DefaultsAndAFullRegistry) {
    ASSERT_TRUE(load("", entry("plain", "")));
    const GameSoundGroup* plain = GameSoundGroup::find("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getMaxSounds(), 32u);
    EXPECT_EQ(plain->getMaxDistance(), 1000.0f);
    EXPECT_EQ(plain->getDelay(), 0.0f);
    EXPECT_EQ(plain->getMinDistance3D(), 0.0f);
    EXPECT_FLOAT_EQ(plain->getMinVolume3D(), 0.3f);
    // Together with the loaded 'plain' these fifteen fill the registry's sixteen places.
    for (int i = 1; i < 16; ++i) ASSERT_NE(GameSoundGroup::create(("g" + std::to_string(i)).c_str(), 1, 1, 0, 0, 0), nullptr);
    // The seventeenth is refused and freed (a leak would fail the run).
    EXPECT_EQ(GameSoundGroup::create("late", 1, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(asserts.take(), Texts{"canAdd() && where >= begin() && where <= end()"});
    EXPECT_EQ(GameSoundGroup::find("late"), nullptr);
    EXPECT_EQ(GameSoundGroup::find(""), nullptr);
    EXPECT_EQ(GameSoundGroup::find(nullptr), nullptr);
}

// At 900 of 1000 the factor is 0.1, which takes the template's 80 percent down to 0.08. Once the
// groups are gone the factor drops out and 0.8 remains.
TEST_F(GameSoundGroupTest, RemovingTheGroupsDetachesTheirSoundsWhichKeepTheirOwnVolume) {
    ASSERT_TRUE(load(entry("boom", str("single", "sounds/long") + str("group", "battle") + num("volume", 80)),
                     group("battle", 32, 1000, 0, 0, 0)));
    const Vec2 far(900.0f, 0.0f);
    GameSound* sound = GameSound::create("boom", &far);
    sound->play();
    run(0.05f);
    SoundSource* source = static_cast<GameSoundSingle*>(sound)->getSource();
    EXPECT_NEAR(source->getVolume(), 0.8f * 0.1f, 1e-6f);
    // No update runs between this call and the checks: detaching clears the sound's group pointer
    // and brings the new volume to the source by itself, without interrupting playback.
    GameSoundGroup::removeAll();
    EXPECT_EQ(sound->getGroup(), nullptr);
    EXPECT_NEAR(source->getVolume(), 0.8f, 1e-6f);
    EXPECT_EQ(source->getState(), uint32_t(SoundSource::ssPlaying));
    sound->release();
}

}  // namespace
