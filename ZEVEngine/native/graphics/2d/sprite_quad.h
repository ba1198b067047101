#pragma once

#include "ZEVEngine/native/graphics/2d/sprite_pass.h"

class Sprite;

// The quad of a plain or animated sprite: corners top-left, top-right, bottom-left, bottom-right before rotation,
// with texture coordinates (flips and trim offset applied) and the sprite's colour. Positions are the sprite's
// moved by (ox, oy), all times s. False when the sprite has no material texture.
bool spriteQuad(const Sprite& sprite, float s, float ox, float oy, SpriteVertex corners[4]);
