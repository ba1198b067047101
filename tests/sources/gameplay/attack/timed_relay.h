#pragma once

// A replay listener that notes every event as a line with the log's two times, the record's own time and the
// player's clock when it handed the event on, and then hands it on to the next listener (if any).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "tests/sources/gameAPI/logic/attack/attack_log_rig.h"

namespace attack_test {

struct TimedLine {
    std::string line;
    double recordTime;  // as the record's time records carry it
    double clock;       // the player's log time when the record was handed on
};

class TimedRelay final : public AttackLog::ReplayListener {
public:
    // Without a next listener the relay stops the log at its end, as a listener must.
    TimedRelay(AttackLog& log, AttackLog::ReplayListener* next)
        : mLog(log), mNext(next), mLines(next ? nullptr : &log) {}
    std::vector<TimedLine> heard;

    void spawnUnit(int32_t g, int32_t x, int32_t y) override { relay<&Listener::spawnUnit>(g, x, y); }
    void spawnReinforcements(int32_t g, int32_t x, int32_t y) override {
        relay<&Listener::spawnReinforcements>(g, x, y);
    }
    void spawnMercs(int32_t g, int32_t x, int32_t y) override { relay<&Listener::spawnMercs>(g, x, y); }
    void spawnDailyUnits(int32_t g, int32_t x, int32_t y) override { relay<&Listener::spawnDailyUnits>(g, x, y); }
    void hitUnit(int32_t uid, int32_t value) override { relay<&Listener::hitUnit>(uid, value); }
    void unitAttack(int32_t uid) override { relay<&Listener::unitAttack>(uid); }
    void unitMove(int32_t uid, const Vec2& p, const AttackLog::PathPoint* points, int32_t count, float angle) override {
        relay<&Listener::unitMove>(uid, p, points, count, angle);
    }
    void unitTarget(int32_t uid, int32_t kind, int32_t target) override {
        relay<&Listener::unitTarget>(uid, kind, target);
    }
    void setUnitShield(int32_t uid, bool on) override { relay<&Listener::setUnitShield>(uid, on); }
    void spawnHero(int32_t type, int32_t x, int32_t y) override { relay<&Listener::spawnHero>(type, x, y); }
    void hitHero(int32_t uid, int32_t percent) override { relay<&Listener::hitHero>(uid, percent); }
    void heroAbility(int32_t uid, int32_t ability, float a, float b, float c) override {
        relay<&Listener::heroAbility>(uid, ability, a, b, c);
    }
    void heroEvent(int32_t uid) override { relay<&Listener::heroEvent>(uid); }
    void hitBuilding(int32_t uid, int32_t value) override { relay<&Listener::hitBuilding>(uid, value); }
    void towerTarget(int32_t tower, int32_t target, bool isUnit) override {
        relay<&Listener::towerTarget>(tower, target, isUnit);
    }
    void towerShot(int32_t tower) override { relay<&Listener::towerShot>(tower); }
    void setBattleTime(float seconds) override { relay<&Listener::setBattleTime>(seconds); }
    void startTech(int32_t kind, int32_t group, const Vec2& p) override { relay<&Listener::startTech>(kind, group, p); }
    void techAction(int32_t a, int32_t b, bool flag) override { relay<&Listener::techAction>(a, b, flag); }
    void techUpdateBuff(int32_t a, int32_t b, int32_t c) override { relay<&Listener::techUpdateBuff>(a, b, c); }
    void techFinish(int32_t uid) override { relay<&Listener::techFinish>(uid); }
    void replayEnd() override {
        AttackLog::ReplayListener* next = mNext;
        // The next listener may leave inside its end.
        mNext = nullptr;
        relay<&Listener::replayEnd>();
        if (next) next->replayEnd();
    }

private:
    using Listener = AttackLog::ReplayListener;

    template <auto Method, typename... A>
    void relay(A... args) {
        (mLines.*Method)(args...);
        heard.push_back({mLines.lines.back(), mLog.getActionTime(), mLog.getLogTime()});
        if (mNext) (mNext->*Method)(args...);
    }

    AttackLog& mLog;
    AttackLog::ReplayListener* mNext;
    EventLines mLines;
};

// The events of a log as a player hands them on in steps of `step` seconds, with their times.
inline std::vector<TimedLine> playedLines(const Bytes& bytes, int32_t battleSeconds, float step, int32_t maxSteps) {
    AttackLog log;
    TimedRelay relay(log, nullptr);
    EXPECT_TRUE(log.setupPlayer(bytes.data(), static_cast<uint32_t>(bytes.size())));
    log.setReplayListener(&relay);
    EXPECT_TRUE(log.startPlaying(battleSeconds));
    for (int32_t i = 0; i < maxSteps && log.getStatus() == AttackLog::sPlaying; ++i) log.update(step);
    EXPECT_EQ(log.getStatus(), AttackLog::sStopped);
    return relay.heard;
}

// How many of the lines (anything with a `line` text) start with the prefix.
template <class Lines>
size_t countOf(const Lines& lines, const std::string& prefix) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.line.rfind(prefix, 0) == 0; }));
}

}  // namespace attack_test
