/*
 * Sets the texture loader's retina switch from the content scale and reads the loader's flags
 * back.
 */
#include "sources/gameplay/game/TextureMode.h"

#include <cmath>

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"

namespace TextureMode {

bool init() {
    Render* render = render::getRender();
    // Without a renderer the switch stays untouched; 2.0005 passes, 2.01 does not.
    if (render && std::fabs(render->getContentScale() - 2.0f) < 0.001f) TextureLoader::setRetinaEnabled(true);
    return true;
}

void start() {}

void shutdown() {}

bool need2xUI() { return TextureLoader::isRetinaEnabled(); }

bool canUse05x() { return TextureLoader::isHalfSizeEnabled(); }

}  // namespace TextureMode
