#pragma once

#include <cstdint>
#include <memory>

#include "ZEVEngine/ios/app/ZEVView.h"
#include "frameworks/EAGL/EAGLContext.h"
#include "frameworks/UIKit/RunLoop.h"

// The OpenGL ES view: owns the main context, the framebuffer the engine draws into (RGBA8 colour from the
// offscreen layer, 16-bit depth), the loading context of the resource loader's worker, and the display link that
// drives the frames while animating. Each presented frame also goes to the window, when there is one. Main thread
// only, except the loading context, which belongs to the thread that made it.
class ZEVGLView final : public ZEVView {
public:
    // The view and its layer, in pixels.
    ZEVGLView(const host::HostFolders& folders, int32_t width, int32_t height);
    ~ZEVGLView() override;

    // Makes the main context current; answers the render API: 0 OpenGL ES, 3 failure.
    int32_t onInitGraphics() override;
    void onDestroyGraphics() override;
    void onStartAnimation() override;
    void onStopAnimation() override;
    void startFrame() override { setFramebuffer(); }
    void finishFrame() override { presentFramebuffer(); }
    void checkForContextLost() override { setFramebuffer(); }
    // A context shared with the main one, current on the calling thread until released.
    bool createGraphicsContextForLoading() override;
    bool releaseGraphicsContextForLoading() override;
    // A new layer size: the next frame makes the framebuffer again.
    void layoutSubviews(int32_t width, int32_t height) override;

    bool hasFrameBuffer() const { return mDefaultFramebuffer != 0; }
    // With the main context current: framebuffer, colour and depth renderbuffers; tells the renderer the size.
    void createFramebuffer();
    void destroyFramebuffer();
    // Makes the main context current and binds the framebuffer, creating it first when there is none.
    void setFramebuffer();
    // Hands the frame to the layer and the window.
    bool presentFramebuffer();

    std::vector<uint8_t> getLastFrame() const override { return mLayer.getPresentedPixels(); }
    const EAGLLayer& getLayer() const { return mLayer; }
    int32_t getFramebufferWidth() const { return mFramebufferWidth; }
    int32_t getFramebufferHeight() const { return mFramebufferHeight; }
    uint32_t getFramebuffer() const { return mDefaultFramebuffer; }
    bool hasDisplayLink() const { return mDisplayLink != 0; }

private:
    EAGLLayer mLayer;
    std::unique_ptr<EAGLContext> mContext;
    std::unique_ptr<EAGLContext> mLoadingContext;
    uint32_t mDefaultFramebuffer = 0;
    uint32_t mColorRenderbuffer = 0;
    uint32_t mDepthRenderBuffer = 0;
    int32_t mFramebufferWidth = 0;
    int32_t mFramebufferHeight = 0;
    RunLoop::TimerId mDisplayLink = 0;
};
