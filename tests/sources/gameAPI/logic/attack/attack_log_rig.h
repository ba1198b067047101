/*
 * Lets a test compare a battle log both as text and as raw bytes. EventLines turns the callbacks
 * of a playing log into printf-style lines, the byte helpers spell out a stream without going
 * through the recorder, and the fixture prepares the queue and the attack mode a log runs in. A
 * typical test records or assembles bytes, hands them to play() and compares the collected lines
 * with an expected list. play() does the player setup itself, so it needs a log that has not been
 * set up yet.
 */
#pragma once

// The battle log's rig: the star-base rig with the action channel in attack mode and queue 14, a listener that
// writes every event it hears as a line, and byte helpers for building streams by hand.

#include <openssl/evp.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace attack_test {

using gameAPI::AttackLog;
using Bytes = std::string;

// Tests compare these lines as exact strings, so changing a format here changes what the expected
// lists must contain.
class EventLines : public AttackLog::ReplayListener {
public:
    // The log is borrowed and must outlive the replay. With null, replayEnd is only noted and the
    // log is left as it is.
    explicit EventLines(AttackLog* stopOnEnd = nullptr) : mLog(stopOnEnd) {}
    std::vector<std::string> lines;

    void spawnUnit(int32_t g, int32_t x, int32_t y) override { add("spawnUnit %d %d %d", g, x, y); }
    void spawnReinforcements(int32_t g, int32_t x, int32_t y) override { add("spawnReinforcements %d %d %d", g, x, y); }
    void spawnMercs(int32_t g, int32_t x, int32_t y) override { add("spawnMercs %d %d %d", g, x, y); }
    void spawnDailyUnits(int32_t g, int32_t x, int32_t y) override { add("spawnDailyUnits %d %d %d", g, x, y); }
    void hitUnit(int32_t uid, int32_t value) override { add("hitUnit %d %d", uid, value); }
    void unitAttack(int32_t uid) override { add("unitAttack %d", uid); }
    // The count comes before the points, so an empty path ends in "0" with nothing after it. The
    // points are not read when the count is 0, which makes a null pointer fine there.
    void unitMove(int32_t uid, const Vec2& p, const AttackLog::PathPoint* points, int32_t count, float angle) override {
        std::string path;
        for (int32_t i = 0; i < count; ++i) path += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
        add("unitMove %d %.2f %.2f %.3f %d%s", uid, p.x, p.y, angle, count, path.c_str());
    }
    void unitTarget(int32_t uid, int32_t kind, int32_t target) override { add("unitTarget %d %d %d", uid, kind, target); }
    void setUnitShield(int32_t uid, bool on) override { add("setUnitShield %d %d", uid, on); }
    void spawnHero(int32_t type, int32_t x, int32_t y) override { add("spawnHero %d %d %d", type, x, y); }
    void hitHero(int32_t uid, int32_t percent) override { add("hitHero %d %d", uid, percent); }
    void heroAbility(int32_t uid, int32_t ability, float a, float b, float c) override {
        add("heroAbility %d %d %.2f %.2f %.2f", uid, ability, a, b, c);
    }
    void heroEvent(int32_t uid) override { add("heroEvent %d", uid); }
    void hitBuilding(int32_t uid, int32_t value) override { add("hitBuilding %d %d", uid, value); }
    void towerTarget(int32_t tower, int32_t target, bool isUnit) override { add("towerTarget %d %d %d", tower, target, isUnit); }
    void towerShot(int32_t tower) override { add("towerShot %d", tower); }
    void setBattleTime(float seconds) override { add("setBattleTime %.2f", seconds); }
    void startTech(int32_t kind, int32_t group, const Vec2& p) override { add("startTech %d %d %.0f %.0f", kind, group, p.x, p.y); }
    void techAction(int32_t a, int32_t b, bool flag) override { add("techAction %d %d %d", a, b, flag); }
    void techUpdateBuff(int32_t a, int32_t b, int32_t c) override { add("techUpdateBuff %d %d %d", a, b, c); }
    void techFinish(int32_t uid) override { add("techFinish %d", uid); }
    // The status check matters because stopPlaying() raises an assert on a log that is not
    // playing.
    void replayEnd() override {
        add("replayEnd");
        if (mLog && mLog->getStatus() == AttackLog::sPlaying) mLog->stopPlaying();
    }

private:
    // The hidden object pointer is argument 1, so the format string is argument 2 and its values
    // start at 3. A line longer than 511 characters is cut.
    __attribute__((format(printf, 2, 3))) void add(const char* format, ...) {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        lines.emplace_back(line);
    }
    AttackLog* mLog;
};

// Little-endian bytes of a value.
template <typename T>
Bytes le(T value) {
    // Copies the value's memory, so the order is that of the host. The type sets the width:
    // le<int16_t>(5) gives the two bytes 05 00, while a plain le(5) would give four.
    return Bytes(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Two digits per byte keep leading zeros (0x0a becomes "0a"), so the 16 digest bytes give 32
// characters.
inline std::string md5Hex(const Bytes& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string text;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

// Record 14 for the bytes before it (which end with its code byte), as an independent encoder writes it.
inline Bytes validation(const Bytes& before) {
    // 4 bytes of size, 32 of hex digest and a closing zero byte: 37 in total.
    return le<uint32_t>(static_cast<uint32_t>(before.size())) + md5Hex(before) + Bytes(1, '\0');
}

// The bytes a recorder has written so far.
inline Bytes written(const AttackLog& log) {
    return Bytes(reinterpret_cast<const char*>(log.getData()), log.getWrittenSize());
}

class AttackLogTest : public star_base_test::StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        // The queue has to exist before a test starts recording, because startRecording() puts the
        // log into it.
        vary::createQueue(game_queues::kAttackLogQueue, game_queues::kAttackLogQueueDesc);
        gameAPI::protocol::start(gameAPI::modeAttack, 1);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the queue goes before the base rig.
        vary::destroyQueue(game_queues::kAttackLogQueue);
        StarBaseTest::TearDown();
    }

    // Plays the bytes in frames of `step` seconds until the log stops or the frame limit passes.
    void play(AttackLog& log, EventLines& listener, const Bytes& bytes, int32_t battleSeconds = 180,
              float step = 0.25f, int32_t frames = 4000) {
        // A failed ASSERT here leaves play() only; the calling test goes on to its own
        // comparisons.
        ASSERT_TRUE(log.setupPlayer(bytes.data(), static_cast<uint32_t>(bytes.size())));
        log.setReplayListener(&listener);
        ASSERT_TRUE(log.startPlaying(battleSeconds));
        // The frame limit keeps a log that never stops from hanging the test. The defaults allow
        // 4000 frames of 0.25 s, or 1000 s of replay.
        for (int32_t i = 0; i < frames && log.getStatus() == AttackLog::sPlaying; ++i) log.update(step);
    }
};

}  // namespace attack_test
