#include "ZEVEngine/native/graphics/3d/Anim.h"

void Anim::init() {}

void Anim::shutdown() {}
