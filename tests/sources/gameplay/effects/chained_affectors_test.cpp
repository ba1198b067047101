// Trajectories over moving map objects, stretching, emitters, sequences and loops, clones, and affectors whose
// sprites, objects or templates end while they run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/geometric.hpp>
#include <limits>
#include <string>
#include <vector>

#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"
#include "sources/gameplay/effects/chain_affectors.h"
#include "sources/gameplay/effects/emitter_affectors.h"
#include "sources/gameplay/effects/motion_affectors.h"
#include "sources/gameplay/effects/stretch_affectors.h"
#include "sources/gameplay/effects/trajectory_affectors.h"
#include "sources/gameplay/effects/value_affectors.h"
#include "sources/gameplay/map/map_geometry.h"
#include "tests/sources/gameplay/effects/effect_rig.h"

namespace {

// As an end time this keeps an affector running for good, so when it does end, something else has
// ended it.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Counts the clones made of it; each clone ends at its first update.
class CountedPrototype : public GameSprite::Affector {
public:
    // The counter belongs to the test and is shared by the prototype and its clones, so it has to
    // outlive them all. Each clone call adds one, which lets a test count additions even after the
    // clones themselves have ended.
    explicit CountedPrototype(int* clones) : mClones(clones) {}
    bool update(GameSprite*, float) override { return false; }
    Affector* clone() const override {
        ++*mClones;
        return new CountedPrototype(mClones);
    }

private:
    int* mClones;
};

// The affectors place a sprite by its centre while the sprite reports its corner, so half its size
// is added.
Vec2 centreOf(const Sprite* s) { return Vec2(s->getX() + s->getWidth() / 2, s->getY() + s->getHeight() / 2); }

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2f);
    EXPECT_NEAR(actual.y, expected.y, 1e-2f);
}

class ChainedAffectorTest : public EffectRig {
protected:
    // Its particles go to a queue of their own, which is how particles() finds them without mixing
    // in the emitting sprite.
    GameSpriteTemplate* sparkTemplate() {
        GameSpriteTemplate* t = GameSpriteTemplate::create("spark", 5, gsOwnsSprite, kParticlesQueue);
        t->addMaterial(drawer->material(support::solidTexture(0x00ff00ff)));
        return t;
    }
    // Returns a copy of the queue's present content; it has to be fetched again after an update
    // that emits. The cast relies on that queue holding only GameSprites.
    static std::vector<GameSprite*> particles() {
        int32_t count = 0;
        Vary** objects = vary::getQueueObjects(kParticlesQueue, count);
        std::vector<GameSprite*> out;
        for (int32_t i = 0; i < count; ++i) out.push_back(static_cast<GameSprite*>(objects[i]));
        return out;
    }
};

TEST_F(ChainedAffectorTest, RocketsFollowAMovingTargetWhileTheGrenadeLandsWhereItsTargetWas) {
    GameLuaObject* from = objectAt(Vec2(10, 10));
    GameLuaObject* to = objectAt(Vec2(20, 10));
    ASSERT_TRUE(from && to);
    const Vec2 offset(3, -4);
    Sprite* rocket = nullptr;
    Sprite* multi = nullptr;
    Sprite* grenade = nullptr;
    GameSprite* g1 = spriteAtOrigin(&rocket);
    GameSprite* g2 = spriteAtOrigin(&multi);
    GameSprite* g3 = spriteAtOrigin(&grenade);
    give(g1, affector_buffer::make<AdvancedRocketTrajectoryAffector>(from, Vec2(0), to, offset, 0.0f, 1.0f, 45.0f));
    give(g2, affector_buffer::make<MultiRocketTrajectoryAffector>(from, Vec2(0), to, offset, 0.0f, 1.0f, -60.0f));
    give(g3, affector_buffer::make<GrenadeTrajectoryAffector>(from, Vec2(0), to, offset, 0.0f, 1.0f, -30.0f));
    // Giving an affector applies it at once: the sprites are at the start before any update.
    for (const Sprite* s : {rocket, multi, grenade}) expectNear(centreOf(s), map::cellToPos(Vec2(10, 10)));

    for (GameSprite* g : {g1, g2, g3}) g->update(0.5f);
    const Vec2 a = map::cellToPos(Vec2(10, 10));
    const Vec2 b = map::cellToPos(Vec2(20, 10)) + offset;
    // Halfway along, the multi rocket has three quarters of its height, 45 points up, as a cubic
    // curve with both inner control points raised by 60 would have. The grenade has its full 30.
    expectNear(centreOf(multi), (a + b) * 0.5f + Vec2(0, -60.0f * 0.75f));
    expectNear(centreOf(grenade), (a + b) * 0.5f + Vec2(0, -30.0f));

    // The target moves in mid-flight. `b` was worked out before, so it still names the old place,
    // where the grenade must land while both rockets end at the new one.
    to->setPosFromCenter(Vec2(30, 12));
    for (GameSprite* g : {g1, g2, g3}) g->update(0.5f);
    expectNear(centreOf(rocket), map::cellToPos(Vec2(30, 12)) + offset);
    expectNear(centreOf(multi), map::cellToPos(Vec2(30, 12)) + offset);
    expectNear(centreOf(grenade), b);
    // The second half step reaches the end time of 1, so all three have placed their sprites a
    // last time and gone.
    for (GameSprite* g : {g1, g2, g3}) EXPECT_EQ(g->getNumAffectors(), 0u);
    for (GameSprite* g : {g1, g2, g3}) GameSprite::destroy(g);
}

TEST_F(ChainedAffectorTest, ARocketWhoseWindowPassesInOneStepEndsAtItsStart) {
    GameLuaObject* from = objectAt(Vec2(10, 10));
    GameLuaObject* to = objectAt(Vec2(20, 30));
    Sprite* s = nullptr;
    GameSprite* g = spriteAtOrigin(&s);
    EXPECT_TRUE(give(g, affector_buffer::make<AdvancedRocketTrajectoryAffector>(from, Vec2(1, 2), to, Vec2(0), 0.5f,
                                                                                 1.0f, 0.0f)));
    // One step leads from before the start at 0.5 to beyond the end. The sprite is left at the
    // start point with its offset (1, 2), not at the target.
    g->update(2.0f);
    expectNear(centreOf(s), map::cellToPos(Vec2(10, 10)) + Vec2(1, 2));
    EXPECT_EQ(g->getNumAffectors(), 0u);
    GameSprite::destroy(g);
}

TEST_F(ChainedAffectorTest, MovesAndStretchesSpanTheirPoints) {
    GameLuaObject* a = objectAt(Vec2(10, 10));
    GameLuaObject* b = objectAt(Vec2(14, 10));
    Sprite* moved = nullptr;
    Sprite* between = nullptr;
    Sprite* overlap = nullptr;
    GameSprite* g1 = spriteAtOrigin(&moved);
    GameSprite* g2 = spriteAtOrigin(&between);
    GameSprite* g3 = spriteAtOrigin(&overlap);
    give(g1, affector_buffer::make<MoveFromObjectToObjectAffector>(a->getGamePosition(), Vec2(0), b->getGamePosition(),
                                                                   Vec2(10, 0), 0.0f, 1.0f));
    // Without sprites the offsets are the points.
    give(g2, affector_buffer::make<StretchSpriteBetweenSpritesAffector>(nullptr, Vec2(0, 0), nullptr, Vec2(30, 40),
                                                                        0.0f, 1.0f));
    give(g3, affector_buffer::make<StretchSpriteBetweenPointsWithOverlapAffector>(a, Vec2(0), Vec2(5, 0), b, Vec2(0),
                                                                                  Vec2(5, 0), 0.0f, 1.0f));
    g1->update(0.5f);
    // Halfway between cells 10 and 14 is cell 12, and the end's offset of 10 counts half, which
    // gives the 5.
    expectNear(centreOf(moved), map::cellToPos(Vec2(12, 10)) + Vec2(5, 0));
    // The points are 50 apart (30, 40, 50) and the sprite is 10 wide, hence scale 5. The angle
    // runs from the second point to the first: atan2(-40, -30) is -126.87 degrees.
    EXPECT_NEAR(between->getScaleX(), 5.0f, 1e-5f);
    EXPECT_NEAR(between->getAngle(), -126.8699f, 1e-3f);
    expectNear(centreOf(between), Vec2(15, 20));
    // Each end pushed 5 points outward along the line: the span is the distance + 10.
    const float distance = glm::length(map::cellToPos(Vec2(10, 10)) - map::cellToPos(Vec2(14, 10)));
    EXPECT_NEAR(overlap->getScaleX() * overlap->getWidth(), distance + 10.0f, 1e-2f);
    // Both ends are pushed out by the same 5 points, so the middle stays where it was.
    expectNear(centreOf(overlap), map::cellToPos(Vec2(12, 10)));
    for (GameSprite* g : {g1, g2, g3}) GameSprite::destroy(g);
}

TEST_F(ChainedAffectorTest, AnEmitterGivenSeveralIntervalsInOneStepEmitsEachAndCarriesTheRest) {
    GameSpriteTemplate* spark = sparkTemplate();
    GameSprite* g = spriteAtOrigin();
    EXPECT_TRUE(give(g, affector_buffer::make<EmitterAffector>(spark, int16_t(7), 0.0f, kInf, 0.1f, 0.0f)));
    EXPECT_TRUE(particles().empty());
    // 0.35 s holds three intervals of 0.1 s and leaves 0.05 s. The next 0.06 s brings that to 0.11
    // s, enough for exactly one more particle; dropping the rest would leave the count at 3.
    g->update(0.35f);
    ASSERT_EQ(particles().size(), 3u);
    for (GameSprite* p : particles()) {
        expectNear(centreOf(p->getSprite()), Vec2(5, 5));
        // 5 for the y of the sprite's centre, 1000, and the emitter's offset of 7 make 1012.
        EXPECT_EQ(p->getSprite()->getLayer(), 1012) << "y + 1000 + layer offset";
    }
    g->update(0.06f);
    EXPECT_EQ(particles().size(), 4u) << "0.05 s carried over";
    GameSprite::destroy(g);
}

TEST_F(ChainedAffectorTest, EmittersWithoutAPositiveIntervalEmitOncePerUpdate) {
    GameSpriteTemplate* spark = sparkTemplate();
    GameSprite* g = spriteAtOrigin();
    // Subtracting an interval of 0 or -1 would never use up the elapsed time, so such emitters
    // emit once per update however long the step is.
    give(g, affector_buffer::make<EmitterAffector>(spark, int16_t(0), 0.0f, kInf, 0.0f, 0.0f));
    give(g, affector_buffer::make<RectEmitterAffector>(spark, Vec2(0), Vec2(0), 300, int16_t(0), 0.0f, kInf, -1.0f,
                                                       0.0f, 30.0f, 0.0f));
    ASSERT_EQ(particles().size(), 2u) << "both emit once at their first update";
    g->update(0.35f);
    EXPECT_EQ(particles().size(), 4u);
    g->update(0.35f);
    EXPECT_EQ(particles().size(), 6u);
    int32_t rectLayer = 0;
    // Both emitters fill the same queue, and the layer tells them apart: three of the six
    // particles are the rect emitter's, one from each of its updates.
    for (GameSprite* p : particles()) rectLayer += p->getSprite()->getLayer() == 300 ? 1 : 0;
    EXPECT_EQ(rectLayer, 3) << "a layer range of 0 keeps the given layer";
    GameSprite::destroy(g);
}

TEST_F(ChainedAffectorTest, ALoopAddsItsCloneAtItsFirstTimeAndThenEveryDelay) {
    int clones = 0;
    auto* prototype = new CountedPrototype(&clones);
    GameSprite* g = spriteAtOrigin();
    EXPECT_TRUE(give(g, affector_buffer::make<LoopAnotherAffector>(prototype, 1.0f, 2.0f, 0.0f)));
    // The loop keeps a reference of its own, so the test can let go of the prototype while the
    // loop goes on cloning it.
    prototype->release();
    std::vector<int> counts;
    for (int i = 0; i < 11; ++i) {
        g->update(0.5f);
        counts.push_back(clones);
    }
    // Steps of 0.5 s reach the first time, 1 s, at the second update; every further 2 s are four
    // updates, so clones appear at 1, 3 and 5 s.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));
    GameSprite::destroy(g);
}

TEST_F(ChainedAffectorTest, ALoopWithoutAnyDelayIsReportedAndClonesOnEveryUpdate) {
    int clones = 0;
    auto* prototype = new CountedPrototype(&clones);
    GameSprite* g = spriteAtOrigin();
    give(g, affector_buffer::make<LoopAnotherAffector>(prototype, 0.0f, 0.0f, 0.0f));
    prototype->release();
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"time > 0 || mDellay > 0 || mRandomDellay > 0"}));
    // The first clone was made when the loop was given; the two updates below add one each.
    // Without any delay the loop must still make no more than one per update, or it would never
    // return.
    EXPECT_EQ(clones, 1);
    g->update(0.1f);
    g->update(0.1f);
    EXPECT_EQ(clones, 3);
    GameSprite::destroy(g);
}

TEST_F(ChainedAffectorTest, ASequenceWithoutDelaysAddsItsFirstCloneAtOnceAndItsSecondNext) {
    int firsts = 0;
    int seconds = 0;
    auto* first = new CountedPrototype(&firsts);
    auto* second = new CountedPrototype(&seconds);
    GameSprite* g = spriteAtOrigin();
    EXPECT_TRUE(give(g, affector_buffer::make<SequenceAffector>(first, second, 0.0f, 0.0f)));
    // The first clone is there as soon as the sequence is given, but the second waits for an
    // update even though both delays are 0.
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 0);
    g->update(0.1f);
    EXPECT_EQ(seconds, 1);
    // The clones end at their first update and the sequence ends with its second addition, so
    // nothing remains on the sprite.
    EXPECT_EQ(g->getNumAffectors(), 0u);
    EXPECT_EQ(first->getRefCount(), 1) << "the sequence let go of its prototypes";
    first->release();
    second->release();
    GameSprite::destroy(g);
}

TEST_F(ChainedAffectorTest, ClonesCopyTheStateOrRestartWithTheirOwnDraws) {
    // A copied clone continues where its original stands.
    auto* original = affector_buffer::make<PositionAffector>(Vec2(0, 0), Vec2(100, 0), 0.0f, 1.0f);
    Sprite* s = nullptr;
    GameSprite* g = spriteAtOrigin(&s);
    // Added directly and not through give, because the test needs its own reference for the clone
    // call and releases it afterwards.
    g->addAffector(original);
    g->update(0.5f);
    GameSprite::Affector* copy = original->clone();
    original->release();
    GameSprite::destroy(g);
    g = spriteAtOrigin(&s);
    give(g, copy);
    // The copy took over the half second its original had run, so a fresh sprite is put at the
    // halfway point as soon as the copy is given.
    expectNear(centreOf(s), Vec2(50, 0));
    GameSprite::destroy(g);

    // Random scales draw again for every clone; proportional ones keep the axes alike and end at twice the start.
    std::srand(7);
    // The duration is 0, so the end scale is reached as soon as a clone is given. Proportional
    // scaling uses the x values for both axes: a start drawn from 1 to 3 times 2 ends between 2
    // and 6, and the factor 7 for y has no effect.
    auto* prototype = affector_buffer::make<RandomScaleAffector>(Vec2(1, 1), Vec2(3, 1), Vec2(2, 7), true, 0.0f, 0.0f);
    std::vector<float> ends;
    for (int i = 0; i < 2; ++i) {
        g = spriteAtOrigin(&s);
        give(g, prototype->clone());
        ends.push_back(s->getScaleX());
        EXPECT_FLOAT_EQ(s->getScaleY(), s->getScaleX());
        GameSprite::destroy(g);
    }
    // Two equal ends would mean that the clones copied one draw instead of making their own.
    EXPECT_NE(ends[0], ends[1]);
    for (float end : ends) EXPECT_TRUE(end >= 2.0f && end < 6.0f) << end;
    prototype->release();
}

TEST_F(ChainedAffectorTest, AnAffectorWhoseTargetEndsEndsWithoutReadingIt) {
    GameLuaObject* object = objectAt(Vec2(10, 10));
    GameSpriteTemplate* spark = sparkTemplate();
    Sprite* target = sprite();
    Sprite* s = nullptr;
    GameSprite* g = spriteAtOrigin(&s);
    give(g, affector_buffer::make<FollowSpriteAffector>(target, Vec2(0), 0.0f, kInf));
    give(g, affector_buffer::make<FollowLayerAffector>(target, 1, 0.0f, kInf));
    give(g, affector_buffer::make<FollowPositionAffector>(object, Vec2(0), 0.0f, kInf));
    // The interval of 10 s keeps the emitter from emitting in this short test; only the loss of
    // its template can end it.
    give(g, affector_buffer::make<EmitterAffector>(spark, int16_t(0), 0.0f, kInf, 10.0f, 0.0f));
    give(g, affector_buffer::make<StretchSpriteBetweenSpritesAffector>(target, Vec2(0), nullptr, Vec2(0), 0.0f, kInf));
    EXPECT_EQ(g->getNumAffectors(), 5u);
    // All three things the affectors refer to end between two updates, while the time windows run
    // on without end. The next update must notice each loss and drop all five affectors without
    // touching what is gone.
    target->destroy();
    object->removeSelf();
    GameSpriteTemplate::remove(spark);
    g->update(0.1f);
    EXPECT_EQ(g->getNumAffectors(), 0u);
    GameSprite::destroy(g);
}

TEST_F(ChainedAffectorTest, AffectorsMissingTheirObjectEndAtOnce) {
    GameSprite* g = spriteAtOrigin();
    // Each of these lacks something it cannot work without. The stretch between sprites is not
    // among them: there a null sprite is allowed, and the offset alone is the point.
    const std::vector<GameSprite::Affector*> inert = {
        affector_buffer::make<FollowPositionAffector>(nullptr, Vec2(0), 0.0f, kInf),
        affector_buffer::make<FollowSpriteAffector>(nullptr, Vec2(0), 0.0f, kInf),
        affector_buffer::make<AdvancedRocketTrajectoryAffector>(nullptr, Vec2(0), nullptr, Vec2(0), 0.0f, 1.0f, 0.0f),
        affector_buffer::make<MultiRocketTrajectoryAffector>(nullptr, Vec2(0), nullptr, Vec2(0), 0.0f, 1.0f, 0.0f),
        affector_buffer::make<GrenadeTrajectoryAffector>(nullptr, Vec2(0), nullptr, Vec2(0), 0.0f, 1.0f, 0.0f),
        affector_buffer::make<MoveFromObjectToObjectAffector>(nullptr, Vec2(0), nullptr, Vec2(0), 0.0f, 1.0f),
        affector_buffer::make<EmitterAffector>(nullptr, int16_t(0), 0.0f, kInf, 0.1f, 0.0f),
        affector_buffer::make<LoopAnotherAffector>(nullptr, 1.0f, 1.0f, 0.0f),
    };
    // A false result means that the affector ended while it was being given, so it never waits for
    // a later update.
    for (GameSprite::Affector* affector : inert) EXPECT_FALSE(give(g, affector));
    GameSprite::destroy(g);
}

}  // namespace
