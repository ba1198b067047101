// Affector storage: pool elements while a pool can serve, the heap otherwise, each returned where its address
// says; pools freed with elements still out keep their storage until the last one returns.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "sources/gameplay/effects/emitter_affectors.h"
#include "sources/gameplay/effects/setter_affectors.h"
#include "sources/gameplay/effects/value_affectors.h"
#include "tests/sources/gameplay/effects/effect_rig.h"

namespace {

template <class T>
const MemoryPool<T>& poolOf() {
    // There is one pool for each affector type, shared by all tests; the constant reference lets
    // them inspect it and no more.
    return affector_buffer::AffectorPool<T>::get().pool();
}

// Only the storage matters here, so the emitter has no template and is never given to a sprite.
RectEmitterAffector* rectEmitter() {
    return affector_buffer::make<RectEmitterAffector>(nullptr, Vec2(0), Vec2(0), 0, int16_t(0), 0.0f, 1.0f, 1.0f,
                                                      0.0f, 0.0f, 0.0f);
}

class AffectorPoolTest : public EffectRig {};

TEST_F(AffectorPoolTest, PoolsHaveTheirCapacitiesAndANinthRectEmitterLivesOnTheHeap) {
    EXPECT_EQ(poolOf<AlphaAffector>().capacity(), 6144u);
    EXPECT_EQ(poolOf<PositionAffector>().capacity(), 4096u);
    EXPECT_EQ(poolOf<SetColorAffector>().capacity(), 192u);
    // A hard assertion, because the loop below fills the pool by counting to this capacity.
    ASSERT_EQ(poolOf<RectEmitterAffector>().capacity(), 8u);
    std::vector<RectEmitterAffector*> pooled;
    for (int i = 0; i < 8; ++i) pooled.push_back(rectEmitter());
    for (RectEmitterAffector* a : pooled) EXPECT_TRUE(poolOf<RectEmitterAffector>().own(a));
    RectEmitterAffector* ninth = rectEmitter();
    ASSERT_NE(ninth, nullptr);
    EXPECT_FALSE(poolOf<RectEmitterAffector>().own(ninth));
    ninth->release();
    // Had the heap address been pushed onto the pool's free stack, the count would have dropped to
    // 7 and a later request would have been served foreign memory.
    EXPECT_EQ(poolOf<RectEmitterAffector>().numUsed(), 8u) << "the heap one left the free stack alone";
    for (RectEmitterAffector* a : pooled) a->release();
    EXPECT_EQ(poolOf<RectEmitterAffector>().numUsed(), 0u);
}

TEST_F(AffectorPoolTest, ReleasedStorageIsHandedOutAgainAndClonesComeFromThePool) {
    auto* first = affector_buffer::make<AlphaAffector>(0.0f, 1.0f, 0.0f, 1.0f);
    first->release();
    EXPECT_EQ(poolOf<AlphaAffector>().numUsed(), 0u) << "the storage went back to its pool";
    auto* second = affector_buffer::make<AlphaAffector>(0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(poolOf<AlphaAffector>().own(second));
    // The clone takes an element of its own, so two are in use and either can be released before
    // the other.
    GameSprite::Affector* clone = second->clone();
    EXPECT_TRUE(poolOf<AlphaAffector>().own(clone));
    EXPECT_EQ(poolOf<AlphaAffector>().numUsed(), 2u);
    clone->release();
    second->release();
    EXPECT_EQ(poolOf<AlphaAffector>().numUsed(), 0u);
}

TEST_F(AffectorPoolTest, WithoutPoolsAffectorsComeFromAndReturnToTheHeap) {
    affector_buffer::destroyAll();
    EXPECT_TRUE(asserts.take().empty()) << "nothing was out";
    // With capacity 0 the pool cannot serve, and the affector comes from the heap.
    auto* early = affector_buffer::make<ScaleAffector>(Vec2(1), Vec2(2), 0.0f, 1.0f);
    EXPECT_EQ(poolOf<ScaleAffector>().capacity(), 0u);
    affector_buffer::createAll();
    EXPECT_FALSE(poolOf<ScaleAffector>().own(early));
    // The pools exist again by now, but the address is not in them, so the release must go by the
    // address and not by whether a pool is there.
    early->release();
    EXPECT_EQ(poolOf<ScaleAffector>().numUsed(), 0u);
}

TEST_F(AffectorPoolTest, AnAffectorOutlivingItsPoolIsReleasedIntoStorageThatStillExists) {
    auto* late = affector_buffer::make<PositionAffector>(Vec2(0), Vec2(1), 0.0f, 1.0f);
    ASSERT_TRUE(poolOf<PositionAffector>().own(late));
    // One element is still out: the pool reports that it is not empty and goes into retirement
    // instead of freeing its storage.
    affector_buffer::destroyAll();
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"mPool.empty()"}));
    EXPECT_TRUE(affector_buffer::AffectorPool<PositionAffector>::get().isRetiring());
    auto* meanwhile = affector_buffer::make<PositionAffector>(Vec2(0), Vec2(1), 0.0f, 1.0f);
    EXPECT_FALSE(poolOf<PositionAffector>().own(meanwhile)) << "a retiring pool serves no one";
    meanwhile->release();
    late->release();  // under the address sanitizer a write into freed storage would stop here
    EXPECT_FALSE(affector_buffer::AffectorPool<PositionAffector>::get().isRetiring());
    EXPECT_EQ(poolOf<PositionAffector>().capacity(), 0u) << "the last return freed the storage";
    // destroyAll took down the pools of every type, so they are built again and the test ends with
    // pools as it began.
    affector_buffer::createAll();
}

}  // namespace
