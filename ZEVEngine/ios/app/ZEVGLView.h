#pragma once

#include <cstdint>
#include <memory>

#include "ZEVEngine/ios/app/frame_pacer.h"
#include "frameworks/EAGL/EAGLContext.h"

// The OpenGL ES view: owns the main context, the framebuffer the engine draws into (RGBA8 colour from the
// offscreen layer, 16-bit depth) and the loading context of the resource loader's worker. Main thread only,
// except the loading context, which belongs to the thread that made it.
class ZEVGLView final : public FrameTarget {
public:
    // The layer's size in pixels.
    ZEVGLView(int32_t width, int32_t height);
    ~ZEVGLView() override;
    ZEVGLView(const ZEVGLView&) = delete;
    ZEVGLView& operator=(const ZEVGLView&) = delete;

    // Makes the main context current; answers the render API: 0 OpenGL ES, 3 failure.
    int32_t onInitGraphics();
    void onDestroyGraphics();

    bool hasFrameBuffer() const { return mDefaultFramebuffer != 0; }
    // With the main context current: framebuffer, colour and depth renderbuffers; tells the renderer the size.
    void createFramebuffer();
    void destroyFramebuffer();
    // Makes the main context current and binds the framebuffer, creating it first when there is none.
    void setFramebuffer();
    // Hands the frame to the layer.
    bool presentFramebuffer();
    // A new layer size: the next frame makes the framebuffer again.
    void layoutSubviews(int32_t width, int32_t height);

    void startFrame() override { setFramebuffer(); }
    void finishFrame() override { presentFramebuffer(); }

    // A context shared with the main one, current on the calling thread until released.
    bool createGraphicsContextForLoading();
    bool releaseGraphicsContextForLoading();

    const EAGLLayer& getLayer() const { return mLayer; }
    int32_t getFramebufferWidth() const { return mFramebufferWidth; }
    int32_t getFramebufferHeight() const { return mFramebufferHeight; }
    uint32_t getFramebuffer() const { return mDefaultFramebuffer; }

    // Fills the platform hooks of the loading context (35, 36) with this view's; null clears them.
    static void installLoadingContextHooks(ZEVGLView* view);

private:
    EAGLLayer mLayer;
    std::unique_ptr<EAGLContext> mContext;
    std::unique_ptr<EAGLContext> mLoadingContext;
    uint32_t mDefaultFramebuffer = 0;
    uint32_t mColorRenderbuffer = 0;
    uint32_t mDepthRenderBuffer = 0;
    int32_t mFramebufferWidth = 0;
    int32_t mFramebufferHeight = 0;
};
