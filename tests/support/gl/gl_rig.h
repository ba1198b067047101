#pragma once

#include <cstdint>
#include <memory>

#include "ZEVEngine/ios/app/ZEVGLView.h"
#include "tests/support/gl/image.h"

namespace support {

// A view of one back-end that a test draws frames into and reads back.
class RenderRig {
public:
    virtual ~RenderRig() = default;
    virtual bool ok() const = 0;
    // The view prepares the frame (its size reaches the renderer).
    virtual void startFrame() = 0;
    // The frame's colour, rows top-down, once the renderer ended the frame.
    virtual Image readPixels() = 0;
    virtual void finishFrame() = 0;
    // One engine frame (app::draw) between startFrame and finishFrame, and its picture.
    virtual Image drawFrame() = 0;
};

// A GL context of its own for one test: the shell's OpenGL ES view (Mesa EGL, llvmpipe) with a framebuffer of
// the given size, the event bus and, unless told otherwise, the renderer on API 0 sized to the framebuffer.
// Textures, shaders and meshes still alive at the end are reported by the renderer's shutdown.
class GlRig final : public RenderRig {
public:
    explicit GlRig(int32_t width = 64, int32_t height = 64, bool startRenderer = true);
    ~GlRig() override;
    GlRig(const GlRig&) = delete;
    GlRig& operator=(const GlRig&) = delete;

    // The context exists and (when asked for) the renderer started.
    bool ok() const override { return mOk; }
    ZEVGLView& view() { return *mView; }
    // Starts the renderer and binds the framebuffer, which tells it the screen size.
    bool startRenderer();
    void stopRenderer();

    void startFrame() override { mView->startFrame(); }
    // The framebuffer's colour, rows top-down.
    Image readPixels() override;
    void finishFrame() override { mView->finishFrame(); }
    // One engine frame: begin, draw, debug drawing, end (app::draw); then the picture.
    Image drawFrame() override;

private:
    std::unique_ptr<ZEVGLView> mView;
    bool mOk = false;
    bool mRendererStarted = false;
};

}  // namespace support
