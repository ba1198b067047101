/*
 * Keeps all live sprites in one doubly linked list and carries out their creation, changes,
 * sorting and removal. A new sprite joins at the tail marked for sorting, and setLayer only marks
 * it again; the list is put in order when sortZLayers runs. Setters store the new value and, where
 * it matters, mark the sprite's static batch entry as changed. A sprite holds one reference each
 * to its material and its shader set-up and gives them back in its destructor. init must run
 * before the first create, since it sets up the lock and the pool.
 */
#include "ZEVEngine/native/graphics/2d/Sprite.h"

#include <cmath>
#include <new>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteDefault.h"
#include "ZEVEngine/native/graphics/2d/sprite_lock.h"
#include "ZEVEngine/native/graphics/2d/static_batching.h"
#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Texture.h"

namespace {

MemoryPool<Sprite> gPool("sprite");
Sprite* msRoot = nullptr;
Sprite* gTail = nullptr;
int32_t msNumObtained = 0;

constexpr float kChangeThreshold = 0.001f;

bool differs(float a, float b) { return std::fabs(a - b) >= kChangeThreshold; }

}  // namespace

void materialFrameSize(const Material* material, float& width, float& height) {
    const Texture* texture = material->getTexture();
    // The fraction is dropped: a U span of 0.3 on a 256 pixel texture is 76.8, giving 76. Without
    // a texture both sizes are 0.
    width = std::trunc((material->getUMax() - material->getUMin()) * float(texture ? texture->getWidth() : 0));
    height = std::trunc((material->getVMax() - material->getVMin()) * float(texture ? texture->getHeight() : 0));
}

void Sprite::init() {
    sprite_lock::init();
    gPool.create(kPoolSize);
    staticBatching::init();
}

void Sprite::shutdown() {
    // Undoes init in reverse order; the lock goes last because the pool and list are used under
    // it.
    staticBatching::shutdown();
    gPool.destroy();
    // Sprites still out were reported by the renderer; a later start begins with an empty list.
    msRoot = gTail = nullptr;
    msNumObtained = 0;
    sprite_lock::shutdown();
}

MemoryPool<Sprite>& Sprite::pool() { return gPool; }

luaScriptMemory::PoolShare& Sprite::scriptShare() {
    // Three quarters of the pool: 6144 / 4 * 3 = 4608 sprites. Made on the first call.
    static luaScriptMemory::PoolShare share("sprites", kPoolSize / 4 * 3);
    return share;
}

int32_t Sprite::getNumObtained() { return msNumObtained; }

Sprite* Sprite::create(Material* material, int32_t layer) {
    ZEV_ASSERT(material);
    if (!material) return nullptr;
    // Held across the constructor as well, because that links the sprite into the shared list.
    CriticalSectionLock lock(sprite_lock::get());
    void* memory = gPool.obtain();
    return memory ? new (memory) Sprite(material, layer) : nullptr;
}

void Sprite::remove(Sprite* sprite) {
    if (!sprite) return;
    // A sprite of another kind goes back to its own pool.
    if (!gPool.own(sprite)) {
        // Derived kinds must override destroy(): the base version calls remove again, and the two
        // would recurse without end.
        sprite->destroy();
        return;
    }
    CriticalSectionLock lock(sprite_lock::get());
    // Called by hand because the memory belongs to the pool. It has to unlink the sprite before
    // the slot can be reused.
    sprite->~Sprite();
    gPool.remove(sprite);
}

void Sprite::destroy() { remove(this); }

Entity* Sprite::getAttachedEntity() const { return mAttachedEntity.get(); }

void Sprite::setAttachedEntity(Entity* entity) {
    // Makes a new tracked reference only when the entity really changes.
    if (entity != mAttachedEntity.get()) mAttachedEntity = lifetime::TrackedRef<Entity>(entity);
}

Sprite* Sprite::getRoot() {
    CriticalSectionLock lock(sprite_lock::get());
    return msRoot;
}

Sprite::Sprite(Material* material, int32_t layer) {
    mValid = true;
    ++msNumObtained;
    // obtain already added the reference the sprite keeps. It is null when the shader is not
    // loaded, so other code here checks mShaderInfo first.
    mShaderInfo = SSISpriteDefault::obtain();
    if (material) {
        material->addRef();
        mMaterial = material;
        materialFrameSize(material, mWidth, mHeight);
    }
    // The stored layer differs first, so the sprite is always marked for sorting.
    mLayer = layer ^ 1;
    setLayer(layer);
    link();
    // Scripts reach every sprite through the sprite list and may destroy any of them.
    enlist("sprite", [](lifetime::Registered& sprite) {
        static_cast<Sprite&>(sprite).destroy();
        return true;
    });
}

Sprite::~Sprite() {
    ZEV_ASSERT(mValid);
    // The batch entry goes first, while the sprite still has its material and set-up.
    if (mSBatchEntry) staticBatching::remove(mSBatchEntry);
    mSBatchEntry = nullptr;
    if (mShaderInfo) mShaderInfo->release();
    if (mMaterial) mMaterial->release();
    mShaderInfo = nullptr;
    mMaterial = nullptr;
    ZEV_ASSERT(mPrev || this == msRoot);
    unlink();
    --msNumObtained;
    ZEV_ASSERT(msNumObtained >= 0);
    mValid = false;
}

void Sprite::link() {
    mPrev = gTail;
    mNext = nullptr;
    (gTail ? gTail->mNext : msRoot) = this;
    gTail = this;
}

// Each end of the list is changed only if this sprite is that end, so calling it on a sprite
// outside the list leaves the list alone.
void Sprite::unlink() {
    if (mPrev) {
        mPrev->mNext = mNext;
    } else if (msRoot == this) {
        msRoot = mNext;
    }
    if (mNext) {
        mNext->mPrev = mPrev;
    } else if (gTail == this) {
        gTail = mPrev;
    }
    mPrev = mNext = nullptr;
}

// Moves the sprite directly behind where, or to the head when where is null.
void Sprite::insertAfter(Sprite* where) {
    unlink();
    mPrev = where;
    // Read after unlink: if where was the direct predecessor, its mNext would still be this sprite
    // and the link would point to itself.
    mNext = where ? where->mNext : msRoot;
    (where ? where->mNext : msRoot) = this;
    (mNext ? mNext->mPrev : gTail) = this;
}

// An insertion sort that moves only marked sprites and compares them only with unmarked ones,
// which are already in order. A moved sprite lands behind those of equal layer: a marked 3 among
// 1, 3, 5 ends between the old 3 and the 5.
void Sprite::sortZLayers() {
    Sprite* resume = nullptr;
    Sprite* s = msRoot;
    while (s) {
        if (!s->mNeedsSort) {
            // The last sprite known to be in place; the walk goes on from here after a move, since
            // s may then stand anywhere.
            resume = s;
            s = s->mNext;
            continue;
        }
        Sprite* p = s->mPrev;
        while (p && p->mNeedsSort) p = p->mPrev;
        Sprite* n = s->mNext;
        while (n && n->mNeedsSort) n = n->mNext;
        // Too far back: walk towards the head to the last placed sprite whose layer is not higher.
        // Reaching null means s becomes the head.
        if (p && s->mLayer < p->mLayer) {
            Sprite* at = p;
            while (at && (at->mNeedsSort || at->mLayer > s->mLayer)) at = at->mPrev;
            s->insertAfter(at);
        } else if (n && s->mLayer >= n->mLayer) {
            // Too far forward, or in front of an equal layer: walk on past every placed sprite
            // whose layer is not higher.
            Sprite* last = n;
            for (Sprite* at = n->mNext; at; at = at->mNext) {
                if (at->mNeedsSort) continue;
                if (at->mLayer > s->mLayer) break;
                last = at;
            }
            s->insertAfter(last);
        }
        s->mNeedsSort = false;
        // With nothing placed before s, the walk restarts at the head, which the move may have
        // changed.
        s = resume ? resume : msRoot;
    }
}

uint32_t Sprite::getColorARGB() const {
    // Truncates instead of rounding: 0.5 gives 127, so white at half alpha is 0x7fffffff.
    auto byte = [](float c) { return uint32_t(c * 255.0f) & 0xff; };
    return (byte(mColor[3]) << 24) | (byte(mColor[0]) << 16) | (byte(mColor[1]) << 8) | byte(mColor[2]);
}

bool Sprite::canStaticBatch() const { return mShaderInfo && mShaderInfo->getType() == sstSpriteDefault; }

void Sprite::invalidate() {
    if (mSBatchEntry) staticBatching::invalidate(mSBatchEntry);
}

void Sprite::invalidateOnChange(float before, float after) {
    // Hidden sprites are not marked; setVisible marks them when they are shown again.
    if (isVisible() && differs(before, after)) invalidate();
}

void Sprite::setSBatchingEnabled(bool enabled) {
    ZEV_ASSERT(mValid);
    // Nothing to do when the sprite is already in the wanted state. Enabling a sprite with another
    // set-up is silently ignored.
    if (enabled == (mSBatchEntry != nullptr)) return;
    if (!enabled) {
        staticBatching::remove(mSBatchEntry);
        mSBatchEntry = nullptr;
    } else if (canStaticBatch()) {
        mSBatchEntry = staticBatching::add(this);
    }
}

void Sprite::setLayer(int32_t layer) {
    ZEV_ASSERT(mValid);
    if (layer == mLayer) return;
    mLayer = layer;
    // The list position stays as it is until the next sortZLayers, but a batch entry is told at
    // once.
    mNeedsSort = true;
    if (mSBatchEntry) staticBatching::onLayerChanged(mSBatchEntry);
}

void Sprite::setMaterial(Material* material, bool resize) {
    ZEV_ASSERT(mValid);
    ZEV_ASSERT(material != __null);
    if (!material) return;
    // Added before the old one is released, so setting the same material again cannot drop its
    // last reference.
    material->addRef();
    if (mMaterial) mMaterial->release();
    mMaterial = material;
    if (resize) {
        float width = 0.0f;
        float height = 0.0f;
        materialFrameSize(material, width, height);
        if (mWidth > 0.0f && mHeight > 0.0f) {
            // Half the size difference keeps the centre: x = 10 and width 100 changed to width 60
            // gives x = 30, with the centre at 60 both times.
            mX += (mWidth - width) * 0.5f;
            mY += (mHeight - height) * 0.5f;
        }
        mWidth = width;
        mHeight = height;
    }
    invalidate();
}

void Sprite::setMaterialByName(const char* name, bool resize) { setMaterial(Material::get(name), resize); }

void Sprite::setShaderInfo(SpriteShaderInfo* info) {
    ZEV_ASSERT(mValid);
    if (info == mShaderInfo) return;
    if (info) info->addRef();
    if (mShaderInfo) mShaderInfo->release();
    mShaderInfo = info;
    if (!mSBatchEntry) return;
    // Only the default set-up may stay in a static batch, so another kind, or null, takes the
    // sprite out. If the entry remains, it is marked changed.
    if (!canStaticBatch()) setSBatchingEnabled(false);
    if (mSBatchEntry) invalidate();
}

SSISpriteColorMatrix* Sprite::getColorMatrixShaderInfo() {
    ZEV_ASSERT(mValid);
    if (mShaderInfo && mShaderInfo->getType() == sstSpriteColorMatrix) {
        return static_cast<SSISpriteColorMatrix*>(mShaderInfo);
    }
    SSISpriteColorMatrix* info = SSISpriteColorMatrix::obtain();
    if (!info) return nullptr;
    setShaderInfo(info);
    // Drops the reference from obtain, as setShaderInfo took one for the sprite. The returned
    // pointer is therefore the sprite's, and callers must not release it.
    info->release();
    return info;
}

void Sprite::setPosition(float x, float y) {
    ZEV_ASSERT(mValid);
    // Compared before the members are overwritten. A move from 10 to 10.0005 is stored but does
    // not mark the batch entry.
    if (isVisible() && (differs(x, mX) || differs(y, mY))) invalidate();
    mX = x;
    mY = y;
}

void Sprite::setSize(float width, float height) {
    ZEV_ASSERT(mValid);
    if (isVisible() && (differs(width, mWidth) || differs(height, mHeight))) invalidate();
    mWidth = width;
    mHeight = height;
}

void Sprite::setScale(float x, float y) {
    ZEV_ASSERT(mValid);
    if (isVisible() && (differs(x, mScaleX) || differs(y, mScaleY))) invalidate();
    mScaleX = x;
    mScaleY = y;
}

void Sprite::setAngle(float angle) {
    ZEV_ASSERT(mValid);
    invalidateOnChange(mAngle, angle);
    mAngle = angle;
}

void Sprite::setColorR(float value) {
    ZEV_ASSERT(mValid);
    invalidateOnChange(mColor[0], value);
    mColor[0] = value;
}

void Sprite::setColorG(float value) {
    ZEV_ASSERT(mValid);
    invalidateOnChange(mColor[1], value);
    mColor[1] = value;
}

void Sprite::setColorB(float value) {
    ZEV_ASSERT(mValid);
    invalidateOnChange(mColor[2], value);
    mColor[2] = value;
}

void Sprite::setAlpha(float value) {
    ZEV_ASSERT(mValid);
    invalidateOnChange(mColor[3], value);
    mColor[3] = value;
}

void Sprite::setColorRGBA(float r, float g, float b, float a) {
    ZEV_ASSERT(mValid);
    mColor[0] = r;
    mColor[1] = g;
    mColor[2] = b;
    if (a >= 0.0f) mColor[3] = a;
    // Marks the entry without comparing values or checking visibility, unlike the single-channel
    // setters.
    invalidate();
}

void Sprite::setColorARGB(uint32_t argb) {
    ZEV_ASSERT(mValid);
    // Each byte maps to 0..1: 0x80ff0000 gives alpha 128 / 255, about 0.502, with red 1 and green
    // and blue 0.
    mColor[3] = float((argb >> 24) & 0xff) / 255.0f;
    mColor[0] = float((argb >> 16) & 0xff) / 255.0f;
    mColor[1] = float((argb >> 8) & 0xff) / 255.0f;
    mColor[2] = float(argb & 0xff) / 255.0f;
    invalidate();
}

void Sprite::setFlags(uint16_t bits) {
    ZEV_ASSERT(mValid);
    // Tests visibility by the old flags, as mFlags is written afterwards.
    if (bits != mFlags && isVisible()) invalidate();
    mFlags = bits;
}

void Sprite::addFlags(uint16_t bits) {
    ZEV_ASSERT(mValid);
    if (isVisible() && (mFlags & bits) == 0) invalidate();
    mFlags = uint16_t(mFlags | bits);
}

void Sprite::clearFlags(uint16_t bits) {
    ZEV_ASSERT(mValid);
    if ((mFlags & bits) != 0 && isVisible()) invalidate();
    mFlags = uint16_t(mFlags & ~bits);
}

void Sprite::setFlag(uint16_t bits, bool on) {
    if (on) {
        addFlags(bits);
    } else {
        clearFlags(bits);
    }
}

void Sprite::setVisible(bool visible) {
    ZEV_ASSERT(mValid);
    // Needed for showing: clearFlags below still sees the sprite as hidden and would not mark the
    // entry.
    if (visible != isVisible()) invalidate();
    setFlag(sfHidden, !visible);
}
