#include "ZEVEngine/native/graphics/Render.h"

#include "ZEVEngine/native/core/zev_log.h"

namespace {

Render* gRender = nullptr;

// The back-ends (OpenGL ES, Metal) are not part of this build yet.
Render* createRender(int32_t) { return nullptr; }

}  // namespace

void Render::draw() {}

void Render::setContentScale(float scale) {
    if (scale > 0.0f) mContentScale = scale;
}

namespace render {

bool init(int32_t api) {
    if (gRender) {
        ZEV_LOG_ERROR("Fail to initialize Render instance, because there it's already exist!\n");
        return false;
    }
    if (api != 0 && api != 1) {
        ZEV_LOG_ERROR("Fail to initialize Render instance, because API value is invalid: '%d'!\n", api);
        return false;
    }
    gRender = createRender(api);
    return gRender != nullptr;
}

void shutdown() {
    delete gRender;
    gRender = nullptr;
}

Render* getRender() { return gRender; }

}  // namespace render
