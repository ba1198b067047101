/*
 * Sets up and tears down the storage that the pooled affectors are built in. One table pairs each
 * class with a capacity and two plain function pointers, and both public functions walk it from
 * top to bottom. The pools themselves live in the AffectorPool singletons, which make and release
 * use directly, so a class left out of the table still works but takes its storage from the heap.
 */
#include "sources/gameplay/effects/affector_buffer.h"

#include "sources/gameplay/effects/chain_affectors.h"
#include "sources/gameplay/effects/emitter_affectors.h"
#include "sources/gameplay/effects/motion_affectors.h"
#include "sources/gameplay/effects/setter_affectors.h"
#include "sources/gameplay/effects/stretch_affectors.h"
#include "sources/gameplay/effects/trajectory_affectors.h"
#include "sources/gameplay/effects/value_affectors.h"

namespace {

struct PoolEntry {
    void (*create)(uint32_t capacity);
    void (*destroy)();
    uint32_t capacity;
};

// Captureless lambdas convert to plain function pointers, so pools of different types fit one
// array without a common base class.
template <class T>
constexpr PoolEntry entry(uint32_t capacity) {
    return {[](uint32_t c) { affector_buffer::AffectorPool<T>::get().create(c); },
            [] { affector_buffer::AffectorPool<T>::get().destroy(); }, capacity};
}

// Every pooled class with its capacity, in the order the pools are made and freed.
const PoolEntry kPools[] = {
    entry<PositionAffector>(4096),
    entry<ScaleAffector>(2048),
    entry<ScalePulseAffector>(256),
    entry<AlphaAffector>(6144),
    entry<AlphaAffectorSineStyle>(128),
    entry<BlinkAffector>(128),
    entry<RotateAffector>(64),
    entry<EmitterAffector>(320),
    entry<SetFrameAffector>(1024),
    entry<SetVisibleAffector>(1024),
    entry<UpdateLayerAffector>(1536),
    entry<FollowLayerAffector>(64),
    entry<FollowSpriteAffector>(128),
    entry<AdvancedRocketTrajectoryAffector>(256),
    entry<RotateOnTrajectoryAffector>(1024),
    entry<MultiRocketTrajectoryAffector>(1024),
    entry<RandomPositionOffsetAffector>(32),
    entry<RandomScaleAffector>(1024),
    entry<StretchSpriteBetweenSpritesAffector>(64),
    entry<FollowPositionAffector>(256),
    entry<FloatAffector>(160),
    entry<FloatVecAffector>(32),
    entry<LoopAnotherAffector>(512),
    entry<RandomPositionAffector>(128),
    entry<SequenceAffector>(192),
    entry<RandomRotateAffector>(2048),
    entry<GrenadeTrajectoryAffector>(1024),
    entry<StretchSpriteBetweenPointsWithOverlapAffector>(160),
    entry<RectEmitterAffector>(8),
    entry<VelocityAffector>(1024),
    entry<SetHueAffector>(32),
    entry<MoveFromObjectToObjectAffector>(96),
    entry<SetColorAffector>(192),
};

}  // namespace

namespace affector_buffer {

// A pool still retiring from an earlier destroyAll resumes its old storage here and ignores the
// capacity passed.
void createAll() {
    for (const PoolEntry& pool : kPools) pool.create(pool.capacity);
}

// Each pool is expected to be empty by now; one with affectors still out keeps its storage until
// the last of them is released.
void destroyAll() {
    for (const PoolEntry& pool : kPools) pool.destroy();
}

}  // namespace affector_buffer
