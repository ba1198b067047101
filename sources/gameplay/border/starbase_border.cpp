/*
 * Keeps the border's block mask and the two mesh sprites built from it, and fades them in and out.
 * init has to come before recreate, because no sprite is made without the texture; recreate has to
 * come before show, which asserts that both sprites were made. setup only stores the hold time and
 * colours that show reads. The cell queries use the mask alone and work whether or not anything is
 * drawn.
 */
#include "sources/gameplay/border/starbase_border.h"

#include <cmath>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"
#include "ZEVEngine/native/graphics/2d/MeshSprite.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteMesh.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/graphics/render/VertexLayout.h"
#include "sources/gameplay/border/border_mesh.h"
#include "sources/gameplay/effects/value_affectors.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map.h"

namespace {

constexpr int32_t kLayer = 1020;
constexpr float kFade = 0.25f;
// Full opacity of each part, indexed by Part: 0.15 for the fill, 0.6 for the outline.
constexpr float kAlphas[2] = {0.15f, 0.6f};
enum Part { kFill, kOutline, kNumParts };

class AnimatorListener final : public GameSprite::Listener {
public:
    void onGameSpriteFinish(GameSprite*) override;
};

bool gInited = false;
border_mesh::Mask gMask;
std::vector<border_mesh::Vertex> gVertices;
Texture* gTexture = nullptr;
// Scripts may end any sprite or game sprite: the border holds its own by tracked reference.
lifetime::TrackedRef<MeshSprite> gSprites[kNumParts];
lifetime::TrackedRef<GameSprite> gAnimators[kNumParts];
AnimatorListener gListener;
float gHoldSeconds = 0.0f;
uint32_t gColors[kNumParts] = {0xffffffffu, 0xffffffffu};
bool gAlwaysVisible = false;

void AnimatorListener::onGameSpriteFinish(GameSprite*) {
    // Either fade's end clears both references; show starts the two together with the same times.
    for (lifetime::TrackedRef<GameSprite>& animator : gAnimators) animator = {};
}

void endAnimations() {
    for (lifetime::TrackedRef<GameSprite>& animator : gAnimators) {
        GameSprite* gameSprite = animator.get();
        // Emptied before the destroy call, so code run by that call no longer finds this animator
        // here.
        animator = {};
        GameSprite::destroy(gameSprite);
    }
}

void destroySprites() {
    endAnimations();
    for (lifetime::TrackedRef<MeshSprite>& sprite : gSprites) {
        if (MeshSprite* made = sprite.get()) made->destroy();
        sprite = {};
    }
}

MeshSprite* makeSprite(bool (*build)(const border_mesh::Mask&, std::vector<border_mesh::Vertex>&), bool additive) {
    // Both parts are built in this one buffer, one after the other. Returns null for a mask with
    // no set cells, without a texture, or when a mesh or sprite cannot be made.
    gVertices.clear();
    build(gMask, gVertices);
    if (gVertices.empty() || !gTexture) return nullptr;
    Mesh* mesh = Mesh::create(gVertices.data(), uint32_t(gVertices.size()), ptTriangleList, vertex_layout::kMeshSprite);
    if (!mesh) return nullptr;
    const Vec2 size = map::getMapSizeInPoints();
    MeshSprite* sprite = MeshSprite::create(mesh, gTexture, kLayer, size.x, size.y);
    // Comes before the null check, so the creating reference is given up even when no sprite was
    // made.
    mesh->release();
    if (!sprite) return nullptr;
    if (additive) sprite->setFlag(sfAdditive, true);
    sprite->setVisible(false);
    if (SSISpriteMesh* info = SSISpriteMesh::obtain()) {
        sprite->setShaderInfo(info);
        info->release();
    }
    return sprite;
}

// Fades in over 0.25 s, holds, and fades out over 0.25 s; the game sprite hides the sprite at its end.
void startFade(Part part) {
    // The sprite must exist; show checks both before it calls this.
    Sprite* sprite = gSprites[part].get();
    GameSprite* animator = GameSprite::create(sprite, gsHideSpriteAtEnd, &gListener, -1);
    gAnimators[part] = lifetime::TrackedRef<GameSprite>(animator);
    if (!animator) {
        // Without an animator nothing would hide the sprite later, so it is hidden now.
        sprite->setVisible(false);
        return;
    }
    const float alpha = kAlphas[part];
    const float hold = gHoldSeconds;
    // With a hold of 2 s the fill rises to 0.15 by 0.25 s, stays until 2.25 s and is gone at 2.5
    // s.
    GameSprite::Affector* steps[3] = {
        affector_buffer::make<AlphaAffector>(0.0f, kFade, 0.0f, alpha),
        affector_buffer::make<AlphaAffector>(kFade, hold + kFade, alpha, alpha),
        affector_buffer::make<AlphaAffector>(hold + kFade, hold + 2 * kFade, alpha, 0.0f),
    };
    for (GameSprite::Affector* step : steps) {
        if (!step) continue;
        animator->addAffector(step);
        step->release();
    }
}

}  // namespace

namespace starbase_border {

void init() {
    gMask.clear();
    gVertices.reserve(border_mesh::kMaxVertices);
    // Made only when absent, so a second init without shutdown does not create another. The
    // texture is plain white; the colour comes from setColorARGB in show.
    if (!gTexture) gTexture = Texture::create(tfRGBA8888, 32, 32, 0xffffffffu, nullptr);
    gInited = true;
}

void shutdown() {
    // The fades hold the sprites whatever the border's visibility: they end before the sprites go.
    destroySprites();
    gMask.clear();
    // Swapping with an empty vector gives back the reserved memory, which clear would keep.
    std::vector<border_mesh::Vertex>().swap(gVertices);
    if (gTexture) gTexture->release();
    gTexture = nullptr;
    gInited = false;
}

bool isInited() { return gInited; }

bool isInsideBorder(const Vec2& cell) {
    // The cast cuts toward zero, so -0.5 becomes cell 0 and -1.5 becomes cell -1.
    const int32_t x = static_cast<int32_t>(cell.x);
    const int32_t y = static_cast<int32_t>(cell.y);
    return isCellInside(x, y);
}

bool isCellInside(int32_t col, int32_t row) {
    if (col < -1 || row < -1) return false;
    // Integer division also cuts toward zero: -1 / 2 is 0, so cells -1, 0 and 1 all read block 0,
    // and cell 7 reads block 3.
    return gMask.isSet(col / 2, row / 2);
}

void setCellInside(int32_t col, int32_t row, bool inside) {
    if (col >= -1 && row >= -1) gMask.set(col / 2, row / 2, inside);
}

void recreate() {
    gMask.clear();
    // The fades hold the sprites: they end before the sprites go.
    destroySprites();
    map::forEachSceneObject([](GameLuaObject* object) {
        // Hidden objects and those the script does not call buildings add nothing to the mask.
        if (object->askScript("isHidden") || !object->askScript("isBuilding")) return;
        const Vec2 corner = object->getPosition();
        gMask.addBuilding(int32_t(corner.x), int32_t(corner.y), object->getSize());
    });
    gSprites[kFill] = lifetime::TrackedRef<MeshSprite>(makeSprite(&border_mesh::appendFill, true));
    gSprites[kOutline] = lifetime::TrackedRef<MeshSprite>(makeSprite(&border_mesh::appendOutline, false));
    // New sprites start hidden, so in the always visible mode they have to be shown again here.
    if (gAlwaysVisible) show();
}

void setup(float holdSeconds, uint32_t fillARGB, uint32_t outlineARGB) {
    gHoldSeconds = holdSeconds;
    gColors[kFill] = fillARGB;
    gColors[kOutline] = outlineARGB;
}

void show() {
    ZEV_ASSERT(gSprites[kFill].wasGiven() && gSprites[kOutline].wasGiven());
    // A sprite a script ended meanwhile leaves the border unshown until it is made again.
    if (!gSprites[kFill].get() || !gSprites[kOutline].get()) return;
    // Ends running fades first, so two animators never drive the same sprite.
    if (!gAlwaysVisible) endAnimations();
    for (int32_t part = 0; part < kNumParts; ++part) {
        Sprite* sprite = gSprites[part].get();
        sprite->setColorARGB(gColors[part]);
        sprite->setVisible(true);
        if (gAlwaysVisible) {
            sprite->setAlpha(kAlphas[part]);
            continue;
        }
        startFade(Part(part));
    }
}

void hide() {
    // Ends the animators only; hiding the sprites is left to gsHideSpriteAtEnd.
    if (!gAlwaysVisible) endAnimations();
}

// Only stores the mode: sprites already on the map change at the next show or recreate.
void setAlwaysVisible(bool visible) { gAlwaysVisible = visible; }

}  // namespace starbase_border
