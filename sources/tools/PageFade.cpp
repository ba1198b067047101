/*
 * Fades the screen by changing the alpha of one black sprite over time. The first fade makes the
 * sprite, each fade puts the object on the update queue, and update moves the alpha until the time
 * is used up, when the object leaves the queue and the listener is told. The sprite may be missing
 * or removed by others, so it is looked up through its tracked reference at each use, and the
 * timing and the listener call work without it.
 */
#include "sources/tools/PageFade.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"

namespace {

constexpr uint32_t kOverlayFormat = 3;
constexpr uint32_t kOverlayTexels = 32;
constexpr uint32_t kBlack = 0xFF000000u;

void screenSize(float& width, float& height) {
    width = height = 0.0f;
    if (Render* render = render::getRender()) render->getScreenSize(width, height);
}

}  // namespace

// The object leaves the queue first, so no update can reach it once it is destroyed.
PageFader::~PageFader() {
    vary::removeFromQueue(this);
    if (Sprite* overlay = mOverlay.get()) Sprite::remove(overlay);
}

bool PageFader::makeOverlay() {
    Material* material = Material::get(kMaterialName);
    Texture* texture = nullptr;
    // The material is shared by name: the first fader makes it and later ones find it. Only the
    // texture and material created here are released here.
    if (!material) {
        texture = Texture::create(kOverlayFormat, kOverlayTexels, kOverlayTexels, kBlack, "_fade_tex_");
        material = texture ? Material::create(texture, kMaterialName) : nullptr;
        if (texture) texture->release();
        if (!material) return false;
        mOverlay = lifetime::TrackedRef<Sprite>(Sprite::create(material, kOverlayLayer));
        material->release();
    } else {
        mOverlay = lifetime::TrackedRef<Sprite>(Sprite::create(material, kOverlayLayer));
    }
    Sprite* overlay = mOverlay.get();
    if (!overlay) return false;
    overlay->setFlags(sfNearestFilter | sfScreenSpace);
    onScreenResize();
    return true;
}

void PageFader::onScreenResize() {
    Sprite* overlay = mOverlay.get();
    if (!overlay) return;
    float width = 0.0f;
    float height = 0.0f;
    screenSize(width, height);
    overlay->setPosition(0.0f, 0.0f);
    overlay->setSize(width, height);
}

void PageFader::fade(int32_t status, float seconds) {
    // An overlay ended by someone else is not made again.
    if (!mOverlay.wasGiven()) makeOverlay();
    if (isActive()) {
        // Example: a fade-in of 2 seconds stopped after 0.5 has done 0.25. A fade-out of 1 second
        // then starts at 0.75, and its alpha 1 - 0.75 is again 0.25, so nothing jumps.
        const float done = mDuration > 0.0f ? std::clamp(mElapsed / mDuration, 0.0f, 1.0f) : 1.0f;
        // A change of direction continues from the current darkness.
        mElapsed = (status == mStatus ? done : 1.0f - done) * seconds;
    } else {
        mElapsed = 0.0f;
        vary::addToQueue(this, kQueue);
        if (Sprite* overlay = mOverlay.get()) overlay->setVisible(true);
    }
    mStatus = status;
    mDuration = seconds;
    // Sets the first alpha at once. With zero seconds this call also finishes the fade, so the
    // listener can be called before fadeIn or fadeOut returns.
    update(0.0f);
}

bool PageFader::update(float seconds) {
    if (!isActive()) return true;
    mElapsed += seconds;
    const float t = mDuration > 0.0f ? std::clamp(mElapsed / mDuration, 0.0f, 1.0f) : 1.0f;
    if (Sprite* overlay = mOverlay.get()) overlay->setAlpha(mStatus == sFadeIn ? t : 1.0f - t);
    if (t >= 1.0f) finish();
    return true;
}

void PageFader::finish() {
    ZEV_ASSERT(mStatus == sFadeIn || mStatus == sFadeOut);
    if (mStatus != sFadeIn && mStatus != sFadeOut) return;
    vary::removeFromQueue(this);
    // The overlay is hidden only after clearing; after a fade-in it stays visible and keeps the
    // screen black.
    if (Sprite* overlay = mOverlay.get(); overlay && mStatus == sFadeOut) overlay->setVisible(false);
    const int32_t finished = mStatus;
    // The status is reset before the listener is called, so the listener can start the next fade
    // from its callback and have it treated as a new one.
    mStatus = sNone;
    if (mListener) mListener->onFadeDone(finished);
}
