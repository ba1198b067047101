/*
 * Runs pooled game sprites that animate a sprite over time through reference-counted affectors.
 * create places an object in the pool and in an update queue; update then drives it until no
 * affector is left, and onRemovedFromQueue destroys it and gives the slot back. endSoftly only
 * strips the object, which stays in its slot until a later update returns false. init must run
 * before create, since it makes the pool and sets the default queue.
 */
#include "ZEVEngine/native/game/GameSprite/GameSprite.h"

#include <new>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"

namespace {

MemoryPool<GameSprite> gPool("game_sprite");
int32_t gDefaultQueue = -1;

AnimSprite* asAnimSprite(Sprite* sprite) { return dynamic_cast<AnimSprite*>(sprite); }

}  // namespace

GameSprite::AffectorWrapper::AffectorWrapper(Affector* affector) : mAffector(affector) {
    if (mAffector) mAffector->addRef();
}

GameSprite::AffectorWrapper::AffectorWrapper(const AffectorWrapper& other) : AffectorWrapper(other.mAffector) {}

GameSprite::AffectorWrapper& GameSprite::AffectorWrapper::operator=(const AffectorWrapper& other) {
    // The new reference is taken before the old one is dropped, so assigning a wrapper to itself
    // can't free the affector in between.
    if (other.mAffector) other.mAffector->addRef();
    if (mAffector) mAffector->release();
    mAffector = other.mAffector;
    return *this;
}

GameSprite::AffectorWrapper::~AffectorWrapper() {
    if (mAffector) mAffector->release();
}

void GameSprite::init(int32_t defaultQueue) {
    ZEV_ASSERT(defaultQueue >= 0);
    gDefaultQueue = defaultQueue;
    gPool.create(kPoolSize);
    GameSpriteTemplate::initRegistry();
}

void GameSprite::shutdown() {
    // Templates go first, while the pools are still there.
    GameSpriteTemplate::shutdownRegistry();
    gPool.destroy();
}

MemoryPool<GameSprite>& GameSprite::pool() { return gPool; }

luaScriptMemory::PoolShare& GameSprite::scriptShare() {
    // Three quarters of the pool: 2048 / 4 * 3 = 1536 game sprites.
    static luaScriptMemory::PoolShare share("game sprites", kPoolSize / 4 * 3);
    return share;
}

GameSprite* GameSprite::create(Sprite* sprite, uint8_t flags, Listener* listener, int32_t queue) {
    const bool owns = (flags & gsOwnsSprite) != 0;
    if (!gPool.canObtain() || !sprite) {
        if (sprite && owns) sprite->destroy();
        return nullptr;
    }
    if ((flags & gsAnimSprite) && !asAnimSprite(sprite)) {
        ZEV_ASSERT(!"Invalid sprite type!");
        if (owns) sprite->destroy();
        return nullptr;
    }
    auto* gameSprite = new (gPool.obtain()) GameSprite(sprite, listener);
    // The flags must be set before queueing: if that fails, the destructor reads them to decide
    // whether the sprite is destroyed or hidden.
    gameSprite->mFlags = flags;
    if (!vary::addToQueue(gameSprite, queue < 0 ? gDefaultQueue : queue)) {
        gameSprite->~GameSprite();
        gPool.remove(gameSprite);
        return nullptr;
    }
    return gameSprite;
}

void GameSprite::destroy(GameSprite*& gameSprite) {
    if (!gameSprite) return;
    gameSprite->~GameSprite();
    gPool.remove(gameSprite);
    gameSprite = nullptr;
}

void GameSprite::remove(GameSprite* gameSprite) {
    if (gameSprite) gameSprite->endSoftly();
}

void GameSprite::endSoftly() {
    ZEV_ASSERT(mGameSpriteIsValid);
    if (!mGameSpriteIsValid) return;
    // From here a second soft end does nothing. The next unpaused update finds no affectors and no
    // animation to wait for, and so finishes.
    mGameSpriteIsValid = false;
    delist();
    clearAffectors();
    letGoOfSprite();
}

GameSprite::GameSprite(Sprite* sprite, Listener* listener)
    : mSprite(sprite), mListener(listener) {
    // The position is the sprite's centre, not its corner: a sprite at x 10 with width 40 starts
    // at 30. A later setPosition to x 50 adds the difference of 20, which puts the sprite's own x
    // at 30.
    mPosition = Vec2(sprite->getX() + sprite->getWidth() * 0.5f, sprite->getY() + sprite->getHeight() * 0.5f);
    enlist("game sprite", [](lifetime::Registered& gameSprite) {
        GameSprite::remove(static_cast<GameSprite*>(&gameSprite));
        return true;
    });
}

GameSprite::~GameSprite() {
    letGoOfSprite();
    clearAffectors();
    mListener = nullptr;
}

void GameSprite::letGoOfSprite() {
    Sprite* sprite = getSprite();
    // Forgotten before it is destroyed, so a second call, as from the destructor after a soft end,
    // finds nothing to do.
    mSprite = {};
    if (!sprite) return;
    // Ownership wins when both flags are set: the sprite is destroyed, not hidden.
    if (hasFlag(gsOwnsSprite)) {
        sprite->destroy();
    } else if (hasFlag(gsHideSpriteAtEnd)) {
        sprite->setVisible(false);
    }
}

void GameSprite::onRemovedFromQueue() {
    this->~GameSprite();
    // Only the address is used after the destructor; no member may be touched here.
    gPool.remove(this);
}

bool GameSprite::update(float dt) {
    // A pause holds back the animation, the elapsed time and the affectors alike, and keeps the
    // object in its queue.
    if (hasFlag(gsPaused)) return true;
    if (hasFlag(gsAnimSprite)) {
        if (AnimSprite* anim = asAnimSprite(getSprite())) anim->update(dt);
    }
    mElapsedTime += dt;
    // The index moves on only past an affector that stays. After a removal the same index is
    // looked at again, because another affector may have taken the slot.
    for (uint32_t i = 0; i < mAffectors.size();) {
        Affector* affector = mAffectors[i];
        const bool goesOn = affector->update(this, dt);
        // An affector may have cleared the array (the game sprite removed) during its own update.
        if (i >= mAffectors.size() || mAffectors[i] != affector) continue;
        if (goesOn) {
            ++i;
            continue;
        }
        mAffectors.removeAtFast(i);
        affector->release();
    }
    if (mAffectors.size() > 0) return true;
    if (hasFlag(gsWaitAnimFinish)) {
        const AnimSprite* anim = asAnimSprite(getSprite());
        if (anim && !anim->isFinished()) return true;
    }
    if (mListener) mListener->onGameSpriteFinish(this);
    return false;
}

void GameSprite::setPosition(float x, float y) {
    if (Sprite* sprite = getSprite())
        sprite->setPosition(sprite->getX() + (x - mPosition.x), sprite->getY() + (y - mPosition.y));
    mPosition = Vec2(x, y);
}

bool GameSprite::addAffector(Affector* affector) {
    ZEV_ASSERT(affector);
    ZEV_ASSERT(mAffectors.canAdd());
    const bool hasSprite = getSprite() != nullptr;
    if (!hasSprite) __zev_assert(__FILE__, __LINE__, "mSprite");
    if (!affector || !mAffectors.canAdd() || !hasSprite) return false;
    // An affector that is done after this zero step counts as added, yet is not kept and gets no
    // reference.
    if (!affector->update(this, 0.0f)) return true;
    affector->addRef();
    mAffectors.add(affector);
    return true;
}

bool GameSprite::addAffectorFromWrapper(const AffectorWrapper* wrapper) {
    return wrapper ? addAffector(wrapper->get()) : false;
}

void GameSprite::clearAffectors() {
    while (mAffectors.size() > 0) {
        Affector* last = mAffectors[mAffectors.size() - 1];
        // Taken out of the array before its release, so the array never holds a pointer to a freed
        // affector.
        mAffectors.removeAt(mAffectors.size() - 1);
        last->release();
    }
}
