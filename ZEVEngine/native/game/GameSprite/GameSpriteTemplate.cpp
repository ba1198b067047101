/*
 * Keeps named templates in a sorted registry and builds game sprites from them. create puts a
 * template into the pool and the registry, the add methods fill it, and obtain makes a sprite,
 * wraps it in a game sprite and gives that its own copies of the affectors. A template holds
 * references to its materials and affectors until it is destroyed. Lookups rely on the registry
 * staying sorted, so insertions and removals must keep the order.
 */
#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/math/math_common.h"

namespace {

MemoryPool<GameSpriteTemplate> gPool("game_sprite_template");
SimpleArray<GameSpriteTemplate*, GameSpriteTemplate::kMaxTemplates> gRegistry;  // by name, byte-wise

bool nameLess(const GameSpriteTemplate* tmpl, const char* name) { return std::strcmp(tmpl->getName(), name) < 0; }

// Gives the first entry whose name is not less than the given one, or end. That is either the
// match or the place to insert, so callers must still compare the names.
GameSpriteTemplate** lowerBound(const char* name) {
    return std::lower_bound(gRegistry.begin(), gRegistry.end(), name, nameLess);
}

// One index of n, uniformly.
uint32_t pick(uint32_t n) { return n > 1 ? uint32_t(math::getRandomInt(0, int32_t(n) - 1)) : 0; }

}  // namespace

void GameSpriteTemplate::initRegistry() {
    gPool.create(kMaxTemplates);
    gRegistry.resize(0);
}

void GameSpriteTemplate::shutdownRegistry() {
    // The templates must be destroyed while their pool exists; this also releases the materials
    // and affectors they hold.
    removeAll();
    gPool.destroy();
}

MemoryPool<GameSpriteTemplate>& GameSpriteTemplate::pool() { return gPool; }

luaScriptMemory::PoolShare& GameSpriteTemplate::scriptShare() {
    // Three quarters of the pool: 64 / 4 * 3 = 48 templates.
    static luaScriptMemory::PoolShare share("game sprite templates", kMaxTemplates / 4 * 3);
    return share;
}

GameSpriteTemplate* GameSpriteTemplate::create(const char* name, int16_t layer, uint8_t gameSpriteFlags,
                                               int32_t queue) {
    if (!name || !*name) {
        ZEV_LOG_ERROR("Couldn't create Game Sprite Template! Invalid name!\n");
        return nullptr;
    }
    // This covers the registry too: both hold 64, and each live template takes one place in
    // either.
    if (!gPool.canObtain()) {
        ZEV_LOG_ERROR("Couldn't create Game Sprite Template! Limit reached!!\n");
        return nullptr;
    }
    // The search uses the name in its stored form, the one getName returns, so order and
    // duplicates are judged by what the registry really holds.
    const Name stored(name);
    GameSpriteTemplate** at = lowerBound(stored.c_str());
    if (at != gRegistry.end() && std::strcmp((*at)->getName(), stored.c_str()) == 0) {
        ZEV_LOG_ERROR("Couldn't create Game Sprite Template with name '%s' because it's already exists!\n", name);
        return nullptr;
    }
    auto* tmpl = new (gPool.obtain()) GameSpriteTemplate(stored.c_str(), layer, gameSpriteFlags, queue);
    // Inserting at the found place keeps the order: between "boom" and "spark", "fire" lands at
    // index 1.
    gRegistry.insert(at, tmpl);
    return tmpl;
}

GameSpriteTemplate* GameSpriteTemplate::get(const char* name) {
    if (!name || !*name) return nullptr;
    GameSpriteTemplate** at = lowerBound(name);
    return at != gRegistry.end() && std::strcmp((*at)->getName(), name) == 0 ? *at : nullptr;
}

void GameSpriteTemplate::remove(GameSpriteTemplate* tmpl) {
    if (!tmpl) return;
    // Searches by pointer, so the name of the template is not needed to find it.
    GameSpriteTemplate** at = std::find(gRegistry.begin(), gRegistry.end(), tmpl);
    // Leaves the registry before it is destroyed, so no lookup can meet a dead entry. removeAt is
    // used rather than removeAtFast because the order matters.
    if (at != gRegistry.end()) gRegistry.removeAt(uint32_t(at - gRegistry.begin()));
    tmpl->~GameSpriteTemplate();
    gPool.remove(tmpl);
}

void GameSpriteTemplate::removeAll() {
    while (gRegistry.size() > 0) remove(gRegistry[0]);
}

GameSpriteTemplate::GameSpriteTemplate(const char* name, int16_t layer, uint8_t gameSpriteFlags, int32_t queue)
    : mName(name), mLayer(layer), mGameSpriteFlags(gameSpriteFlags), mQueue(queue) {
    // Ending through the registry of live objects takes the same path as remove, so the name
    // becomes free again.
    enlist("game sprite template", [](lifetime::Registered& tmpl) {
        GameSpriteTemplate::remove(static_cast<GameSpriteTemplate*>(&tmpl));
        return true;
    });
}

GameSpriteTemplate::~GameSpriteTemplate() {
    for (Material* material : mMaterials) material->release();
    for (GameSprite::Affector* affector : mAffectors) affector->release();
    mMaterials.resize(0);
    mAffectors.resize(0);
    mAnimFrames.resize(0);
}

bool GameSpriteTemplate::addMaterial(Material* material) {
    // Materials and animation frames exclude each other: whichever kind is added first decides
    // what makeSprite builds.
    if (!material || !mMaterials.canAdd() || mAnimFrames.size() > 0) {
        ZEV_LOG_ERROR("Couldn't add material to template with name '%s'\n", getName());
        return false;
    }
    material->addRef();
    mMaterials.add(material);
    return true;
}

bool GameSpriteTemplate::addAnimFrame(int32_t frameStorage) {
    // Zero is a valid storage; only negative values are refused.
    if (frameStorage < 0 || !mAnimFrames.canAdd() || mMaterials.size() > 0) {
        ZEV_LOG_ERROR("Couldn't add anim frame to template with name '%s'\n", getName());
        return false;
    }
    mAnimFrames.add(frameStorage);
    return true;
}

bool GameSpriteTemplate::addAffector(GameSprite::Affector* affector) {
    if (!affector || !mAffectors.canAdd()) {
        ZEV_LOG_ERROR("Couldn't add affector to template with name '%s'\n", getName());
        return false;
    }
    // The template shares the affector with the caller instead of copying it; copies are made in
    // obtain.
    affector->addRef();
    mAffectors.add(affector);
    return true;
}

bool GameSpriteTemplate::addAffectorFromWrapper(const GameSprite::AffectorWrapper* wrapper) {
    return wrapper ? addAffector(wrapper->get()) : false;
}

Sprite* GameSpriteTemplate::makeSprite() const {
    if (mAnimFrames.size() > 0) {
        AnimSprite* anim = AnimSprite::create(mAnimFrames[pick(mAnimFrames.size())], mLayer);
        // The initial rate of -1 leaves the animation's own rate alone, while 0 is passed on as a
        // real rate.
        if (anim && mFrameRate >= 0) anim->setFrameRate(float(mFrameRate));
        return anim;
    }
    if (mMaterials.size() > 0) return Sprite::create(mMaterials[pick(mMaterials.size())], mLayer);
    return nullptr;
}

GameSprite* GameSpriteTemplate::obtain(GameSpriteTemplate* tmpl) {
    if (!tmpl) return nullptr;
    Sprite* sprite = tmpl->makeSprite();
    // A template with neither materials nor frames ends here, as does a failed sprite creation.
    if (!sprite) return nullptr;
    sprite->setFlags(tmpl->mSpriteFlags);
    GameSprite* gameSprite = GameSprite::create(sprite, tmpl->mGameSpriteFlags, nullptr, tmpl->mQueue);
    if (!gameSprite) return nullptr;
    for (GameSprite::Affector* prototype : tmpl->mAffectors) {
        // Each game sprite needs its own copy, because affectors carry state that advances with
        // every update.
        GameSprite::Affector* copy = prototype->clone();
        if (!copy) continue;
        gameSprite->addAffector(copy);
        // Drops the reference from clone. If addAffector kept the copy, its own reference remains;
        // if the copy finished in the zero step, this release frees it.
        copy->release();
    }
    return gameSprite;
}
