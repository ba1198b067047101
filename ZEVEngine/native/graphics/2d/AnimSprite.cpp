/*
 * Plays material lists on pooled sprites. Storages live in a fixed table where an empty list marks
 * a free index, and each sprite remembers its index together with the generation that index had
 * when it took it. Every frame lookup of a sprite compares the two generations, so removing a
 * storage cuts off its sprites without having to find them. One lock guards creating and removing
 * sprites as well as changes to the table; init must make it before either is used.
 */
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"

#include <cmath>
#include <new>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/tools/profiler.h"

namespace {

MemoryPool<AnimSprite> gPool("anim_sprite");
CriticalSection* gLock = nullptr;
// Changed in the constructor and destructor, which create and remove run while holding gLock.
int32_t gNumLive = 0;
std::vector<Material*> gStorages[AnimSprite::kMaxFrameStorages];
// Counts each storage's removals: a sprite of a removed storage does not take the one made next at its index for
// its own.
uint32_t gGenerations[AnimSprite::kMaxFrameStorages];

bool isStorageIndex(int32_t index) { return index >= 0 && index < AnimSprite::kMaxFrameStorages; }

// The frames of a storage; null for an index outside the table.
const std::vector<Material*>* framesOf(int32_t index) { return isStorageIndex(index) ? &gStorages[index] : nullptr; }

// The frames of the storage a sprite took at that generation; null once it was removed.
const std::vector<Material*>* framesOf(int32_t index, uint32_t generation) {
    return isStorageIndex(index) && gGenerations[index] == generation ? &gStorages[index] : nullptr;
}

uint32_t generationOf(int32_t index) { return isStorageIndex(index) ? gGenerations[index] : 0; }

}  // namespace

void AnimSprite::init() {
    if (!gLock) gLock = createCriticalSection();
    gPool.create(kPoolSize);
}

void AnimSprite::shutdown() {
    gPool.destroy();
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

MemoryPool<AnimSprite>& AnimSprite::pool() { return gPool; }

luaScriptMemory::PoolShare& AnimSprite::scriptShare() {
    // Three quarters of the pool: 8192 / 4 * 3 = 6144 sprites.
    static luaScriptMemory::PoolShare share("animated sprites", kPoolSize / 4 * 3);
    return share;
}

int32_t AnimSprite::getNumLive() { return gNumLive; }

AnimSprite* AnimSprite::create(int32_t frameStorage, int32_t layer) {
    CriticalSectionLock lock(gLock);
    const std::vector<Material*>* frames = framesOf(frameStorage);
    if (!frames || frames->empty()) {
        ZEV_LOG_ERROR("Couldn't create anim sprite, frame storage %d is empty or out of range!\n", frameStorage);
        return nullptr;
    }
    void* memory = gPool.obtain();
    // The pool hands out raw memory, so the object is built in place; remove has to call the
    // destructor by hand before giving the memory back.
    return memory ? new (memory) AnimSprite(frames->front(), frameStorage, layer) : nullptr;
}

void AnimSprite::remove(AnimSprite* sprite) {
    if (!sprite) return;
    CriticalSectionLock lock(gLock);
    sprite->~AnimSprite();
    gPool.remove(sprite);
}

void AnimSprite::destroy() { remove(this); }

AnimSprite::AnimSprite(Material* firstFrame, int32_t frameStorage, int32_t layer)
    : Sprite(firstFrame, layer), mFrameStorage(frameStorage), mStorageGeneration(generationOf(frameStorage)) {
    ++gNumLive;
}

AnimSprite::~AnimSprite() {
    --gNumLive;
    mFrameStorage = -1;
}

int32_t AnimSprite::getNumFrames() const {
    const std::vector<Material*>* frames = framesOf(mFrameStorage, mStorageGeneration);
    return frames ? int32_t(frames->size()) : 0;
}

// An index outside the storage changes nothing. That covers a sprite whose storage was removed,
// since getNumFrames then gives 0, and it makes the direct access to gStorages below valid.
void AnimSprite::showFrame(int32_t index) {
    if (index < 0 || index >= getNumFrames()) return;
    mCurFrame = int16_t(index);
    setMaterial(gStorages[mFrameStorage][size_t(index)], !hasFlag(sfAnimKeepSize));
}

// The time within the frame starts over even when the index is out of range and the picture stays.
void AnimSprite::setFrame(int32_t index) {
    showFrame(index);
    mFrameTime = 0.0f;
}

// NaN fails the comparison too and counts as 0, which update treats as stopped.
void AnimSprite::setFrameRate(float framesPerSecond) { mFrameRate = framesPerSecond > 0.0f ? framesPerSecond : 0.0f; }

void AnimSprite::changeFrames(int32_t frameStorage, bool force) {
    // Without force, the index alone decides. A sprite whose storage was removed and whose index
    // was filled again stays without frames; force makes it take the new generation and so the new
    // list.
    if (!isStorageIndex(frameStorage) || (!force && frameStorage == mFrameStorage)) return;
    mFrameStorage = frameStorage;
    mStorageGeneration = generationOf(frameStorage);
    showFrame(0);
    mFrameTime = 0.0f;
}

// False for a sprite without frames: the count minus 1 is then -1, which the current frame is not.
bool AnimSprite::isFinished() const { return hasFlag(sfAnimStopAtEnd) && mCurFrame == getNumFrames() - 1; }

// Collects time and steps one frame for each full period, then sets only the last frame reached,
// so frames passed over in a long step are never shown.
bool AnimSprite::update(float dt) {
    static ProfilerNode node("AnimSprite::update");
    ProfilerSample timing(node);
    if (!(mFrameRate > 0.0f)) return true;
    mFrameTime += dt;
    const float period = 1.0f / mFrameRate;
    if (mFrameTime <= period) return true;
    const int32_t shown = mCurFrame;
    const int32_t numFrames = getNumFrames();
    // Whole cycles of a loop end where they began: a long step costs at most one cycle of frames.
    const float cycle = period * float(numFrames);
    if (hasFlag(sfAnimLoop) && numFrames > 0 && mFrameTime > period + cycle) {
        // At 10 frames per second with 3 frames the period is 0.1 and the cycle 0.3. A time of
        // 0.95 becomes 0.1 + fmod(0.85, 0.3) = 0.35, which takes 3 steps instead of 9 and lands on
        // the same frame with the same 0.05 left.
        mFrameTime = period + std::fmod(mFrameTime - period, cycle);
    }
    int32_t frame = shown;
    bool ended = false;
    while (mFrameTime > period) {
        int32_t next = frame + 1;
        if (next >= numFrames) {
            if (!hasFlag(sfAnimLoop)) {
                // The break comes before the period is taken off, so the time stays above one
                // period and the next update reports the end again.
                ended = true;
                break;
            }
            next = 0;
        }
        mFrameTime -= period;
        frame = next;
    }
    if (frame != shown) showFrame(frame);
    // With stop-at-end the sprite holds its last frame and the result stays true; without it,
    // false tells the caller that the animation is over.
    return ended ? hasFlag(sfAnimStopAtEnd) : true;
}

int32_t AnimSprite::addFramesStorage(Material* const* materials, int32_t count) {
    CriticalSectionLock lock(gLock);
    if (!materials || count <= 0) return -1;
    // The whole list is checked before a reference is taken or an index filled, so a failure
    // leaves nothing to undo.
    for (int32_t i = 0; i < count; ++i) {
        if (!materials[i]) {
            ZEV_LOG_ERROR("Coudnt't add frames to storage, because frame %d is null!\n", i);
            return -1;
        }
    }
    for (int32_t index = 0; index < kMaxFrameStorages; ++index) {
        std::vector<Material*>& frames = gStorages[index];
        if (!frames.empty()) continue;
        frames.assign(materials, materials + count);
        // One reference for each entry, so a material listed twice is referenced twice;
        // removeFramesStorage releases in the same way.
        for (Material* material : frames) material->addRef();
        return index;
    }
    ZEV_LOG_ERROR("Coudnt't add frames to storage, limit is reached!\n");
    return -1;
}

void AnimSprite::removeFramesStorage(int32_t index) {
    CriticalSectionLock lock(gLock);
    if (!isStorageIndex(index)) return;
    for (Material* material : gStorages[index]) material->release();
    gStorages[index].clear();
    // Sprites that took the old list now fail the generation check in framesOf, even after
    // addFramesStorage fills this index again.
    ++gGenerations[index];
}

// No reference is added for the caller: the pointer is only sure to hold while the storage, or
// someone else, keeps the material.
Material* AnimSprite::getStorageFrame(int32_t storage, int32_t frame) {
    CriticalSectionLock lock(gLock);
    const std::vector<Material*>* frames = framesOf(storage);
    if (!frames || frame < 0 || frame >= int32_t(frames->size())) return nullptr;
    return (*frames)[size_t(frame)];
}
