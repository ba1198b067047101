#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"

void SSISpriteColorMatrix::init() {}

void SSISpriteColorMatrix::shutdown() {}
