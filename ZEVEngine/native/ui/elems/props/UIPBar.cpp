/*
 * Draws a progress bar from up to three sprites laid end to end inside the owner element's
 * rectangle: a begin cap, a stretched main piece and an end cap. setup makes the sprites and
 * records their sizes and texture ranges, layout places them at full length and stores each one's
 * share of the bar, and draw trims them to the current progress. Control runs one way, setup to
 * layout to draw, while setProgress goes straight to draw and relies on what the last layout
 * stored. The remaining setters pass colour, flags, layer and visibility on to the sprites.
 */
#include "ZEVEngine/native/ui/elems/props/UIPBar.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/part_sprites.h"

namespace {

// A part without a sprite gives a null entry, so the array still lines up with mParts.
std::array<Sprite*, UIPBar::numParts> spritesOf(const auto& parts) {
    return {parts[0].sprite.get(), parts[1].sprite.get(), parts[2].sprite.get()};
}

}  // namespace

// Can be called again to change the look: old sprites are removed first, and progress is kept. An
// out-of-range direction or step leaves the previous value in place.
void UIPBar::setup(const char* mainName, const char* beginName, const char* endName, int32_t direction, bool nearest,
                   float step) {
    const char* names[numParts] = {beginName, mainName, endName};
    for (int32_t i = 0; i < numParts; ++i) {
        PartInfo& part = mParts[i];
        part_sprites::remove(part.sprite);
        // Clears the old measurements, so a part whose material is absent carries nothing over
        // from an earlier setup.
        part = PartInfo();
        Material* copy = part_sprites::privateCopy(names[i]);
        if (!copy) continue;
        Sprite* sprite = createSprite(copy, 0);
        part.sprite = lifetime::TrackedRef<Sprite>(sprite);
        // Released before the null check below, so the copy is let go even when no sprite was
        // made.
        copy->release();  // the sprite holds it
        if (!sprite) continue;
        part.width = sprite->getWidth();
        part.height = sprite->getHeight();
        part.uMin = copy->getUMin();
        part.vMin = copy->getVMin();
        part.texWidth = copy->getUMax() - copy->getUMin();
        part.texHeight = copy->getVMax() - copy->getVMin();
        if (nearest) sprite->addFlags(sfNearestFilter);
        if (mAddEffect) sprite->addFlags(sfAdditive);
    }
    ZEV_ASSERT(step >= 0.0f && step <= 1.f && "step >= 0 && step <= 1.f");
    ZEV_ASSERT(mParts[pMain].sprite.get() && "main");
    ZEV_ASSERT(direction >= 0 && direction < numDirections && "direction < numDirections");
    if (direction >= 0 && direction < numDirections) mDirection = direction;
    if (step >= 0.0f && step <= 1.0f) mStep = step;
    layout();
}

// Must run before draw whenever the owner's rectangle changes, since draw works only from the base
// positions, sizes and shares stored here.
void UIPBar::layout() {
    if (!mOwner || mDirection >= numDirections) return;
    const Vec2 corner = mOwner->getGlobalPositionLT();
    const Vec2 size = mOwner->getSize();
    const bool alongX = horizontal();
    auto along = [alongX](const PartInfo& p) { return p.sprite.get() ? (alongX ? p.width : p.height) : 0.0f; };
    // An earlier draw may have left the sprites trimmed, so full size and texture range are
    // restored before sizes are read back from them below.
    for (PartInfo& part : mParts) {
        Sprite* sprite = part.sprite.get();
        if (!sprite) continue;
        part_sprites::cut(sprite, part.uMin, part.vMin, part.uMin + part.texWidth, part.vMin + part.texHeight);
        sprite->setSize(part.width, part.height);
    }
    PartInfo& begin = mParts[pBegin];
    PartInfo& main = mParts[pMain];
    PartInfo& end = mParts[pEnd];
    const float length = alongX ? size.x : size.y;
    // The caps keep their own length and main takes the rest: a 200 wide bar with two 20 wide caps
    // leaves 160.
    const float mainLength = length - along(begin) - along(end);
    const float cx = corner.x;
    const float cy = corner.y;
    Vec2 at[numParts];
    switch (mDirection) {
        case dLeftToRight:
            at[pBegin] = {cx, cy};
            at[pEnd] = {cx + size.x - along(end), cy};
            at[pMain] = {cx + along(begin), cy};
            break;
        case dRightToLeft:
            at[pBegin] = {cx + size.x - along(begin), cy};
            at[pEnd] = {cx, cy};
            at[pMain] = {cx + along(end), cy};
            break;
        // Y grows downwards from the top left corner, so the begin cap sits at the largest y.
        case dBottomToTop:
            at[pBegin] = {cx, cy + size.y - along(begin)};
            at[pEnd] = {cx, cy};
            at[pMain] = {cx, cy + along(end)};
            break;
        default:
            at[pBegin] = {cx, cy};
            at[pEnd] = {cx, cy + size.y - along(end)};
            at[pMain] = {cx, cy + along(begin)};
            break;
    }
    if (Sprite* sprite = main.sprite.get()) {
        if (alongX) {
            sprite->setSize(mainLength, sprite->getHeight());
        } else {
            sprite->setSize(sprite->getWidth(), mainLength);
        }
    }
    for (int32_t i = 0; i < numParts; ++i) {
        PartInfo& part = mParts[i];
        Sprite* sprite = part.sprite.get();
        if (!sprite) continue;
        sprite->setPosition(at[i].x, at[i].y);
        part.baseX = at[i].x;
        part.baseY = at[i].y;
        if (alongX) {
            sprite->setSize(sprite->getWidth(), size.y);
        } else {
            sprite->setSize(size.x, sprite->getHeight());
        }
        // These become the full sizes that draw scales from; reading the trimmed sprite there
        // instead would shrink it further on each call.
        part.width = sprite->getWidth();
        part.height = sprite->getHeight();
        // With lengths 20, 160 and 20 in a bar of 200, the shares are 0.1, 0.8 and 0.1.
        part.share = length > 0.0f ? along(part) / length : 0.0f;
    }
    draw();
}

// Fills the parts in array order, begin, main, end, each one starting where the shares before it
// stop.
void UIPBar::draw() {
    if (mDirection >= numDirections) return;
    ZEV_ASSERT(mProgress >= 0.0f && mProgress <= 100.0f && "progress >= 0 && progress <= 100");
    float f = mProgress * 0.01f;
    // Rounds down to a whole step: at step 0.25, 60 percent shows as 0.5. The added 0.001 keeps a
    // value that lies on a step from dropping to the one below through float error.
    if (mStep > 0.0f) f = mStep * std::floor((f + 0.001f) / mStep);
    float done = 0.0f;
    for (PartInfo& part : mParts) {
        Sprite* sprite = part.sprite.get();
        if (!sprite) continue;
        // With shares 0.1, 0.8 and 0.1 at 50 percent, begin gets 1, main (0.5 - 0.1) / 0.8 = 0.5
        // and end 0. A part with no share can't be divided by, so it is either full or empty.
        const float t = part.share > 0.0f ? std::clamp((f - done) / part.share, 0.0f, 1.0f) : (f > done ? 1.0f : 0.0f);
        done += part.share;
        const float uMax = part.uMin + part.texWidth;
        const float vMax = part.vMin + part.texHeight;
        switch (mDirection) {
            case dLeftToRight:
                sprite->setSize(std::trunc(t * part.width), part.height);
                // The texture is cut by the same fraction as the size, so the picture is uncovered
                // rather than squeezed.
                part_sprites::cut(sprite, part.uMin, part.vMin, part.uMin + t * part.texWidth, vMax);
                break;
            case dRightToLeft: {
                const float w = std::trunc(t * part.width);
                // The right edge stays fixed while the left one moves: base 10, width 80 and t
                // 0.25 give w 20 and x 70.
                sprite->setPosition(std::trunc(part.baseX) + std::trunc(part.width) - w, part.baseY);
                sprite->setSize(w, part.height);
                part_sprites::cut(sprite, uMax - t * part.texWidth, part.vMin, uMax, vMax);
                break;
            }
            case dBottomToTop: {
                const float h = std::trunc(t * part.height);
                sprite->setPosition(part.baseX, std::trunc(part.baseY) + std::trunc(part.height) - h);
                sprite->setSize(part.width, h);
                part_sprites::cut(sprite, part.uMin, vMax - t * part.texHeight, uMax, vMax);
                break;
            }
            default:
                sprite->setSize(part.width, std::trunc(t * part.height));
                part_sprites::cut(sprite, part.uMin, part.vMin, uMax, part.vMin + t * part.texHeight);
                break;
        }
    }
}

void UIPBar::setProgress(float percent) {
    const float clamped = std::clamp(percent, 0.0f, 100.0f);
    // Compared with the last value accepted, so tiny changes add up until they pass the threshold
    // and cause a redraw.
    if (std::fabs(clamped - mProgress) < 0.001f) return;
    mProgress = clamped;
    draw();
}

void UIPBar::setColor(uint32_t argb) {
    const auto sprites = spritesOf(mParts);
    part_sprites::setColor(sprites.data(), numParts, argb, mOwner ? mOwner->getAlpha() : 1.0f);
}

// Measures the sprites as they are now trimmed, so the length along the bar follows the progress;
// the other dimension is that of the last part present.
Vec2 UIPBar::getRealSize() const {
    if (mDirection >= numDirections) return {0.0f, 0.0f};
    Vec2 real{0.0f, 0.0f};
    for (const PartInfo& part : mParts) {
        Sprite* sprite = part.sprite.get();
        if (!sprite) continue;
        if (horizontal()) {
            real.x += sprite->getWidth();
            real.y = sprite->getHeight();
        } else {
            real.y += sprite->getHeight();
            real.x = sprite->getWidth();
        }
    }
    return real;
}

void UIPBar::setAddEffect(bool on) {
    // Remembered so that setup can give the flag to sprites it makes later.
    mAddEffect = on;
    const auto sprites = spritesOf(mParts);
    part_sprites::setFlag(sprites.data(), numParts, sfAdditive, on);
}

void UIPBar::setVisible(bool visible) {
    const auto sprites = spritesOf(mParts);
    part_sprites::setVisible(sprites.data(), numParts, visible);
}

void UIPBar::setLayer(int32_t globalLayer) {
    for (PartInfo& part : mParts)
        if (Sprite* sprite = part.sprite.get()) sprite->setLayer(globalLayer);
}

void UIPBar::setAlpha(float alpha) {
    const auto sprites = spritesOf(mParts);
    part_sprites::setAlpha(sprites.data(), numParts, alpha);
}

void UIPBar::adjustColor(float hue, float saturation, float brightness) {
    const auto sprites = spritesOf(mParts);
    part_sprites::adjustColor(sprites.data(), numParts, hue, saturation, brightness);
}

// Progress, direction and step stay as they are; setup is what makes sprites again.
void UIPBar::releaseGraphics() {
    for (PartInfo& part : mParts) part_sprites::remove(part.sprite);
}
