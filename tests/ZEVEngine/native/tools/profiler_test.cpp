/*
 * Drives the profiler through whole frames on a clock that moves only when a test advances it, and
 * compares the resulting text exactly. Samples are scoped objects that add their time to a named
 * node, and they count only while the sample of the root node is open. The main text is rebuilt at
 * the end of the first frame and then once half a second has passed, so tests end with a frame
 * long enough to cross that mark or use the first frame. The profiler's state is global and is
 * shut down after each test.
 */
#include "ZEVEngine/native/tools/profiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/tools/zev_time.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/driven_clock.h"

namespace {

void advanceMs(double ms) { zev_time::testing::advanceMs(ms); }

// Sections and frames are timed on the driven engine clock.
class ProfilerTest : public support::AssertionTest {
protected:
    // Root, frame rate cap and stat groups would otherwise carry over into the next test.
    void TearDown() override { profiler::shutdown(); }
    // One frame of the given length with no sections timed.
    static void idleFrame(double ms) {
        profiler::beginFrame();
        advanceMs(ms);
        profiler::endFrame();
    }
    static std::string mainText() { return profiler::testing::getMainText(); }

    support::DrivenClock clock;
};

TEST_F(ProfilerTest, FrameRateLineRefreshesEveryHalfSecondFromTheRing) {
    idleFrame(0);  // the first frame measures from itself and builds the text at once
    EXPECT_EQ(mainText(), "FPS  0.0\n");
    idleFrame(125);
    idleFrame(125);
    idleFrame(125);
    EXPECT_EQ(mainText(), "FPS  0.0\n") << "no refresh before 0.5 s";
    // This frame completes the half second. The sum is divided by all eight places of the ring,
    // unused ones counting as zero: 4 * 8 / 8 = 4.0.
    idleFrame(125);  // four frames of 8 fps in a ring of eight
    EXPECT_EQ(mainText(), "FPS  4.0\n");
}

// Frames paced at 60 per second but late and early by turns (10 and 23 ms apart): the mean of their rates (about 72)
// is not shown; the line reads the cap.
TEST_F(ProfilerTest, FrameRateLineNeverShowsMoreThanTheCap) {
    profiler::setFrameRateCap(60.0f);
    idleFrame(0);
    // Forty frames take 20 * 10 + 20 * 23 = 660 ms, enough for a refresh after the ring has
    // filled.
    for (int32_t i = 0; i < 40; ++i) idleFrame(i % 2 ? 23.0 : 10.0);
    EXPECT_EQ(mainText(), "FPS 60.0\n");
    profiler::setFrameRateCap(0.0f);
    // The cap applies when the line is built, so another 660 ms are needed before the text
    // changes. The ring holds four frames of each length: (100 + 43.48) / 2 = 71.74.
    for (int32_t i = 0; i < 40; ++i) idleFrame(i % 2 ? 23.0 : 10.0);
    EXPECT_EQ(mainText(), "FPS 71.7\n") << "no cap";
}

TEST_F(ProfilerTest, FrameOfAtMostATenthOfAMillisecondStaysOutOfTheRing) {
    idleFrame(0);
    // Counted, this frame would add 10000 fps to the ring. Left out, the line shows 1.6 / 8 = 0.2.
    idleFrame(0.1);
    idleFrame(625);  // 1.6 fps, the only entry
    EXPECT_EQ(mainText(), "FPS  0.2\n");
}

// The calls column counts samples, msec is the mean per call, and the percentage is the share of
// total time: of the root's time for a child, of the frame's time for the root. Nested sections
// are included in their parent's time but get no row of their own.
TEST_F(ProfilerTest, TableListsRootAndItsDirectChildren) {
    ProfilerNode frame("frame");
    ProfilerNode draw("draw");
    ProfilerNode update("update");
    ProfilerNode inner("inner");
    profiler::setShowDetails(true);
    EXPECT_TRUE(profiler::setRoot("frame"));
    // Uses up the immediate first refresh, so the next text describes only the frame below.
    idleFrame(0);

    profiler::beginFrame();
    {
        ProfilerSample rootSample(frame);
        advanceMs(2);
        {
            ProfilerSample s(draw);
            advanceMs(5);
        }
        {
            ProfilerSample s(update);
            advanceMs(1);
            ProfilerSample nested(inner);
            advanceMs(1);
        }
        {
            ProfilerSample s(update);
            advanceMs(2);
        }
    }
    // Brings the frame to 11 + 989 = 1000 ms. This crosses the refresh mark, gives the root 11 /
    // 1000, about 1 percent, and puts 1 fps into the ring: 1 / 8 = 0.125, shown as 0.1.
    advanceMs(989);
    profiler::endFrame();

    EXPECT_EQ(mainText(),
              "FPS  0.1\n"
              "                  name          calls     msec        %\n"
              ">>               frame (root)       1     11.000        1\n"
              "                  draw              1     5.000       45\n"
              "                update              2     2.000       36\n");
    EXPECT_EQ(inner.calls, 1);
    EXPECT_EQ(inner.parent, &update);
}

// A section that outlives a run (as a static node does) was timed under that run's root; after the shutdown the
// next run lists only the sections that it times itself.
TEST_F(ProfilerTest, ASectionOfAnEarlierRunIsNotListedAfterTheShutdown) {
    ProfilerNode frame("frame");
    ProfilerNode earlier("earlier");
    const auto run = [&](bool timeEarlier) {
        profiler::setShowDetails(true);
        profiler::setRoot("frame");
        idleFrame(0);
        profiler::beginFrame();
        {
            ProfilerSample rootSample(frame);
            advanceMs(2);
            // The sample ends with the if statement and no time passes in it. The call alone is
            // enough for the section to be listed.
            if (timeEarlier) ProfilerSample s(earlier);
        }
        // Longer than half a second, so the text is rebuilt with this frame's sections in it.
        advanceMs(600);
        profiler::endFrame();
        return mainText();
    };
    EXPECT_NE(run(true).find("earlier"), std::string::npos);
    // The nodes stay alive across the shutdown, and the second run still finds frame as its root.
    profiler::shutdown();
    const std::string text = run(false);
    EXPECT_NE(text.find("frame (root)"), std::string::npos) << text;
    EXPECT_EQ(text.find("earlier"), std::string::npos) << text;
}

TEST_F(ProfilerTest, SectionsOutsideTheRootSampleAreNotTimed) {
    ProfilerNode frame("frame");
    ProfilerNode loose("loose");
    profiler::setRoot("frame");
    profiler::beginFrame();
    {
        // No root sample is open here, so the 3 ms are not booked and the call is not counted.
        ProfilerSample s(loose);
        advanceMs(3);
    }
    profiler::endFrame();
    EXPECT_EQ(loose.calls, 0);
    EXPECT_EQ(loose.totalMs, 0.0);
    EXPECT_EQ(mainText(), "FPS  0.0\n") << "a root without calls gives no rows";
}

TEST_F(ProfilerTest, PendingRootIsTakenOnceItsNodeExists) {
    profiler::setShowDetails(true);
    // An unknown name answers false but is remembered, and the node created next becomes the root
    // without another setRoot().
    EXPECT_FALSE(profiler::setRoot("late"));
    ProfilerNode late("late");
    profiler::beginFrame();
    {
        ProfilerSample s(late);
        advanceMs(1);
    }
    profiler::endFrame();
    EXPECT_NE(mainText().find("late (root)"), std::string::npos);
}

TEST_F(ProfilerTest, TableKeepsAtMostThirtyTwoRows) {
    ProfilerNode frame("frame");
    std::vector<std::unique_ptr<ProfilerNode>> children;
    std::vector<std::string> names;
    names.reserve(40);
    for (int i = 0; i < 40; ++i) names.push_back("child" + std::to_string(i));
    for (const std::string& name : names) children.push_back(std::make_unique<ProfilerNode>(name.c_str()));
    profiler::setShowDetails(true);
    profiler::setRoot("frame");
    profiler::beginFrame();
    {
        ProfilerSample rootSample(frame);
        // The sample lives for one pass of the loop, so the forty nodes become siblings directly
        // below the root.
        for (auto& child : children) ProfilerSample s(*child);
    }
    profiler::endFrame();
    std::string text = mainText();
    // The root takes one of the 32 rows, which leaves 31 for child0 to child30.
    EXPECT_NE(text.find("child30 "), std::string::npos);
    EXPECT_EQ(text.find("child31 "), std::string::npos);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ProfilerTest, NodeNamesAreUniqueAndTheListIsBounded) {
    ProfilerNode first("twin");
    {
        ProfilerNode second("twin");
        EXPECT_EQ(asserts.take(), Texts{"!getNode(_name) && \"node with this name already exists!\""});
    }
    std::vector<std::string> names;
    names.reserve(profiler::kMaxNodes);
    for (uint32_t i = 0; i < profiler::kMaxNodes; ++i) names.push_back("node" + std::to_string(i));
    std::vector<std::unique_ptr<ProfilerNode>> many;
    for (const std::string& name : names) many.push_back(std::make_unique<ProfilerNode>(name.c_str()));
    // With first already in the list, the kMaxNodes further nodes are one too many, and just the
    // last of them is refused.
    EXPECT_EQ(asserts.take(), Texts{"canAdd()"}) << "the 257th node";
}

TEST_F(ProfilerTest, StatGroupsRefuseBadNamesAndAFullList) {
    EXPECT_EQ(profiler::registerStat(nullptr), -1);
    EXPECT_EQ(profiler::registerStat(""), -1);
    int16_t sprites = profiler::registerStat("sprites");
    EXPECT_GE(sprites, 0);
    EXPECT_EQ(profiler::registerStat("sprites"), -1);
    // The null, the empty and the duplicate name fail the same condition, hence three equal texts.
    EXPECT_EQ(asserts.take(), Texts(3, "name && *name && getStatId(name) == -1"));
    EXPECT_FALSE(profiler::isStatShown(sprites));
    EXPECT_FALSE(profiler::isStatShown(-1));

    std::vector<std::string> names;
    // sprites already holds one place, so the last of these names finds the list full and gets -1.
    for (uint32_t i = 0; i < profiler::kMaxStats; ++i) names.push_back("group" + std::to_string(i));
    int16_t last = 0;
    for (const std::string& name : names) last = profiler::registerStat(name.c_str());
    EXPECT_EQ(last, -1);
    EXPECT_EQ(asserts.take(), Texts{"canAdd()"});
}

// Values added outside a frame are dropped, and endFrame() empties the text, so it has to be read
// between the two calls. Floats are written with three decimals.
TEST_F(ProfilerTest, StatsAreCollectedInsideAFrameOnly) {
    profiler::addStat("outside", 1);
    EXPECT_STREQ(profiler::testing::getStatsText(), "");
    profiler::beginFrame();
    profiler::addStat("batches", 12);
    profiler::addStat("ratio", 0.5f);
    EXPECT_STREQ(profiler::testing::getStatsText(), "batches 12\nratio 0.500\n");
    profiler::endFrame();
    EXPECT_STREQ(profiler::testing::getStatsText(), "");
}

TEST_F(ProfilerTest, AppendThatWouldFillTheTextIsRefused) {
    std::string label(1000, 'x');
    profiler::beginFrame();
    profiler::addStat(label.c_str(), 1);
    profiler::addStat(label.c_str(), 2);
    profiler::addStat(label.c_str(), 3);
    // One line is the label plus a space, a digit and a newline: 1003 characters. Two lines fit,
    // and the third is refused as a whole rather than cut, so the size stays at 2006.
    EXPECT_EQ(std::string(profiler::testing::getStatsText()).size(), 2 * (label.size() + 3));
    EXPECT_EQ(asserts.take(), Texts{"res >= 0 && bufLen+res < ARR_SZ(gProfilerStr)-2"});
    profiler::endFrame();
}

}  // namespace
