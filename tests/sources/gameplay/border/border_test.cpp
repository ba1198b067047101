// The base border: its mask from the scene's buildings, the fill and outline geometry, the fades on real game
// sprites, and the fill read back from a headless GL frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "sources/gameplay/border/border_mesh.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/map/map_geometry.h"
#include "tests/sources/gameplay/effects/effect_rig.h"
#include "tests/support/gl/image.h"

namespace {

using Cells = std::set<std::pair<int32_t, int32_t>>;

// Collects the mask's blocks as column and row pairs, so a failed comparison shows which blocks
// differ.
Cells setCells(const border_mesh::Mask& mask) {
    Cells cells;
    for (int32_t r = 0; r < border_mesh::kMaskSize; ++r)
        for (int32_t c = 0; c < border_mesh::kMaskSize; ++c)
            if (mask.isSet(c, r)) cells.insert({c, r});
    return cells;
}

// A square of blocks with both ends included: block(4, 6) holds nine.
Cells block(int32_t first, int32_t last) {
    Cells cells;
    for (int32_t r = first; r <= last; ++r)
        for (int32_t c = first; c <= last; ++c) cells.insert({c, r});
    return cells;
}

// The length of each outline strip between its two shifted ends, sorted.
std::vector<float> stripLengths(const std::vector<border_mesh::Vertex>& v) {
    // Takes six vertices per strip. Vertices 0 and 1 span its start and 2 and 5 its end, and the
    // midpoints of these pairs give the length along the centre line. Sorting makes the result
    // independent of the order in which strips are emitted.
    std::vector<float> lengths;
    for (size_t i = 0; i + 6 <= v.size(); i += 6) {
        const Vec2 s = (Vec2(v[i].x, v[i].y) + Vec2(v[i + 1].x, v[i + 1].y)) / 2.0f;
        const Vec2 e = (Vec2(v[i + 2].x, v[i + 2].y) + Vec2(v[i + 5].x, v[i + 5].y)) / 2.0f;
        lengths.push_back(glm::length(e - s));
    }
    std::sort(lengths.begin(), lengths.end());
    return lengths;
}

class BorderTest : public EffectRig {
protected:
    void SetUp() override {
        EffectRig::SetUp();
        // Wraps the rig's object factory so that the kind decides the answers: 'unit' is no
        // building, 'hidden' is a building out of sight, and any other kind is a visible building.
        // It must run before the first place().
        ASSERT_TRUE(run(R"(
            local make = LuaCreateGameObject
            function LuaCreateGameObject(kind, object)
              local t = make(kind, object)
              function t:isBuilding() return self.kind ~= 'unit' end
              function t:isHidden() return self.kind == 'hidden' end
              return t
            end
        )"));
        starbase_border::init();
    }
    void TearDown() override {
        // The flag belongs to the border module and not to the fixture, so a test that turned it
        // on would otherwise affect the next one.
        starbase_border::setAlwaysVisible(false);
        starbase_border::shutdown();
        EffectRig::TearDown();
    }
    // Places an object by its low corner: size 3 at 10,10 takes cells 10 to 12. The border does
    // not follow until recreate() is called.
    static void place(const char* kind, const Vec2& corner, int32_t size) {
        GameLuaObject* object = map::createGameObject(kind);
        ASSERT_NE(object, nullptr);
        object->setSize(size);
        object->setPosition(corner);
    }
};

TEST_F(BorderTest, BuildingsSetTheirBlocksWithAMarginOnTheLowSides) {
    struct Row {
        Vec2 corner;
        int32_t size;
        Cells expected;
    };
    // A block covers 2 x 2 cells. Size 3 at 10 must mark blocks 4 to 6, which are cells 8 to 13.
    // At 0 there is no block below to mark, and at 80 the marks end with block 41.
    for (const Row& row : {Row{{10, 10}, 3, block(4, 6)}, Row{{0, 0}, 2, block(0, 1)}, Row{{80, 80}, 4, block(39, 41)}}) {
        border_mesh::Mask mask;
        mask.addBuilding(int32_t(row.corner.x), int32_t(row.corner.y), row.size);
        EXPECT_EQ(setCells(mask), row.expected) << row.corner.x;
    }
    // Through the scene: hidden buildings and units leave no mark.
    place("hq", Vec2(10, 10), 3);
    place("hidden", Vec2(30, 30), 2);
    place("unit", Vec2(50, 50), 1);
    starbase_border::recreate();
    struct Probe {
        Vec2 cell;
        bool inside;
    };
    // Blocks 4 to 6 reach from cell 8 up to, but not including, 14, so 13.9 is inside while 14 and
    // 7.9 are not.
    for (const Probe& p : {Probe{{8, 8}, true}, Probe{{13.9f, 13.9f}, true}, Probe{{14, 14}, false},
                           Probe{{30, 30}, false}, Probe{{50, 50}, false}, Probe{{7.9f, 8}, false}}) {
        EXPECT_EQ(starbase_border::isInsideBorder(p.cell), p.inside) << p.cell.x << "," << p.cell.y;
    }
}

TEST_F(BorderTest, CellMinusOneSharesBlockZeroAndBelowItNothingIsInside) {
    place("corner", Vec2(0, 0), 2);
    starbase_border::recreate();
    struct Probe {
        Vec2 cell;
        bool inside;
    };
    // The expected values agree with halving the cell and dropping the fraction: -1.5 gives -0.75
    // and so block 0, while -2 gives -1, outside the mask. At the other end blocks 0 and 1 stop
    // before cell 4.
    for (const Probe& p : {Probe{{-1, -1}, true}, Probe{{-1.5f, 0}, true}, Probe{{-2, 0}, false}, Probe{{0, -2}, false},
                           Probe{{3, 3}, true}, Probe{{4, 0}, false}}) {
        EXPECT_EQ(starbase_border::isInsideBorder(p.cell), p.inside) << p.cell.x << "," << p.cell.y;
    }
}

TEST_F(BorderTest, TheFillHasSixVerticesPerBlockAndTheOutlineRunsOnlyOnOpenSides) {
    // The side of a block's diamond, from half its width and half its height: about 81.94.
    const float side = glm::length(Vec2(70.9434f, 41.00629f));
    struct Row {
        const char* name;
        Cells cells;
        std::vector<float> extra;  // each strip's length beyond the side's own, sorted
    };
    // An outer corner adds 8 to each strip meeting there, an inner corner takes 8 away, and a
    // straight joint changes nothing. A lone block's strips have two outer corners, hence 16; in
    // the L, the two strips at the inner corner have an outer one at their other end, hence 0.
    const std::vector<Row> rows = {
        {"alone", {{5, 5}}, {16, 16, 16, 16}},
        {"side by side: no strip on the shared side, straight through the joint", {{5, 5}, {6, 5}},
         {8, 8, 8, 8, 16, 16}},
        {"an L: shortened at the inner corner, lengthened at the outer ones", {{5, 5}, {6, 5}, {5, 6}},
         {0, 0, 8, 8, 8, 8, 16, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        border_mesh::Mask mask;
        for (const auto& [c, r] : row.cells) mask.set(c, r, true);
        std::vector<border_mesh::Vertex> fill;
        EXPECT_TRUE(border_mesh::appendFill(mask, fill));
        EXPECT_EQ(fill.size(), 6 * row.cells.size());
        std::vector<border_mesh::Vertex> outline;
        EXPECT_TRUE(border_mesh::appendOutline(mask, outline));
        const std::vector<float> lengths = stripLengths(outline);
        // Must stop the test on a mismatch, because the loop below indexes both lists together.
        ASSERT_EQ(lengths.size(), row.extra.size());
        for (size_t i = 0; i < lengths.size(); ++i) EXPECT_NEAR(lengths[i], side + row.extra[i], 1e-2f) << i;
    }
    // The fill's diamond sits over its 2 x 2 map cells.
    border_mesh::Mask one;
    one.set(5, 5, true);
    std::vector<border_mesh::Vertex> fill;
    border_mesh::appendFill(one, fill);
    // Block 5 starts at cell 10. Its centre lies half a cell's width, 35.4717, to the right of
    // that cell's position, and the corners checked below lie half a diagonal away from it.
    const Vec2 centre = map::cellToPos(Vec2(10, 10)) + Vec2(35.4717f, 0);
    EXPECT_NEAR(fill[0].x, centre.x - 70.9434f, 1e-3f);
    EXPECT_NEAR(fill[5].x, centre.x + 70.9434f, 1e-3f);
    EXPECT_NEAR(fill[1].y, centre.y - 41.00629f, 1e-3f);
}

TEST_F(BorderTest, ShowingFadesInHoldsAndFadesOutInThreeSteps) {
    place("hq", Vec2(10, 10), 3);
    starbase_border::recreate();
    // The first value is how long the border holds at full strength, and the colours are ARGB for
    // fill and outline.
    starbase_border::setup(1.0f, 0xff20c040u, 0xffffffffu);
    starbase_border::show();
    ASSERT_EQ(queued(kEffectsQueue), 2);
    int32_t count = 0;
    Vary** animators = vary::getQueueObjects(kEffectsQueue, count);
    // Relies on the fill's animator being queued before the outline's. The sprite outlives its
    // animator and is still read after the queue has emptied.
    Sprite* fill = static_cast<GameSprite*>(animators[0])->getSprite();
    EXPECT_TRUE(fill->isVisible());
    // The alpha byte is masked out because the fade drives it.
    EXPECT_EQ(fill->getColorARGB() & 0x00ffffffu, 0x20c040u);
    struct Row {
        float time, alpha;
    };
    float now = 0.0f;
    // Fading in takes 0.25 s up to 0.15, the hold lasts 1 s until 1.25, and fading out takes
    // another 0.25 s. Halfway through either fade the alpha is 0.075.
    for (const Row& row : {Row{0.125f, 0.075f}, Row{0.25f, 0.15f}, Row{1.0f, 0.15f}, Row{1.25f, 0.15f},
                           Row{1.375f, 0.075f}}) {
        // The small margin keeps rounding from adding an extra frame.
        while (now < row.time - 1e-4f) {
            vary::update(0.125f);
            now += 0.125f;
        }
        EXPECT_NEAR(fill->getAlpha(), row.alpha, 1e-4f) << row.time;
    }
    // Reaches 1.5 s, the end of the fade-out.
    vary::update(0.125f);
    EXPECT_FALSE(fill->isVisible()) << "hidden at the end";
    EXPECT_EQ(queued(kEffectsQueue), 0);
    // Shown again and hidden at once.
    starbase_border::show();
    EXPECT_EQ(queued(kEffectsQueue), 2);
    // Hiding does not fade: the animators leave the queue and the sprite disappears without
    // another frame.
    starbase_border::hide();
    EXPECT_EQ(queued(kEffectsQueue), 0);
    EXPECT_FALSE(fill->isVisible());
}

TEST_F(BorderTest, RebuildingWhileShownEndsTheFadesFirst) {
    place("hq", Vec2(10, 10), 3);
    starbase_border::recreate();
    starbase_border::show();
    // Replaces the sprites while the two animators still point at the old ones, so those must end
    // first.
    starbase_border::recreate();
    EXPECT_EQ(queued(kEffectsQueue), 0);
    vary::update(0.125f);  // nothing runs on the destroyed sprites
    starbase_border::show();
    EXPECT_EQ(queued(kEffectsQueue), 2);
}

TEST_F(BorderTest, ShuttingDownEndsTheFadesWhateverTheVisibility) {
    place("hq", Vec2(10, 10), 3);
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always);
        starbase_border::recreate();
        starbase_border::show();
        EXPECT_GT(queued(kEffectsQueue), 0);
        // The border becomes always visible while its fades run.
        starbase_border::setAlwaysVisible(always);
        starbase_border::shutdown();
        EXPECT_EQ(queued(kEffectsQueue), 0) << "no fade runs on over the destroyed sprites";
        vary::update(0.125f);
        starbase_border::setAlwaysVisible(false);
        // The next round and TearDown both expect an initialised border.
        starbase_border::init();
    }
}

// The fades freed by their queue without a word (a scene's teardown clears it), and a game sprite made in a freed
// slot: hiding the border ends nothing of the new one.
TEST_F(BorderTest, FadesFreedByTheirQueueLeaveTheNextGameSpriteInTheirSlotAlone) {
    place("hq", Vec2(10, 10), 3);
    starbase_border::recreate();
    starbase_border::show();
    ASSERT_EQ(queued(kEffectsQueue), 2);
    // The border is not told, so it still holds pointers to the two freed animators.
    vary::clearQueue(kEffectsQueue);
    std::vector<GameSprite*> made;
    // Using up the whole pool guarantees that the fades' old slots are among those handed out,
    // whichever order the pool uses.
    for (uint32_t i = 0; i < GameSprite::kPoolSize && GameSprite::pool().canObtain(); ++i)
        made.push_back(GameSprite::create(sprite(), gsOwnsSprite | gsPaused, nullptr, -1));
    ASSERT_FALSE(GameSprite::pool().canObtain()) << "the fades' slots were taken again";
    const int32_t before = queued(kEffectsQueue);
    starbase_border::hide();
    EXPECT_EQ(queued(kEffectsQueue), before) << "the game sprites in the fades' slots run on";
    // The pool is shared, so its slots have to be given back for later tests.
    for (GameSprite*& gameSprite : made) GameSprite::destroy(gameSprite);
}

// A script ends a sprite of the border through the registry of live objects: showing it then does nothing until
// it is made again, with no assertion.
TEST_F(BorderTest, ABorderSpriteEndedByAScriptLeavesTheBorderUnshownUntilItIsMadeAgain) {
    place("hq", Vec2(10, 10), 3);
    starbase_border::recreate();
    // The last live object is the sprite recreate() made last, which is why nothing else may be
    // created in between.
    ASSERT_STREQ(lifetime::liveKindAt(lifetime::liveCount() - 1), "sprite");
    ASSERT_TRUE(lifetime::endLiveAt(lifetime::liveCount() - 1));
    starbase_border::show();
    // Neither fade starts, although only one of the border's sprites was ended.
    EXPECT_EQ(queued(kEffectsQueue), 0);
    starbase_border::hide();
    EXPECT_TRUE(asserts.take().empty());
    starbase_border::recreate();
    starbase_border::show();
    EXPECT_EQ(queued(kEffectsQueue), 2);
}

TEST_F(BorderTest, TheFillIsDrawnAdditivelyAtFifteenPercent) {
    place("hq", Vec2(10, 10), 3);
    starbase_border::setup(1.0f, 0xff40c0ffu, 0xffffffffu);
    // Set before recreate(), so the new fill stands at its full 0.15 without any fade and a single
    // frame is enough.
    starbase_border::setAlwaysVisible(true);
    starbase_border::recreate();
    // The view's centre on the middle block: the whole frame lies inside the fill.
    const Vec2 centre = map::cellToPos(Vec2(10, 10)) + Vec2(35.4717f, 0);
    // The building marks blocks 4 to 6, and block 5 is the middle one.
    render::getRender()->getCamera2D()->setPosition(centre.x, centre.y);
    const support::Image frame = rig.drawFrame();
    const auto channel = [](int value) { return uint32_t(std::lround(value * 0.15f)); };
    // The colour was given as ARGB, but the image packs red highest and alpha lowest. At 15
    // percent 0x40, 0xc0 and 0xff become 10, 29 and 38.
    const uint32_t expectedPixel = (channel(0x40) << 24) | (channel(0xc0) << 16) | (channel(0xff) << 8) | 0xffu;
    const support::Image expected(frame.width, frame.height, expectedPixel);
    EXPECT_TRUE(support::imagesMatch(frame, expected, 2, "border_fill"));
}

}  // namespace
