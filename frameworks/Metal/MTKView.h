#pragma once

#include <cstdint>
#include <memory>

#include "frameworks/Metal/MTLDevice.h"

class MTKView;

class MTKViewDelegate {
public:
    virtual void mtkViewDrawableSizeWillChange(MTKView& view, int32_t width, int32_t height) = 0;
    virtual void drawInMTKView(MTKView& view) = 0;

protected:
    virtual ~MTKViewDelegate() = default;
};

// The platform's Metal view: a drawable of its pixel size per frame and the render pass that draws into it.
class MTKView {
public:
    // Size in pixels.
    MTKView(int32_t width, int32_t height, std::shared_ptr<MTLDevice> device);

    const std::shared_ptr<MTLDevice>& device() const { return mDevice; }
    void setDelegate(MTKViewDelegate* delegate) { mDelegate = delegate; }
    void setUserInteractionEnabled(bool enabled) { mUserInteraction = enabled; }
    bool isUserInteractionEnabled() const { return mUserInteraction; }

    int32_t drawableWidth() const { return mWidth; }
    int32_t drawableHeight() const { return mHeight; }
    // A new size: the delegate hears of it, the next drawable has it.
    void setDrawableSize(int32_t width, int32_t height);

    // The frame's drawable: a fresh one once the last was presented, after a resize or when there is none.
    std::shared_ptr<CAMetalDrawable> currentDrawable();
    // A pass clearing the current drawable to the clear colour; null without a drawable.
    std::shared_ptr<MTLRenderPassDescriptor> currentRenderPassDescriptor();
    // The last drawable shown, null before the first.
    const std::shared_ptr<CAMetalDrawable>& lastPresentedDrawable();

    // One display refresh: the delegate draws.
    void draw();

private:
    // The drawable presented last makes way for the newly presented one; its texture, when nobody else holds it,
    // is kept for the next drawable (as a layer's small pool of drawables), so frames allocate no image.
    void retirePresented();

    std::shared_ptr<MTLDevice> mDevice;
    MTKViewDelegate* mDelegate = nullptr;
    bool mUserInteraction = true;
    int32_t mWidth;
    int32_t mHeight;
    std::shared_ptr<CAMetalDrawable> mDrawable;
    std::shared_ptr<MTLRenderPassDescriptor> mPassDescriptor;
    std::shared_ptr<CAMetalDrawable> mPresented;
    std::shared_ptr<MTLTexture> mSpare;
};
