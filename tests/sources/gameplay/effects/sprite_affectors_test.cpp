// Sprite affectors on real game sprites: their windows, shapes and rules step by step, the guarded periods, clones
// and the followers whose targets end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sources/gameplay/effects/chain_affectors.h"
#include "sources/gameplay/effects/motion_affectors.h"
#include "sources/gameplay/effects/setter_affectors.h"
#include "sources/gameplay/effects/value_affectors.h"
#include "tests/sources/gameplay/effects/effect_rig.h"

namespace {

// Checks sprite affectors by running each on a sprite and comparing the sprite's state after every
// update. One test exercises the time window alone; the other walks a table in which a case holds
// a factory, the state expected when the affector is added, and a list of timed steps. For each
// case a new sprite receives the affector, is updated by each step's time in turn, and goes
// through one shared comparison. The steps build on each other, because sprite and affector keep
// their state between them, so their order matters.
constexpr float kInf = std::numeric_limits<float>::infinity();

// An empty field means the property is not compared, so a case names only what its affector should
// change or leave alone.
struct Expect {
    std::optional<Vec2> centre;
    std::optional<Vec2> scale;
    std::optional<float> alpha;
    std::optional<float> angle;
    std::optional<int32_t> layer;
    std::optional<bool> visible;
    std::optional<uint32_t> argb;
};

struct Step {
    // Time added by this step, not time since the start: in the later-begin case, 0.5, 1.5 and 1.0
    // put the affector at 0.5, 2.0 and 3.0.
    float dt;
    // Whether the affector is still on the sprite after the update. A finishing step has false
    // here and still states the end value it must leave behind.
    bool kept;
    Expect expect;
};

struct AffectorCase {
    std::string name;
    // A factory rather than a ready object, so the affector is created only when its case runs,
    // after its sprite exists.
    std::function<GameSprite::Affector*()> make;
    Step atAdd;  // dt unused: the first update at adding
    std::vector<Step> steps;
};

// Compares the filled fields within small tolerances, while layer, visibility and colour must
// match exactly.
void check(const Sprite* s, const Expect& e) {
    if (e.centre) {
        // The sprite reports its corner, so half the size is added to get the centre that the
        // table is written in.
        EXPECT_NEAR(s->getX() + s->getWidth() / 2, e.centre->x, 1e-3f);
        EXPECT_NEAR(s->getY() + s->getHeight() / 2, e.centre->y, 1e-3f);
    }
    if (e.scale) {
        EXPECT_NEAR(s->getScaleX(), e.scale->x, 1e-5f);
        EXPECT_NEAR(s->getScaleY(), e.scale->y, 1e-5f);
    }
    if (e.alpha) EXPECT_NEAR(s->getAlpha(), *e.alpha, 1e-5f);
    if (e.angle) EXPECT_NEAR(s->getAngle(), *e.angle, 1e-3f);
    if (e.layer) EXPECT_EQ(s->getLayer(), *e.layer);
    // The condition asks whether a value was given, not whether it is true, so an expected false
    // is compared too. The flag means hidden, hence the negation.
    if (e.visible) EXPECT_EQ(!s->hasFlag(sfHidden), *e.visible);
    if (e.argb) EXPECT_EQ(s->getColorARGB(), *e.argb);
    // Runs for every step whatever the case expects, so a NaN or infinity from a zero period or an
    // endless window is caught even in a property the case does not name.
    for (float v : {s->getX(), s->getY(), s->getScaleX(), s->getScaleY(), s->getAlpha(), s->getAngle()})
        EXPECT_TRUE(std::isfinite(v)) << "no invalid number reaches the sprite";
}

class SpriteAffectorTest : public EffectRig {};

TEST_F(SpriteAffectorTest, TheWindowIsInactiveBeforeBeginActiveInsideAndFinishedFromEndOn) {
    struct Row {
        float time;
        bool active, finished;
        float progress;
    };
    for (const Row& row : {Row{0.5f, false, false, 0.0f}, Row{2.0f, true, false, 0.5f}, Row{3.0f, false, true, 1.0f},
                           Row{7.0f, false, true, 1.0f}}) {
        // A new interval for each row, so the row's time is the whole time elapsed. At 2.0 in the
        // window from 1 to 3 the progress is (2 - 1) / (3 - 1) = 0.5.
        AffectorInterval interval(1.0f, 3.0f);
        interval.advance(row.time);
        EXPECT_EQ(interval.isActive(), row.active) << row.time;
        EXPECT_EQ(interval.isFinished(), row.finished) << row.time;
        EXPECT_FLOAT_EQ(interval.getProgress(), row.progress) << row.time;
    }
    // Never advanced: a window of no length is finished from the outset, and its progress must be
    // 1 where a plain division would give 0 / 0.
    const AffectorInterval empty(0.0f, 0.0f);
    EXPECT_TRUE(empty.isFinished());
    EXPECT_FLOAT_EQ(empty.getProgress(), 1.0f) << "no division by a zero-length window";
}

// Some expected numbers are worked out from the rule. Velocity 10 with acceleration 10 becomes 20
// before the first one-second move, so x goes from 5 to 25, then to 55 at speed 30. The pulse from
// 1 to 2 with period 1 follows 1 + cos(2πt), giving 2 at 0, 0 at 0.5 and 1 at 0.75. The random
// rotation's base of 1 is in radians, so half-way it reads 28.65 degrees. The sine-style alpha
// equals 0.5 + 0.5 sin(2t), which is 0.7397 at 0.25.
TEST_F(SpriteAffectorTest, EachClassAppliesItsRuleStepByStep) {
    // Centre of the untouched sprite, expected wherever an affector has not begun or ends without
    // moving it.
    const Vec2 start(5.0f, 5.0f);
    const std::vector<AffectorCase> cases = {
        {"an empty window applies the end position and is not kept",
         [] { return affector_buffer::make<PositionAffector>(Vec2(0, 0), Vec2(100, 50), 0.0f, 0.0f); },
         {0, false, {.centre = Vec2(100, 50)}}, {}},
        {"an empty window applies the end alpha",
         [] { return affector_buffer::make<AlphaAffector>(0.0f, 0.0f, 1.0f, 0.25f); }, {0, false, {.alpha = 0.25f}}, {}},
        {"a setter with delay 0 acts at once",
         [] { return affector_buffer::make<SetVisibleAffector>(0.0f, false); }, {0, false, {.visible = false}}, {}},
        {"an endless window holds the from value",
         [] { return affector_buffer::make<ScaleAffector>(Vec2(2, 2), Vec2(4, 4), 0.0f, kInf); },
         {0, true, {.scale = Vec2(2, 2)}},
         {{1.0f, true, {.scale = Vec2(2, 2)}}, {1000.0f, true, {.scale = Vec2(2, 2)}}}},
        {"a window passed in one step applies the end once",
         [] { return affector_buffer::make<PositionAffector>(Vec2(0, 0), Vec2(100, 0), 0.5f, 1.0f); },
         {0, true, {.centre = start}}, {{2.0f, false, {.centre = Vec2(100, 0)}}}},
        {"a later begin changes nothing before it, then starts at its progress",
         [] { return affector_buffer::make<AlphaAffector>(1.0f, 3.0f, 0.0f, 1.0f); }, {0, true, {.alpha = 1.0f}},
         {{0.5f, true, {.alpha = 1.0f}}, {1.5f, true, {.alpha = 0.5f}}, {1.0f, false, {.alpha = 1.0f}}}},
        {"blink switches to A, then B, each period, and ends on B",
         [] { return affector_buffer::make<BlinkAffector>(0.0f, 2.0f, 0.2f, 0.8f, 0.5f); }, {0, true, {.alpha = 1.0f}},
         {{0.5f, true, {.alpha = 0.2f}},
          {0.5f, true, {.alpha = 0.8f}},
          {0.5f, true, {.alpha = 0.2f}},
          {0.5f, false, {.alpha = 0.8f}}}},
        {"velocity keeps accelerating after its acceleration window",
         [] { return affector_buffer::make<VelocityAffector>(Vec2(10, 0), Vec2(10, 0), 0.0f, 10.0f, 0.0f, 0.5f); },
         {0, true, {.centre = start}},
         {{1.0f, true, {.centre = Vec2(25, 5)}}, {1.0f, true, {.centre = Vec2(55, 5)}}}},
        {"a pulse with period 0 ends without touching the scale",
         [] { return affector_buffer::make<ScalePulseAffector>(Vec2(1, 1), Vec2(2, 2), 0.0f, 1.0f, 0.0f); },
         {0, false, {.scale = Vec2(1, 1)}}, {}},
        {"a float with a negative period ends where it is",
         [] { return affector_buffer::make<FloatAffector>(0.0f, 1.0f, -1.0f, 2.0f, 4.0f); },
         {0, false, {.centre = start}}, {}},
        {"a float's drift accumulates and does not scale with dt",
         [] { return affector_buffer::make<FloatAffector>(0.0f, kInf, 1.0f, 2.0f, 4.0f); },
         {0, true, {.centre = Vec2(5, 9)}}, {{1.0f, true, {.centre = Vec2(5, 13)}}}},
        {"a vector float follows the cosine",
         [] { return affector_buffer::make<FloatVecAffector>(0.0f, kInf, 2.0f, 1.0f, 2.0f, 0.0f, 0.0f); },
         {0, true, {.centre = Vec2(7, 5)}}, {{1.0f, true, {.centre = Vec2(7, 5)}}}},
        {"a pulse swings between to and 2 from - to",
         [] { return affector_buffer::make<ScalePulseAffector>(Vec2(1, 1), Vec2(2, 2), 0.0f, 10.0f, 1.0f); },
         {0, true, {.scale = Vec2(2, 2)}}, {{0.5f, true, {.scale = Vec2(0, 0)}}, {0.25f, true, {.scale = Vec2(1, 1)}}}},
        {"a random rotation with no range turns by p times its base, from angle 0 before begin",
         [] { return affector_buffer::make<RandomRotateAffector>(1.0f, 2.0f, 1.0f, 0.0f); }, {0, true, {.angle = 0.0f}},
         {{1.5f, true, {.angle = 28.647890f}}, {1.0f, false, {.angle = 57.295780f}}}},
        {"rotate ends on its to value",
         [] { return affector_buffer::make<RotateAffector>(0.0f, 1.0f, 0.0f, 90.0f); }, {0, true, {.angle = 0.0f}},
         {{0.5f, true, {.angle = 45.0f}}, {0.5f, false, {.angle = 90.0f}}}},
        {"the sine-style alpha ends with the formula at the window's length",
         [] { return affector_buffer::make<AlphaAffectorSineStyle>(0.0f, 1.0f, 0.75f, 0.25f, 2.0f); },
         {0, true, {.alpha = 0.5f}},
         {{0.25f, true, {.alpha = 0.7397128f}}, {0.75f, false, {.alpha = 0.9546487f}}}},
        {"update layer first applied past half-way sets the layer once",
         [] { return affector_buffer::make<UpdateLayerAffector>(5, 1.0f, 2.0f); }, {0, true, {.layer = 0}},
         {{1.6f, true, {.layer = 1010}}, {0.5f, false, {.layer = 1010}}}},
        {"rotate on trajectory turns along the move from its start point",
         [] { return affector_buffer::make<RotateOnTrajectoryAffector>(0.0f, 1.0f, 90.0f, Vec2(5, 0)); },
         {0, true, {.angle = 180.0f}}, {{0.25f, true, {.angle = 90.0f}}}},
        {"a colour setter waits its delay",
         [] { return affector_buffer::make<SetColorAffector>(0.5f, 0xff00ff00u); }, {0, true, {.argb = 0xffffffffu}},
         {{0.3f, true, {.argb = 0xffffffffu}}, {0.3f, false, {.argb = 0xff00ff00u}}}},
    };
    for (const AffectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = nullptr;
        GameSprite* g = spriteAtOrigin(&s);
        ASSERT_NE(g, nullptr);
        // Adding already performs a first update, so an affector with an empty window or a refused
        // period is gone at this point, and the state below is what that update left.
        EXPECT_EQ(give(g, c.make()), c.atAdd.kept);
        check(s, c.atAdd.expect);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            // Stepped directly: the queue would cut steps above its largest.
            g->update(c.steps[i].dt);
            // The sprite carries at most this one affector, so the count is 1 while it is kept and
            // 0 once it has finished.
            EXPECT_EQ(g->getNumAffectors(), c.steps[i].kept ? 1u : 0u);
            // Stops when the affector is gone with steps still to come, since nothing would drive
            // them. On the last step the loop goes on to the comparison: blink is removed at its
            // fourth step, and its alpha of 0.8 is still checked.
            if (g->getNumAffectors() == 0 && i + 1 < c.steps.size()) break;
            check(s, c.steps[i].expect);
        }
        // Each case ends with its own sprite destroyed, so no position, alpha or layer carries
        // over into the next.
        GameSprite::destroy(g);
    }
}

}  // namespace
