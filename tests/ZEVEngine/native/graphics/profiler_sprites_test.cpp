// The profiler's frame-rate line and statistics as text sprites of the running renderer, drawn and read back.
#include "ZEVEngine/native/graphics/2d/profiler_sprites.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "tests/support/driven_clock.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

using support::Image;

class ProfilerSpritesTest : public support::SpriteRig {
protected:
    ProfilerSpritesTest() : SpriteRig(200, 128, "zev_freetype::init") {}
    void SetUp() override {
        SpriteRig::SetUp();
        storage->writeFile(file::stData, "fonts/bender.ttf",
                           support::slurp("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
        ASSERT_TRUE(zev_freetype::loadFont("Bender", "fonts/bender.ttf"));
        profiler::setShowDetails(true);
        profiler::setTextPosition(4, 2);
    }
    void TearDown() override {
        profiler::shutdown();
        app::lifecycle::setActive(true);
        SpriteRig::TearDown();
    }

    // Frames of 20 ms, each with one statistics line, through the next refresh of the texts.
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            profiler::beginFrame();
            profiler::addStat("batches", 12);
            clock.advanceMs(20.0);
            profiler::endFrame();
        }
    }

    // The rows holding white text strokes.
    static std::vector<int> whiteRows(const Image& frame) {
        std::vector<int> rows;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                if (frame.rgba(x, y) == 0xffffffffu) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    }

    // Separate runs of white rows: one per text line drawn.
    static int textLines(const std::vector<int>& rows) {
        int lines = 0;
        for (size_t i = 0; i < rows.size(); ++i) lines += i == 0 || rows[i] > rows[i - 1] + 1;
        return lines;
    }

    void save(const Image& frame, const char* name) {
        if (HasFailure() || std::getenv("ZEV_SAVE_TEST_IMAGES")) support::savePng(frame, support::imageFolder() + "/" + name);
    }

    support::DrivenClock clock;
};

TEST_F(ProfilerSpritesTest, TheFrameRateLineIsDrawnAtItsPlaceAndTheStatisticsBelowIt) {
    runFrames(30);
    const Image both = rig.drawFrame();
    const std::vector<int> rows = whiteRows(both);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 2) << "the text's top edge is at the position";
    EXPECT_LT(rows.front(), 2 + 22);
    EXPECT_EQ(textLines(rows), 2) << "\"FPS 50.0\" and \"batches 12\" below it";
    save(both, "profiler_sprites_both.png");

    // Without details the statistics sprite is hidden; the frame-rate line stays.
    profiler::setShowDetails(false);
    runFrames(1);
    const Image mainOnly = rig.drawFrame();
    EXPECT_EQ(textLines(whiteRows(mainOnly)), 1);
    EXPECT_EQ(whiteRows(mainOnly).front(), rows.front());
    save(mainOnly, "profiler_sprites_main.png");

    // Shutting the profiler down removes its sprites.
    profiler::shutdown();
    EXPECT_TRUE(whiteRows(rig.drawFrame()).empty());
}

TEST_F(ProfilerSpritesTest, NoSpriteIsMadeWhileTheApplicationIsInactive) {
    runFrames(30);
    ASSERT_FALSE(whiteRows(rig.drawFrame()).empty());
    app::lifecycle::setActive(false);
    runFrames(30);  // the next refresh removes the old sprites and makes none
    const Image frame = rig.drawFrame();
    EXPECT_TRUE(whiteRows(frame).empty());
    save(frame, "profiler_sprites_inactive.png");
}

}  // namespace
