// Tower attack sounds heard through OpenAL Soft's loopback device: a looped sound for as long as the tower fires,
// a single sound per delayed anti-air shot.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/game/GameSound/GameSoundGroup.h"
#include "ZEVEngine/native/media/sound/SoundListener.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "sources/gameAPI/game_queues.h"
#include "tests/sources/gameplay/towers_logic/tower_rig.h"
#include "tests/support/audio/loopback.h"
#include "tests/support/audio/wav_fixtures.h"

namespace {

using battle_test::TowerRig;
using namespace towers_logic;

// Runs battle steps and audio rendering side by side and judges the towers by the loudest sample
// of each stretch. One step of 1/30 s goes with the same length of rendered sound, so the tests
// can count time in steps. The fixture starts the sound system on a loopback device and loads two
// sounds that share one short signal. Each test places the listener at its tower before it
// listens, and teardown ends the towers before the sound system they use.
constexpr uint32_t kFramesPerStep = support::AudioLoopback::kRate / 30;
// A peak below this counts as silence; sounds that should be heard must pass 0.05, far above it.
constexpr float kSilence = 1e-4f;

class TowerSoundTest : public TowerRig {
protected:
    void SetUp() override {
        TowerRig::SetUp();
        app::testing::setActivity(true, false);
        // The device is there before the sound manager starts and goes after it has shut down, so
        // the manager never runs without it.
        loopback = std::make_unique<support::AudioLoopback>();
        SoundManager::init(0);
        SoundLoader::init();
        event::fire(EVENT_APP_ACTIVATE, nullptr);
        // A tenth of a second of test signal.
        storage->writeFile(file::stData, "sounds/shot.wav",
                           support::makeWav(1, 1, 44100, 16, 2,
                                            support::int16Bytes(support::testSignal(4410, 1, 44100))));
        // The function is asked for the position later on, so a test can move the listener by
        // assigning gListener.
        sound_listener::setCameraSource([] { return gListener; });
        GameSound::init();
        const std::string text = support::xmlPlist(
            "<dict><key>sounds</key><dict>"
            "<key>tower_fire</key><dict><key>single</key><string>sounds/shot</string></dict>"
            "<key>tower_shot</key><dict><key>single</key><string>sounds/shot</string></dict>"
            "</dict><key>groups</key><dict></dict></dict>");
        plist::Element* root = plist::loadFromMemory(text.data(), uint32_t(text.size()), nullptr);
        ASSERT_NE(root, nullptr);
        const plist::Elem doc(root);
        EXPECT_TRUE(GameSound::loadAll(doc.getElem("sounds"), doc.getElem("groups")));
        plist::releaseElement(root);
    }
    void TearDown() override {
        // The towers stop their sounds while the sound system still runs.
        vary::clearQueue(game_queues::kObjectsQueue);
        GameSound::shutdown();
        sound_listener::setCameraSource(nullptr);
        GameSoundGroup::update(0.0f);
        SoundLoader::shutdown();
        SoundManager::shutdown();
        loopback.reset();
        app::testing::setActivity(true, false);
        TowerRig::TearDown();
    }

    // Battle steps of 1/30 s with the device rendered alongside; the loudest sample of the left channel.
    float listen(int steps) {
        // Each turn renders first and steps afterwards, so a sound started or stopped by a step is
        // heard as such from the next turn on.
        float loudest = 0.0f;
        for (int i = 0; i < steps; ++i) {
            const std::vector<float> part = loopback->render(kFramesPerStep);
            loudest = std::max(loudest, support::peak(part, 0, 0, kFramesPerStep));
            step();
        }
        return loudest;
    }

    // Static, since the camera source captures nothing, and so kept from one test to the next.
    static inline Vec2 gListener{0.0f, 0.0f};
    std::unique_ptr<support::AudioLoopback> loopback;
};

TEST_F(TowerSoundTest, ALoopedAttackSoundPlaysWhileTheTowerFiresAndStopsWithIt) {
    GatlingUpdateLogic* t = gatling("t", {20.5f, 20.5f});
    gListener = map::cellToPos(t->getCenter());
    t->configureAttackSound("tower_fire", true);
    EXPECT_LT(listen(10), kSilence) << "no target, no sound";

    UnitUpdateLogic* u = unit("u", {24.5f, 20.5f});
    EXPECT_GT(listen(15), 0.05f) << "heard while firing";
    // The signal lasts 0.1 s, or three steps, so sound in these later 15 steps must come from
    // looping.
    EXPECT_GT(listen(15), 0.05f) << "looped past the sound's own length";
    u->setState(UnitUpdateLogic::stateDead);
    // Gives the tower a step to notice the dead unit and stop; what is still heard in these two
    // turns isn't judged.
    listen(2);
    EXPECT_LT(listen(10), kSilence) << "stopped with the target gone";
}

// A script removes every sound (GameSound_removeAll) while a tower's looped sound plays, and another sound is made:
// the tower's stop leaves the other sound playing.
TEST_F(TowerSoundTest, ATowerSoundAScriptRemovedLeavesTheNextSoundAlone) {
    GatlingUpdateLogic* t = gatling("t", {20.5f, 20.5f});
    gListener = map::cellToPos(t->getCenter());
    t->configureAttackSound("tower_fire", true);
    UnitUpdateLogic* u = unit("u", {24.5f, 20.5f});
    EXPECT_GT(listen(5), 0.05f);
    ASSERT_TRUE(run("GameSound_removeAll()"));
    // Made after the removal while the tower still fires, so the tower's leftover reference to its
    // own sound could be mistaken for this one.
    GameSound* next = GameSound::create("tower_shot", nullptr);
    ASSERT_NE(next, nullptr);
    // Tells whether the sound still exists, which has to be checked before next is used again
    // after the battle steps.
    const lifetime::TrackedRef<GameSound> kept(next);
    next->setLoop(true);
    next->play();
    listen(5);
    u->setState(UnitUpdateLogic::stateDead);
    listen(3);
    ASSERT_EQ(kept.get(), next);
    EXPECT_TRUE(next->isPlaying());
    // The one active sound is the new one, so the tower hasn't started its own again either.
    EXPECT_EQ(GameSound::getNumActive(), 1u);
    next->stop();
    GameSound::remove(next);
}

TEST_F(TowerSoundTest, AnAntiAirShotSoundsOnceThreeTenthsAfterItsTargetIsTaken) {
    auto* t = tower(&tower_export::createAntiAirUpdateLogic, "t", {20.5f, 20.5f});
    t->setTargetType(UnitUpdateLogic::ttAll);
    t->setBulletSpeed(5.0f);
    // A cycle of 10 s keeps a second shot out of the 44 steps listened to.
    t->setAttackCycleTime(10.0f);
    gListener = map::cellToPos(t->getCenter());
    t->configureAttackSound("tower_shot", false);
    unit("u", {24.5f, 20.5f});
    // Eight steps are about 0.267 s, short of the delay. The next six reach about 0.467 s, enough
    // for the shot's 0.1 s of sound to begin and end before the last check.
    EXPECT_LT(listen(8), kSilence) << "the shot waits 0.3 s";
    EXPECT_GT(listen(6), 0.05f) << "the shot";
    EXPECT_LT(listen(30), kSilence) << "one shot in the cycle, a single sound";
}

}  // namespace
