#include "ZEVEngine/native/graphics/2d/AnimSprite.h"

void AnimSprite::init() {}

void AnimSprite::shutdown() {}
