/*
 * Turns one sprite into the four corner vertices of its quad, for callers that draw it or merge it
 * into a mesh. Flips are settled first by swapping texture coordinates, then each corner is scaled
 * and rotated about the sprite's centre, moved and multiplied by s.
 */
#include "ZEVEngine/native/graphics/2d/sprite_quad.h"

#include <cmath>

#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"

namespace {

constexpr float kDegToRad = 0.017453294f;

}  // namespace

bool spriteQuad(const Sprite& sprite, float s, float ox, float oy, SpriteVertex corners[4]) {
    const Material* material = sprite.getMaterial();
    if (!material || !material->getTexture()) return false;
    const bool flipX = sprite.hasFlag(sfFlipX);
    const bool flipY = sprite.hasFlag(sfFlipY);
    const float hx = sprite.getWidth() * 0.5f;
    const float hy = sprite.getHeight() * 0.5f;
    const float cx = sprite.getX() + hx + ox;
    const float cy = sprite.getY() + hy + oy;
    const float dx = flipX ? -float(material->getOffsetX()) : float(material->getOffsetX());
    const float dy = flipY ? -float(material->getOffsetY()) : float(material->getOffsetY());
    // A flip swaps the texture edges and negates the trim offset, so the trimmed picture is
    // mirrored about the sprite's centre while the corner order stays the same.
    const float uLeft = flipX ? material->getUMax() : material->getUMin();
    const float uRight = flipX ? material->getUMin() : material->getUMax();
    const float vTop = flipY ? material->getVMax() : material->getVMin();
    const float vBottom = flipY ? material->getVMin() : material->getVMax();
    const float local[4][2] = {{-hx, -hy}, {hx, -hy}, {-hx, hy}, {hx, hy}};
    const float uv[4][2] = {{uLeft, vTop}, {uRight, vTop}, {uLeft, vBottom}, {uRight, vBottom}};
    const float angle = sprite.getAngle();
    const float cosA = angle != 0.0f ? std::cos(angle * kDegToRad) : 1.0f;
    const float sinA = angle != 0.0f ? std::sin(angle * kDegToRad) : 0.0f;
    const float* color = sprite.getColor();
    for (int i = 0; i < 4; ++i) {
        // Scaling is about the centre: with x 100, width 20, scale 2 and no offsets, the centre is
        // 110 and the edges land at 90 and 130.
        const float X = sprite.getScaleX() * (dx + local[i][0]);
        const float Y = sprite.getScaleY() * (dy + local[i][1]);
        SpriteVertex& c = corners[i];
        c.x = s * (cx + cosA * X - sinA * Y);
        c.y = s * (cy + sinA * X + cosA * Y);
        c.u = uv[i][0];
        c.v = uv[i][1];
        c.r = color[0];
        c.g = color[1];
        c.b = color[2];
        c.a = color[3];
    }
    return true;
}
