#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteBatching.h"

void SSISpriteBatching::init() {}

void SSISpriteBatching::shutdown() {}
