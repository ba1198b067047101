#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteDefault.h"

void SSISpriteDefault::init() {}

void SSISpriteDefault::shutdown() {}
