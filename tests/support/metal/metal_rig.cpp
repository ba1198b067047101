#include "tests/support/metal/metal_rig.h"

#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/graphics/Render.h"

namespace support {

MetalRig::MetalRig(int32_t width, int32_t height, bool startRendererNow) : mView(ZEVMTKView::create(width, height)) {
    event::init();
    mOk = mView && mView->onInitGraphics() == raMetal;
    if (mOk && startRendererNow) mOk = startRenderer();
}

MetalRig::~MetalRig() {
    stopRenderer();
    mView.reset();
    event::shutdown();
}

bool MetalRig::startRenderer() {
    if (!render::init(raMetal)) return false;
    mRendererStarted = true;
    // The first frame tells the renderer the size; an empty one leaves nothing behind.
    mView->startFrame();
    mView->finishFrame();
    return true;
}

void MetalRig::stopRenderer() {
    if (!mRendererStarted) return;
    render::shutdown();
    mRendererStarted = false;
}

Image imageOfTexture(const MTLTexture& texture) {
    const int32_t w = int32_t(texture.width());
    const int32_t h = int32_t(texture.height());
    std::vector<uint8_t> bgra(size_t(w) * size_t(h) * 4);
    texture.getBytes(bgra.data(), uint32_t(w) * 4, MTLRegionMake2D(0, 0, uint32_t(w), uint32_t(h)), 0);
    Image image(w, h);
    for (size_t i = 0; i < bgra.size(); i += 4) {
        image.pixels[i] = bgra[i + 2];
        image.pixels[i + 1] = bgra[i + 1];
        image.pixels[i + 2] = bgra[i];
        image.pixels[i + 3] = bgra[i + 3];
    }
    return image;
}

Image MetalRig::readPixels() {
    const MetalFrameState& state = mView->frameState();
    std::shared_ptr<CAMetalDrawable> drawable = state.currentDrawable;
    if ((!drawable || !drawable->isPresented()) && state.mtkView) drawable = state.mtkView->lastPresentedDrawable();
    if (!drawable) return Image();
    return imageOfTexture(*drawable->texture());
}

Image MetalRig::drawFrame() {
    mView->startFrame();
    app::draw();
    Image image = readPixels();
    mView->finishFrame();
    return image;
}

}  // namespace support
