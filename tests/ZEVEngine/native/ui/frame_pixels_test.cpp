// What the frame-like properties draw, read back from the GL screen: the nine-part background, the progress bar
// cut rather than squeezed, and the clip rectangle over a subtree.

#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/ui/elems/props/UIPBar.h"
#include "ZEVEngine/native/ui/elems/props/UIPClipRect.h"
#include "ZEVEngine/native/ui/elems/props/UIPImage.h"
#include "ZEVEngine/native/ui/elems/props/UIPScaledBg.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"

namespace ui_test {
namespace {

// Sets up backgrounds, bars and clip rectangles on elements, then compares the drawn frame with a
// scene that lists position, size and colour of each rectangle to be seen. Where the layout alone
// matters, or must hold before drawing, the part sprites are read directly. The art is made of
// flat colours, written as red, green, blue and alpha from the top byte down, so a part that is
// misplaced, wrongly cut or squeezed shows as a wrong colour.
constexpr uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff, kWhite = 0xffffffff;

class FramePixelsTest : public UiRig {
protected:
    // The nine parts "<prefix>_lt" .. "<prefix>_rb": 10 × 10 red corners, green top and bottom edges, blue sides
    // and a white centre, each only when its suffix is listed.
    void makeFrame(const std::string& prefix, const std::vector<std::string>& suffixes) {
        for (const std::string& s : suffixes) {
            // A corner has a two-letter suffix that is not one of the four edges; "c" fails on its
            // length. So lt is red, ct green, c white, and lc falls through to blue.
            const bool corner = s.size() == 2 && s != "ct" && s != "cb" && s != "lc" && s != "rc";
            const uint32_t colour = corner ? kRed : s == "ct" || s == "cb" ? kGreen : s == "c" ? kWhite : kBlue;
            stripes((prefix + "_" + s).c_str(), 10, 10, {colour});
        }
    }
};

struct Rect {
    float x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// A missing sprite gives a rectangle of -1s, which equals none of the expected ones, so the test
// reports a mismatch instead of reading through null.
Rect rectOf(const Sprite* s) { return s ? Rect{s->getX(), s->getY(), s->getWidth(), s->getHeight()} : Rect{-1, -1, -1, -1}; }

TEST_F(FramePixelsTest, NinePartBackgroundStretchesEdgesAndCentre) {
    makeFrame("frame", {"lt", "ct", "rt", "lc", "c", "rc", "lb", "cb", "rb"});
    UIElement* panel = child(screen, "panel", {20, 20}, {100, 40});
    panel->getOrAddProp<UIPScaledBg>()->setup("frame_%s", true);

    support::SpriteScene scene;
    scene.name = "ui_nine_part";
    // Corners keep the 10 × 10 of their art. That leaves 100 - 20 = 80 across and 40 - 20 = 20
    // down for edges and centre, and puts the right column at 20 + 100 - 10 = 110 and the bottom
    // row at 20 + 40 - 10 = 50.
    scene.expected = {{20, 20, 10, 10, kRed, 0},  {30, 20, 80, 10, kGreen, 0}, {110, 20, 10, 10, kRed, 0},
                      {20, 30, 10, 20, kBlue, 0}, {30, 30, 80, 20, kWhite, 0}, {110, 30, 10, 20, kBlue, 0},
                      {20, 50, 10, 10, kRed, 0},  {30, 50, 80, 10, kGreen, 0}, {110, 50, 10, 10, kRed, 0}};
    EXPECT_TRUE(support::sceneMatches(rig.drawFrame(), scene));

    // A plain resize changes only the stretched parts: the corners stay 10 × 10, and the centre
    // becomes 60 - 20 = 40 by 30 - 20 = 10.
    panel->setSize({60, 30});
    scene.name = "ui_nine_part_resized";
    scene.expected = {{20, 20, 10, 10, kRed, 0},  {30, 20, 40, 10, kGreen, 0}, {70, 20, 10, 10, kRed, 0},
                      {20, 30, 10, 10, kBlue, 0}, {30, 30, 40, 10, kWhite, 0}, {70, 30, 10, 10, kBlue, 0},
                      {20, 40, 10, 10, kRed, 0},  {30, 40, 40, 10, kGreen, 0}, {70, 40, 10, 10, kRed, 0}};
    EXPECT_TRUE(support::sceneMatches(rig.drawFrame(), scene));
}

TEST_F(FramePixelsTest, NinePartResizeScalesEveryPartByTheRatio) {
    makeFrame("scaled", {"lt", "ct", "rt", "lc", "c", "rc", "lb", "cb", "rb"});
    UIElement* panel = child(screen, "panel", {10, 10}, {60, 40});
    auto* bg = panel->getOrAddProp<UIPScaledBg>();
    bg->setup("scaled_%s", true);
    // Unlike setSize, this scales the corners as well. From 60 × 40 to 120 × 80 the ratio is 2, so
    // corners become 20 × 20, the centre 80 × 40, and the last corner starts at (10 + 120 - 20, 10
    // + 80 - 20) = (110, 70).
    panel->setScaledSize({120, 80}, false);

    EXPECT_EQ(rectOf(bg->getPartSprite(UIPScaledBg::pLT)), (Rect{10, 10, 20, 20}));
    EXPECT_EQ(rectOf(bg->getPartSprite(UIPScaledBg::pRB)), (Rect{110, 70, 20, 20}));
    EXPECT_EQ(rectOf(bg->getPartSprite(UIPScaledBg::pC)), (Rect{30, 30, 80, 40}));
    support::SpriteScene scene;
    scene.name = "ui_nine_part_scaled";
    scene.expected = {{10, 10, 20, 20, kRed, 0},  {30, 10, 80, 20, kGreen, 0}, {110, 10, 20, 20, kRed, 0},
                      {10, 30, 20, 40, kBlue, 0}, {30, 30, 80, 40, kWhite, 0}, {110, 30, 20, 40, kBlue, 0},
                      {10, 70, 20, 20, kRed, 0},  {30, 70, 80, 20, kGreen, 0}, {110, 70, 20, 20, kRed, 0}};
    EXPECT_TRUE(support::sceneMatches(rig.drawFrame(), scene));
}

TEST_F(FramePixelsTest, NinePartCentreFillsBetweenWhicheverEdgesExist) {
    struct Case {
        const char* prefix;
        std::vector<std::string> parts;
        Rect centre;
    };
    // The element is 100 × 40 at (20, 20) and each edge is 10 thick. With tb the centre starts at
    // y 20 + 10 and is 40 - 20 = 20 high; with lr it starts at x 20 + 10 and is 100 - 20 = 80
    // wide.
    const Case cases[] = {
        {"tb", {"ct", "c", "cb"}, {20, 30, 100, 20}},    // between top and bottom, at their common width
        {"lr", {"lc", "c", "rc"}, {30, 20, 80, 40}},     // between the sides, at their common height
        {"alone", {"c"}, {20, 20, 10, 10}},              // no edges: the centre keeps its place and size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        makeFrame(c.prefix, c.parts);
        UIElement* panel = child(screen, c.prefix, {20, 20}, {100, 40});
        auto* bg = panel->getOrAddProp<UIPScaledBg>();
        bg->setup((std::string(c.prefix) + "_%s").c_str(), false);
        EXPECT_EQ(rectOf(bg->getPartSprite(UIPScaledBg::pC)), c.centre);
        EXPECT_EQ(bg->getPartSprite(UIPScaledBg::pLT), nullptr);
        UIElement::remove(panel);
    }
}

TEST_F(FramePixelsTest, NinePartPatternIsNeverAFormatOfItsOwn) {
    makeFrame("safe", {"c"});
    UIElement* panel = child(screen, "panel", {20, 20}, {100, 40});
    auto* bg = panel->getOrAddProp<UIPScaledBg>();
    logCapture.start();
    // Handed to a printf-style call, %n would write through a pointer and the second %s would read
    // an argument nobody passed. The pattern is refused as a whole, and the property still takes a
    // good one afterwards.
    bg->setup("%n%s%s", false);
    EXPECT_THAT(logCapture.take(), ::testing::HasSubstr("must hold one %s"));
    EXPECT_EQ(bg->getPartSprite(UIPScaledBg::pC), nullptr);
    bg->setup("safe_%s", false);
    EXPECT_NE(bg->getPartSprite(UIPScaledBg::pC), nullptr);
}

TEST_F(FramePixelsTest, BarRevealsItsArtInStepsFromEitherSide) {
    // Left half red, right half green: a cut bar shows one colour, a squeezed one would show both.
    Material* art = stripes("bar_art", 40, 10, {kRed, kGreen});
    UIElement* rightward = child(screen, "rightward", {10, 10}, {80, 10});
    UIElement* leftward = child(screen, "leftward", {10, 40}, {80, 10});
    UIPBar* right = rightward->getOrAddProp<UIPBar>();
    UIPBar* left = leftward->getOrAddProp<UIPBar>();
    right->setup("bar_art", nullptr, nullptr, UIPBar::dLeftToRight, true, 0.25f);
    left->setup("bar_art", nullptr, nullptr, UIPBar::dRightToLeft, true, 0.0f);
    right->setProgress(60);  // two steps of 0.25: drawn at 50 %
    // Half of 80 is 40, revealed from the right end: the bar starting at x 10 shows only 50 to 90,
    // the green half.
    left->setProgress(50);

    // The progress asked for is kept; only the drawing is rounded down to a step.
    EXPECT_FLOAT_EQ(right->getProgress(), 60);
    Material* copy = right->getPartSprite(UIPBar::pMain)->getMaterial();
    EXPECT_NE(copy, art) << "the bar cuts a private copy";
    // The texture may be wider than the art, so the art's right edge need not be at 1. In a
    // texture 64 wide it would be 40 / 64 = 0.625, and the half bar would end at 0.3125.
    const float artRight = 40.0f / float(art->getTexture()->getWidth());
    EXPECT_FLOAT_EQ(copy->getUMax(), artRight * 0.5f) << "the right edge halfway across the art";
    EXPECT_FLOAT_EQ(art->getUMax(), artRight) << "the shared material stays whole";
    support::SpriteScene scene;
    scene.name = "ui_bars_half";
    scene.expected = {{10, 10, 40, 10, kRed, 0}, {50, 40, 40, 10, kGreen, 0}};
    EXPECT_TRUE(support::sceneMatches(rig.drawFrame(), scene));

    right->setProgress(150);
    left->setProgress(-5);
    EXPECT_FLOAT_EQ(right->getProgress(), 100);
    EXPECT_FLOAT_EQ(left->getProgress(), 0);
    scene.name = "ui_bars_full_and_empty";
    // Both rectangles belong to the full bar, whose two halves now show; the empty one draws
    // nothing.
    scene.expected = {{10, 10, 40, 10, kRed, 0}, {50, 10, 40, 10, kGreen, 0}};
    EXPECT_TRUE(support::sceneMatches(rig.drawFrame(), scene));
}

TEST_F(FramePixelsTest, BarPartsShareTheLengthInOrder) {
    stripes("cap_begin", 16, 6, {kRed});
    stripes("cap_main", 16, 6, {kGreen});
    stripes("cap_end", 16, 6, {kBlue});
    UIElement* elem = child(screen, "bar", {0, 0}, {128, 6});
    UIPBar* bar = elem->getOrAddProp<UIPBar>();
    EXPECT_EQ(bar->getRealSize(), Vec2(0, 0)) << "before set-up";
    bar->setup("cap_main", "cap_begin", "cap_end", UIPBar::dLeftToRight, true, 0.0f);
    struct Case {
        float progress;
        float begin, main, end;
    };
    // Begin 12.5 %, main 75 %, end 12.5 % of the length.
    const Case cases[] = {{100, 16, 96, 16}, {0, 0, 0, 0}, {50, 16, 48, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        bar->setProgress(c.progress);
        EXPECT_FLOAT_EQ(bar->getPartSprite(UIPBar::pBegin)->getWidth(), c.begin);
        EXPECT_FLOAT_EQ(bar->getPartSprite(UIPBar::pMain)->getWidth(), c.main);
        EXPECT_FLOAT_EQ(bar->getPartSprite(UIPBar::pEnd)->getWidth(), c.end);
    }
    bar->setProgress(50.0f);
    bar->setProgress(50.0004f);
    EXPECT_FLOAT_EQ(bar->getProgress(), 50.0f) << "a change below 0.001 is ignored";
    bar->setProgress(100);
    EXPECT_EQ(bar->getRealSize(), Vec2(128, 6));
    EXPECT_FLOAT_EQ(bar->getPartSprite(UIPBar::pEnd)->getX(), 112);
}

TEST_F(FramePixelsTest, ClipRectangleCutsItsLayersAndFollowsTheElement) {
    stripes("clip_red", 4, 4, {kRed});
    stripes("clip_green", 4, 4, {kGreen});
    UIElement* window = child(screen, "window", {20, 20}, {40, 30});
    UIPClipRect* clip = window->getOrAddProp<UIPClipRect>();
    clip->setup(5);
    // Starts at 20 - 10 = 10 and is 100 square, so it overhangs the window on every side, and
    // still does after the window moves to (50, 40). The red seen is thus the shape of the clip
    // rectangle itself.
    UIElement* inside = child(window, "inside", {-10, -10}, {100, 100}, 1);
    inside->getOrAddProp<UIPImage>()->setMaterial("clip_red", false);
    UIElement* above = child(screen, "above", {120, 10}, {40, 40}, 10);  // layer 10 lies beyond the range
    above->getOrAddProp<UIPImage>()->setMaterial("clip_green", false);

    support::SpriteScene scene;
    scene.name = "ui_clip";
    scene.expected = {{20, 20, 40, 30, kRed, 0}, {120, 10, 40, 40, kGreen, 0}};
    EXPECT_TRUE(support::sceneMatches(rig.drawFrame(), scene));

    window->setPosition({50, 40}, false);  // the child keeps its place; the window moves
    scene.name = "ui_clip_moved";
    scene.expected = {{50, 40, 40, 30, kRed, 0}, {120, 10, 40, 40, kGreen, 0}};
    EXPECT_TRUE(support::sceneMatches(rig.drawFrame(), scene));

    const uint32_t clips = render::getRender()->getNumClipRects();
    UIElement::remove(window);
    EXPECT_EQ(render::getRender()->getNumClipRects(), clips - 1) << "the rectangle goes with its element";
}

}  // namespace
}  // namespace ui_test
