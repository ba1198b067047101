#include "ZEVEngine/native/graphics/2d/MeshSprite.h"

void MeshSprite::init() {}

void MeshSprite::shutdown() {}
