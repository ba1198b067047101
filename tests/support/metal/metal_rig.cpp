/*
 * Brings up a Metal view, and a renderer on request, for tests that draw and read back pixels.
 * Teardown stops the renderer while its view still exists, then drops the view and shuts events
 * down last.
 */
#include "tests/support/metal/metal_rig.h"

#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/graphics/Render.h"

namespace support {

MetalRig::MetalRig(int32_t width, int32_t height, bool startRendererNow) : mView(ZEVMTKView::create(host::HostFolders{}, width, height)) {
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
    // Set only once init has succeeded, so stopRenderer does nothing after a failed start or a
    // second call.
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
    Image image(int32_t(texture.width()), int32_t(texture.height()));
    image.pixels = rgbaPixelsOf(texture);
    return image;
}

Image MetalRig::readPixels() {
    const MetalFrameState& state = mView->frameState();
    std::shared_ptr<CAMetalDrawable> drawable = state.currentDrawable;
    // The current drawable counts only once presented; before that, the last presented one is
    // read. With neither, the image is empty.
    if ((!drawable || !drawable->isPresented()) && state.mtkView) drawable = state.mtkView->lastPresentedDrawable();
    if (!drawable) return Image();
    return imageOfTexture(*drawable->texture());
}

Image MetalRig::drawFrame() {
    mView->startFrame();
    app::draw();
    // Read while the frame is still open, before finishFrame.
    Image image = readPixels();
    mView->finishFrame();
    return image;
}

}  // namespace support
