#pragma once

#include <cstdint>
#include <memory>

#include "ZEVEngine/ios/app/ZEVGLView.h"
#include "tests/support/gl/image.h"

namespace support {

// A GL context of its own for one test: the shell's OpenGL ES view (Mesa EGL, llvmpipe) with a framebuffer of
// the given size, the event bus and, unless told otherwise, the renderer on API 0 sized to the framebuffer.
// Textures, shaders and meshes still alive at the end are reported by the renderer's shutdown.
class GlRig {
public:
    explicit GlRig(int32_t width = 64, int32_t height = 64, bool startRenderer = true);
    ~GlRig();
    GlRig(const GlRig&) = delete;
    GlRig& operator=(const GlRig&) = delete;

    // The context exists and (when asked for) the renderer started.
    bool ok() const { return mOk; }
    ZEVGLView& view() { return *mView; }
    // Starts the renderer and binds the framebuffer, which tells it the screen size.
    bool startRenderer();
    void stopRenderer();

    // The framebuffer's colour, rows top-down.
    Image readPixels();
    // One engine frame: begin, draw, debug drawing, end (app::draw); then the picture.
    Image drawFrame();

private:
    std::unique_ptr<ZEVGLView> mView;
    bool mOk = false;
    bool mRendererStarted = false;
};

}  // namespace support
