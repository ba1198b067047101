/*
 * Runs the engine's renderer on an OpenGL ES view and reads its frames back as pictures. The
 * constructor brings up the event bus, the view's graphics and, if asked, the renderer; the
 * destructor takes them down in reverse. A frame is read after the engine has drawn it but before
 * the view finishes it.
 */
#include "tests/support/gl/gl_rig.h"

#include <GLES2/gl2.h>

#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/graphics/Render.h"

namespace support {

GlRig::GlRig(int32_t width, int32_t height, bool startRendererNow)
    : mView(std::make_unique<ZEVGLView>(host::HostFolders{}, width, height)) {
    event::init();
    mOk = mView->onInitGraphics() == raOpenGLES;
    if (mOk) {
        mView->setFramebuffer();
        if (startRendererNow) mOk = startRenderer();
    }
}

GlRig::~GlRig() {
    stopRenderer();
    mView.reset();
    event::shutdown();
}

bool GlRig::startRenderer() {
    if (!render::init(raOpenGLES)) return false;
    // Set before the size check below, so a renderer that started with the wrong size is still
    // shut down.
    mRendererStarted = true;
    // A framebuffer made again tells the new renderer its size.
    mView->destroyFramebuffer();
    mView->setFramebuffer();
    return render::getRender()->getScreenWidthPixels() == mView->getFramebufferWidth();
}

void GlRig::stopRenderer() {
    // Makes a second call harmless: a test may stop the renderer itself, and the destructor calls
    // this again.
    if (!mRendererStarted) return;
    render::shutdown();
    mRendererStarted = false;
}

Image GlRig::readPixels() {
    mView->setFramebuffer();
    const int32_t w = mView->getFramebufferWidth();
    const int32_t h = mView->getFramebufferHeight();
    std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    Image image(w, h);
    const size_t row = size_t(w) * 4;
    // OpenGL returns the bottom row first, so the rows are flipped: at height 64, picture row 0
    // comes from row 63 of the buffer.
    for (int32_t y = 0; y < h; ++y) {
        std::copy_n(bottomUp.data() + row * size_t(h - 1 - y), row, image.pixels.data() + row * size_t(y));
    }
    return image;
}

Image GlRig::drawFrame() {
    mView->startFrame();
    app::draw();
    Image image = readPixels();
    mView->finishFrame();
    return image;
}

}  // namespace support
