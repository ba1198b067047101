#include "ZEVEngine/native/graphics/2d/Sprite.h"

void Sprite::init() {}

void Sprite::shutdown() {}
