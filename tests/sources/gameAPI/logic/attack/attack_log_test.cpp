// The battle log: time records, every record's payload through a replay listener, the validation record,
// old versions, corrupt streams, the hand-on of new bytes and the recorder's and player's states.

#include <cmath>

#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "tests/sources/gameAPI/logic/attack/attack_log_rig.h"

namespace attack_test {
namespace {

using star_base_test::takeActions;

// Version byte 7 and the battle time as a float: 5 bytes, so the first record of a stream built on
// it starts at byte 5.
const Bytes kHeader7 = "\x07" + le<float>(180.0f);

// Built from a count and a character so that code 0 becomes a real zero byte instead of an empty
// string.
Bytes code(uint8_t action) { return Bytes(1, static_cast<char>(action)); }

// Code 0 carries up to 59999 ms in 16 bits, and code 1 stands for a full minute without a payload.
// A gap is written as its minutes first and the rest after them: 125.5 s becomes 1, 1, then 0 with
// 5500. A gap below one millisecond writes no time record.
TEST_F(AttackLogTest, TimeRecordsCarryTheGapSinceTheLastAction) {
    struct Case {
        float gap;
        Bytes time;
    };
    const Case cases[] = {
        {0.0f, ""},
        {0.0005f, ""},
        {0.5f, code(0) + le<uint16_t>(500)},
        {59.999f, code(0) + le<uint16_t>(59999)},
        {60.0f, code(1)},
        {125.5f, code(1) + code(1) + code(0) + le<uint16_t>(5500)},
    };
    // A fresh log for each gap, so that no time left over from one case reaches the next.
    for (const Case& c : cases) {
        AttackLog log;
        ASSERT_TRUE(log.setupRecorder());
        ASSERT_TRUE(log.startRecording(180));
        EXPECT_TRUE(log.logTowerShot(1));
        log.update(c.gap);
        EXPECT_TRUE(log.logTowerShot(2));
        // The header appears only once and ahead of the first shot, which has no time record of
        // its own; the gap stands between the two shots.
        EXPECT_EQ(written(log), kHeader7 + code(11) + le<int16_t>(1) + c.time + code(11) + le<int16_t>(2)) << c.gap;
    }
    takeActions();
}

// A frame of 1/60 s is 16.667 ms, but records hold whole milliseconds. Dropping the 0.667 ms each
// time would put the log almost 6.7 s behind after 10000 frames, so the rest has to be carried
// into the next gap.
TEST_F(AttackLogTest, SubMillisecondRestsAddUpInsteadOfGettingLost) {
    AttackLog log;
    ASSERT_TRUE(log.setupRecorder());
    ASSERT_TRUE(log.startRecording(600));
    std::vector<double> recorded;
    double now = 0;
    const float frame = 1.0f / 60.0f;
    for (int32_t i = 0; i < 10000; ++i) {
        log.update(frame);
        // Summed as a double, so that the reference does not drift by more than the millisecond
        // being tested.
        now += frame;
        // The mask keeps the value within the positive range of the record's 16-bit field.
        ASSERT_TRUE(log.logTowerShot(i & 0x7fff));
        recorded.push_back(now);
    }
    // An independent reading of the time records.
    const Bytes bytes = written(log);
    std::vector<double> decoded;
    uint64_t ms = 0;
    for (size_t pos = kHeader7.size(); pos < bytes.size();) {
        const auto action = static_cast<uint8_t>(bytes[pos++]);
        if (action == 0) {
            uint16_t add = 0;
            // Copied out because a record can start at an odd offset, where a direct 16-bit read
            // would be unaligned.
            std::memcpy(&add, bytes.data() + pos, 2);
            ms += add;
            pos += 2;
        } else if (action == 1) {
            ms += 60000;
        } else {
            // The walk knows the length of time records and tower shots only, so any other code
            // means it has lost its place.
            ASSERT_EQ(action, 11) << pos;
            decoded.push_back(static_cast<double>(ms) * 0.001);
            pos += 2;
        }
    }
    // Checked first because the loop below indexes both lists with the same counter.
    ASSERT_EQ(decoded.size(), recorded.size());
    // The log's clock starts at its first action, so the time of that action is taken off the
    // reference. The tolerance is the same for the last action as for the first, which shows that
    // errors do not build up.
    for (size_t i = 0; i < decoded.size(); ++i)
        ASSERT_NEAR(decoded[i], recorded[i] - recorded[0], 0.001) << "action " << i;
    takeActions();
}

// Records one or more of each kind of action, checks the closing bytes, then plays the stream back
// and compares the callbacks in order.
TEST_F(AttackLogTest, EveryRecordReachesTheListenerWithItsPayload) {
    AttackLog recorder;
    ASSERT_TRUE(recorder.setupRecorder());
    ASSERT_TRUE(recorder.startRecording(180));
    // Fractional and negative coordinates show the rounding: each is cut toward zero, so -3.5
    // comes back as -3 and not -4.
    const Vec2 path[] = {{1.9f, 2.1f}, {-3.5f, 4.0f}};
    // The first argument picks the callback on replay: 0 spawnUnit, 1 spawnReinforcements, 2
    // spawnMercs, 3 spawnDailyUnits.
    EXPECT_TRUE(recorder.logSpawnUnit(0, 1, {3.7f, 4.2f}));
    EXPECT_TRUE(recorder.logSpawnUnit(1, 2, {5, 6}));
    EXPECT_TRUE(recorder.logSpawnUnit(2, 0, {7, 8}));
    EXPECT_TRUE(recorder.logSpawnUnit(3, 1, {9, 10}));
    EXPECT_FALSE(recorder.logSpawnUnit(4, 1, {9, 10})) << "no such group kind";
    recorder.update(0.1f);
    // Hits outside -100 to 100 are clamped: -120 returns as -100 and 250 as 100.
    EXPECT_TRUE(recorder.logHitUnit(3, -120));
    EXPECT_TRUE(recorder.logHitUnit(4, 250));
    EXPECT_TRUE(recorder.logUnitAttack(5));
    EXPECT_TRUE(recorder.logUnitMove(6, {10.5f, -3.25f}, path, 2, 1.5708f));
    // A null path is accepted together with a length of 0.
    EXPECT_TRUE(recorder.logUnitMove(7, {1, 1}, nullptr, 0, 0));
    EXPECT_TRUE(recorder.logUnitTarget(5, 0, 9));
    EXPECT_TRUE(recorder.logSetUnitShield(5, true));
    recorder.update(0.1f);
    EXPECT_TRUE(recorder.logSpawnHero(2, {11, 12}));
    EXPECT_TRUE(recorder.logHitHero(-1000, 250));
    EXPECT_TRUE(recorder.logHeroAbility(-1000, 3, 1.5f, 2.5f, 10.0f));
    EXPECT_TRUE(recorder.logHitBuilding(21, 120));
    EXPECT_TRUE(recorder.logHitBuilding(22, -30));
    EXPECT_TRUE(recorder.logTowerTarget(30, 5, true));
    EXPECT_TRUE(recorder.logTowerTarget(31, 21, false));
    EXPECT_TRUE(recorder.logTowerShot(30));
    recorder.update(0.1f);
    // Recorded because actions came before it; a battle time set ahead of the first action is only
    // kept in the log.
    EXPECT_TRUE(recorder.logBattleTime(150.7f));
    EXPECT_TRUE(recorder.logTechUse(0, 2, {13, 14}));
    EXPECT_FALSE(recorder.logTechUse(1, 2, {13, 14})) << "only army technologies are recorded";
    EXPECT_TRUE(recorder.logTechAction(3, 5, 1));
    EXPECT_TRUE(recorder.logTechUpdateBuff(1, -2, 3));
    EXPECT_TRUE(recorder.logTechFinish(40));
    gameAPI::protocol::stop();  // the closing hand-on needs a server; the bytes are what is checked here
    EXPECT_TRUE(recorder.finishRecording());
    EXPECT_EQ(recorder.getStatus(), AttackLog::sStopped);

    const Bytes bytes = written(recorder);
    // Guards the unsigned subtractions below, which would wrap around on a short stream.
    ASSERT_GT(bytes.size(), 40u);
    // 37 is the length of the validation payload, so this many bytes come before it, the record's
    // own code byte included.
    const size_t counted = bytes.size() - 37;
    // The end record comes directly before the validation record's code, and both are covered by
    // the size and the digest.
    EXPECT_EQ(bytes.substr(counted - 2, 2), code(12) + code(14));
    EXPECT_EQ(bytes.substr(counted), validation(bytes.substr(0, counted)));

    AttackLog player;
    EventLines listener(&player);
    play(player, listener, bytes);
    // These are the values as stored, not as passed in: cells without their fraction, hits
    // clamped, the angle 1.5708 as 1.57 and the battle time 150.7 as 150.
    const std::vector<std::string> expected = {
        "spawnUnit 1 3 4",
        "spawnReinforcements 2 5 6",
        "spawnMercs 0 7 8",
        "spawnDailyUnits 1 9 10",
        "hitUnit 3 -100",
        "hitUnit 4 100",
        "unitAttack 5",
        "unitMove 6 10.50 -3.25 1.570 2 1,2 -3,4",
        "unitMove 7 1.00 1.00 0.000 0",
        "unitTarget 5 0 9",
        "setUnitShield 5 1",
        "spawnHero 2 11 12",
        "hitHero -1000 100",
        "heroAbility -1000 3 1.50 2.50 10.00",
        "hitBuilding 21 100",
        "hitBuilding 22 -30",
        "towerTarget 30 5 1",
        "towerTarget 31 21 0",
        "towerShot 30",
        "setBattleTime 150.00",
        "startTech 0 2 13 14",
        "techAction 3 5 1",
        "techUpdateBuff 1 -2 3",
        "techFinish 40",
        "replayEnd",
    };
    EXPECT_EQ(listener.lines, expected);
    EXPECT_EQ(player.getStatus(), AttackLog::sStopped);
    EXPECT_EQ(player.getBattleTime(), 180.0f) << "a version-7 log carries the battle time it started with";
}

// The version byte decides both how long a payload is and what the header's float means, so the
// same codes are read differently here than in a version 7 stream.
TEST_F(AttackLogTest, OlderVersionsDecodeByTheirOwnRules) {
    struct Case {
        const char* what;
        Bytes bytes;
        float battleTimeAtStart;
        std::vector<std::string> lines;
    };
    // Unit 5 targets 9 and tower 30 targets 5, with two 16-bit values each. The missing kind and
    // flag both reach the listener as 1.
    const Bytes records = code(8) + le<int16_t>(5) + le<int16_t>(9) + code(10) + le<int16_t>(30) + le<int16_t>(5);
    // In version 5 the header holds elapsed time, so 180 - 30 gives a start of 150. In version 2
    // the clock starts from the 60 s passed to startPlaying and each 0.25 s frame reports a new
    // time; the shot recorded at 500 ms arrives in the tenth frame, after 57.50.
    const Case cases[] = {
        {"version 5: no target kind, no is-unit flag, elapsed time stored", "\x05" + le<float>(30.0f) + records + code(12),
         150.0f, {"unitTarget 5 1 9", "towerTarget 30 5 1", "replayEnd"}},
        {"version 2: the player counts the battle time down itself",
         "\x02" + le<float>(0.0f) + code(0) + le<uint16_t>(500) + code(11) + le<int16_t>(1) + code(12), 60.0f,
         {"setBattleTime 59.75", "setBattleTime 59.50", "setBattleTime 59.25", "setBattleTime 59.00",
          "setBattleTime 58.75", "setBattleTime 58.50", "setBattleTime 58.25", "setBattleTime 58.00",
          "setBattleTime 57.75", "setBattleTime 57.50", "towerShot 1", "replayEnd"}},
    };
    for (const Case& c : cases) {
        AttackLog player;
        EventLines listener(&player);
        ASSERT_TRUE(player.setupPlayer(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
        player.setReplayListener(&listener);
        // The expected start time also selects the battle length: 150 means a battle of 180 s,
        // anything else one of 60 s. A new case has to fit this choice.
        ASSERT_TRUE(player.startPlaying(c.battleTimeAtStart == 150.0f ? 180 : 60));
        // Has to be read before the first update, since a version 2 player counts down from there;
        // this is why the test does not use play().
        EXPECT_EQ(player.getBattleTime(), c.battleTimeAtStart) << c.what;
        for (int32_t i = 0; i < 100 && player.getStatus() == AttackLog::sPlaying; ++i) player.update(0.25f);
        EXPECT_EQ(listener.lines, c.lines) << c.what;
    }
}

// Whatever the damage, the replay must still deliver the records before it, report replayEnd once
// and stop, so that a listener waiting for the end is never left hanging.
TEST_F(AttackLogTest, CorruptStreamsPlayToTheirEnd) {
    // The end record and the code byte of the validation record; cases add a payload of their own
    // after it.
    const Bytes goodEnd = code(12) + code(14);
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> lines;
        std::vector<std::string> asserts;
        const char* logLine;
    };
    // Byte positions in the messages count from the start of the stream. The header fills bytes 0
    // to 4, so the first record is at 5, and after a 3-byte tower shot the next is at 8. The
    // wrong-digest case has the right size, 5 + 2 = 7, and the wrong-size case the right digest,
    // so each trips one check. In the move case "abc" holds one whole point, 97,98, and that point
    // is still delivered.
    const Case cases[] = {
        // A damaged log ends the replay with one error line.
        {"empty", Bytes(), {"replayEnd"}, {}, "Replay log is empty; the replay ends"},
        {"truncated header", Bytes("\x07\x00", 2), {"replayEnd"}, {},
         "Replay log header is cut short (2 bytes); the replay ends"},
        {"truncated payload", kHeader7 + code(5) + Bytes(1, 3), {"replayEnd"}, {},
         "Replay log record '5' at byte 5 is cut short; the replay ends"},
        {"no end record", kHeader7 + code(11) + le<int16_t>(2), {"towerShot 2", "replayEnd"}, {},
         "Replay log ends at byte 8 without its end record; the replay ends"},
        // An unknown code ends the replay: the bytes after it are never read as records.
        {"unknown code", kHeader7 + code(30) + code(11) + le<int16_t>(1) + code(12), {"replayEnd"}, {},
         "Unknown log action '30' at byte 5; the replay ends"},
        {"code 24 has no reader", kHeader7 + code(11) + le<int16_t>(2) + code(24) + code(11) + le<int16_t>(24),
         {"towerShot 2", "replayEnd"}, {}, "Unknown log action '24' at byte 8; the replay ends"},
        {"a version after the player's", "\x08" + le<float>(180.0f) + code(11) + le<int16_t>(1) + code(12),
         {"replayEnd"}, {}, "Replay log version 8 is not one this player reads (1 to 7); the replay ends"},
        {"version 0", "\x00" + le<float>(180.0f) + code(12), {"replayEnd"}, {},
         "Replay log version 0 is not one this player reads (1 to 7); the replay ends"},
        {"wrong digest", kHeader7 + goodEnd + le<uint32_t>(7) + Bytes(32, 'a') + Bytes(1, '\0'), {"replayEnd"},
         {"!\"Incorrect replay buffer MD5!\""}, "Recorded md5 'aaaaaaaa"},
        {"wrong size", kHeader7 + goodEnd + le<uint32_t>(99) + md5Hex(kHeader7 + goodEnd) + Bytes(1, '\0'),
         {"replayEnd"}, {"!\"Incorrect replay buffer size!\""}, "Recorded size '99' not equal actual size '7'"},
        {"a move of 60,000 points with 3 bytes left",
         kHeader7 + code(7) + le<int16_t>(4) + le<float>(1) + le<float>(2) + le<int16_t>(0) + le<uint16_t>(60000) + "abc",
         {"unitMove 4 1.00 2.00 0.000 1 97,98", "replayEnd"}, {},
         "Replay log record '7' at byte 5 is cut short; the replay ends"},
        {"validation cut short", kHeader7 + goodEnd + le<uint16_t>(7), {"replayEnd"}, {},
         "Replay log record '14' at byte 6 is cut short; the replay ends"},
    };
    for (const Case& c : cases) {
        AttackLog player;
        EventLines listener(&player);
        // Capturing starts before play() because an unreadable stream may be reported during its
        // setup or start.
        logCapture.start();
        play(player, listener, c.bytes, 180, 0.25f, 50);
        const std::string log = logCapture.take();
        EXPECT_EQ(listener.lines, c.lines) << c.what;
        EXPECT_EQ(player.getStatus(), AttackLog::sStopped) << c.what;
        // Only the two validation mismatches raise an assert; other damage shows up in the log
        // text alone.
        EXPECT_EQ(asserts.take(), c.asserts) << c.what;
        if (c.logLine) {
            EXPECT_NE(log.find(c.logLine), std::string::npos) << c.what << ": " << log;
            // The first and last match being the same means the message was written once. The
            // check above is needed first, as two failed searches would also be equal.
            EXPECT_EQ(log.find(c.logLine), log.rfind(c.logLine)) << c.what << ": one error";
        }
    }
}

// Sending is paced to about once a second. The pieces joined together must equal the written
// bytes, which rules out gaps, repeats and a changed order, even when a send is refused in
// between.
TEST_F(AttackLogTest, NewBytesAreHandedOnInOrderOnceEachAlsoAfterARefusal) {
    AttackLog log;
    ASSERT_TRUE(log.setupRecorder());
    ASSERT_TRUE(log.startRecording(180));
    // Drops actions queued so far, so that the count of pieces starts from nothing.
    takeActions();
    std::string received;
    size_t pieces = 0;
    // Takes the waiting actions and appends the log pieces to what was received before; other
    // actions are skipped. A failed ASSERT inside leaves only this lambda.
    const auto collect = [&] {
        for (const auto& action : takeActions()) {
            if (action.name != "attack_log") continue;
            ASSERT_EQ(action.args.size(), 1u);
            EXPECT_FALSE(action.args[0].data().empty());
            received += action.args[0].data();
            ++pieces;
        }
    };
    log.logTowerShot(1);
    log.update(0.6f);
    log.logTowerShot(2);
    collect();
    EXPECT_EQ(pieces, 0u) << "nothing before a second has passed";
    // 0.6 + 0.6 = 1.2 s have now passed, so both shots go out together as the first piece.
    log.update(0.6f);
    collect();
    EXPECT_EQ(received, written(log));

    log.logTowerShot(3);
    // While the protocol is disabled the hand-on fails, and shot 3 must stay counted as unsent.
    gameAPI::protocol::setDisabled(true);
    log.update(1.1f);
    collect();
    EXPECT_EQ(pieces, 1u) << "refused";
    gameAPI::protocol::setDisabled(false);
    // A hundredth of a second is enough because a refusal does not start the one-second wait
    // again.
    log.update(0.01f);
    collect();
    EXPECT_EQ(pieces, 2u) << "the next frame tries again";
    log.update(0.01f);
    collect();
    EXPECT_EQ(pieces, 2u) << "and then waits a second again";

    log.logTowerShot(4);
    log.update(1.1f);
    collect();
    EXPECT_EQ(pieces, 3u);
    // Compared over the whole run, so a piece lost or doubled around the refusal would show here.
    EXPECT_EQ(received, written(log));
    EXPECT_EQ(log.getSentBytes(), log.getWrittenSize());
}

// Walks one recorder and one player through calls made in the wrong state or with bad arguments,
// and checks the return value together with the exact assert raised.
TEST_F(AttackLogTest, StatesRefuseWhatTheyDoNotAllow) {
    AttackLog log;
    EXPECT_FALSE(log.startRecording(10));
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"mMode == modeRecorder && mStatus == sInitial"});
    ASSERT_TRUE(log.setupRecorder());
    EXPECT_FALSE(log.setupRecorder());
    EXPECT_FALSE(log.setupPlayer("x", 1));
    // One assert for each of the two refused setups: a log takes a role once, and a recorder
    // cannot become a player.
    EXPECT_EQ(asserts.take().size(), 2u);
    EXPECT_TRUE(log.logHitUnit(1, 10)) << "before recording starts every record is a quiet no-op";
    // The path and its length must agree. This is checked even before recording starts, when a
    // valid record would simply be ignored.
    EXPECT_FALSE(log.logUnitMove(1, {0, 0}, nullptr, 3, 0));
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"(path && pathLen > 0) || (!path && pathLen == 0)"});
    ASSERT_TRUE(log.startRecording(90));
    int32_t count = 0;
    // Starting to record is what puts the log into its queue, as the only object there.
    Vary** objects = vary::getQueueObjects(game_queues::kAttackLogQueue, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], &log);
    EXPECT_TRUE(log.logBattleTime(75.0f));
    EXPECT_EQ(log.getBattleTime(), 75.0f);
    EXPECT_EQ(log.getWrittenSize(), 0u) << "the battle time before the first action is only kept";
    // Finishing without any action succeeds but adds no header, end record or validation, so the
    // log stays empty.
    EXPECT_TRUE(log.finishRecording());
    EXPECT_EQ(log.getWrittenSize(), 0u) << "nothing recorded, nothing written";
    log.setSpeed(2);
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"mMode == modePlayer"});
    // With no bytes written there is nothing to hand on to the server either.
    EXPECT_TRUE(takeActions().empty());

    {
        // The block ends the player's life before the last check, which depends on its destructor.
        AttackLog player;
        ASSERT_TRUE(player.setupPlayer(kHeader7.data(), static_cast<uint32_t>(kHeader7.size())));
        EXPECT_FALSE(player.setupPlayer(kHeader7.data(), static_cast<uint32_t>(kHeader7.size())));
        EXPECT_EQ(asserts.take(), std::vector<std::string>{"mMode == numModes && mStatus == numStatuses"});
        // A player refuses to record but does so without an assert, as the list two lines below
        // holds only the one from stopPlaying().
        EXPECT_FALSE(player.logTowerShot(1));
        EXPECT_FALSE(player.stopPlaying());
        EXPECT_EQ(asserts.take(), std::vector<std::string>{"mMode == modePlayer && mStatus == sPlaying"});
        // The values just outside the allowed range of 1 to 4.
        for (int32_t speed : {5, 0}) player.setSpeed(speed);
        EXPECT_EQ(asserts.take(), (std::vector<std::string>{"speed > 0 && speed <= 4", "speed > 0 && speed <= 4"}));
        // Set twice to show that the speed replaces the old one instead of multiplying it: the
        // queue must run at 2, not 4.
        player.setSpeed(2);
        player.setSpeed(2);
        EXPECT_EQ(player.getSpeed(), 2);
        EXPECT_EQ(vary::getQueueSpeed(game_queues::kAttackLogQueue), 2.0f);
    }
    EXPECT_EQ(vary::getQueueSpeed(game_queues::kAttackLogQueue), 1.0f) << "the game speed is restored with the log";
}

}  // namespace
}  // namespace attack_test
