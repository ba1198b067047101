#include "ZEVEngine/native/graphics/2d/SSI/SSIEntityDefault.h"

void SSIEntityDefault::init() {}

void SSIEntityDefault::shutdown() {}
