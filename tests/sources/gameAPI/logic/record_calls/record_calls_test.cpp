// Every call the base's records make into the scripts, with the script ending, at that call, a sibling building,
// the object the call is about, and the base whose record makes the call (released, or replaced by the kept own
// base). Whatever it ends leaves every list at once and is never touched again; an ended base tells the scripts
// nothing more and its records' answers land nowhere; the game goes on with the next base. The sanitizers watch
// the memory.

#include <string>
#include <vector>

#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"

namespace record_calls_test {
namespace {

std::vector<RecordRow> allRows() {
    std::vector<RecordRow> rows;
    for (auto family : {offerRows, rewardRows, serviceRows})
        for (RecordRow& row : family()) rows.push_back(std::move(row));
    return rows;
}

TEST_F(RecordCallsTest, WhateverTheScriptEndsAtARecordsCallIsGoneAndTheGameGoesOn) {
    for (const RecordRow& row : allRows()) {
        std::vector<std::string> targets = {std::to_string(kSiblingUID), "release", "replace"};
        if (row.aboutObject) targets.insert(targets.begin(), "own");
        for (const std::string& target : targets) {
            const std::string where = std::string(row.site) + " (" + row.call + "), ending " + target;
            SCOPED_TRACE(where);
            StarBase* base = enter(row, target == "replace");
            ASSERT_NE(base, nullptr);
            settle();
            ending_script::heard();
            heardLines.clear();
            asserts.take();
            ending_script::plan(row.call, target);
            row.drive(*this, base);
            hear();
            EXPECT_GE(ending_script::count(heardLines, row.call), 1) << "the call was made";
            EXPECT_TRUE(ending_script::planDone());
            if (target == "release")
                EXPECT_EQ(ending_script::after(heardLines, row.call), row.toldAfterEnd) << "told after the base ended";

            StarBase* current = gameAPI::profile::getStarBase();
            if (target == "release" || target == "replace") {
                // The base current at the call (the entered one, or the one the drive went on to) ended there.
                const ending_script::EndedBase& ended = ending_script::endedBase();
                ASSERT_NE(ended.address, nullptr);
                EXPECT_TRUE(ended.ended);
                EXPECT_NE(static_cast<const void*>(current), ended.address);
                EXPECT_EQ(current, target == "replace" ? kept() : nullptr);
                // The ended base calls nobody from here on, whatever its records still answer.
                heardLines.clear();
                settle();
                hear();
                if (target == "release") EXPECT_EQ(heardLines, Strings{}) << "heard after the base ended";
            } else {
                // The entered base, or the one the drive went on to.
                ASSERT_NE(current, nullptr);
                EXPECT_FALSE(current->hasEnded());
                const int32_t ended = ending_script::endedUID();
                if (ended > 0) {
                    EXPECT_FALSE(base_lists::stands(current, ended)) << ended;
                    EXPECT_EQ(ending_script::toldOfAfter(heardLines, row.call, ended), Strings{})
                        << "told after the end";
                }
                base_lists::expectConsistent(current, where + ", after the call");
                settle();
            }
            EXPECT_EQ(graveyard::buried(), 0u) << "a frame's end sweeps";
            if (current) {
                EXPECT_TRUE(current->isStarted());
                base_lists::expectConsistent(current, where + ", stepped");
            }
            for (const std::string& text : asserts.take()) ADD_FAILURE() << "assertion: " << text;
            gameAPI::profile::releaseStarBase();
            gameAPI::profile::dropKeptBase();
            graveyard::sweep();
        }
    }
    // After every end, a new base is entered and steps.
    StarBase* base = enter(RecordRow{"", "", nullptr}, false);
    ASSERT_NE(base, nullptr);
    settle();
    EXPECT_TRUE(base->isStarted());
    base_lists::expectConsistent(base, "the last base");
}

}  // namespace
}  // namespace record_calls_test
