#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "frameworks/Metal/RenderCommands.h"

class MTLDevice;

// A drawable of the view: a BGRA8 texture the frame is drawn into, shown once presented.
class CAMetalDrawable {
public:
    explicit CAMetalDrawable(std::shared_ptr<MTLTexture> texture) : mTexture(std::move(texture)) {}

    const std::shared_ptr<MTLTexture>& texture() const { return mTexture; }
    bool isPresented() const { return mPresented; }
    void present() { mPresented = true; }

private:
    std::shared_ptr<MTLTexture> mTexture;
    bool mPresented = false;
};

// The work of one frame: render passes, drawables to present and completion handlers. Committing draws the
// passes (the device's workers share the tiles), presents and then calls the handlers, in that order.
class MTLCommandBuffer {
public:
    explicit MTLCommandBuffer(std::shared_ptr<MTLDevice> device) : mDevice(std::move(device)) {}

    // A new encoder recording into a new pass of this buffer; null after commit.
    std::shared_ptr<MTLRenderCommandEncoder> renderCommandEncoderWithDescriptor(
        const MTLRenderPassDescriptor& descriptor);
    void presentDrawable(std::shared_ptr<CAMetalDrawable> drawable);
    void addCompletedHandler(std::function<void(MTLCommandBuffer&)> handler);
    void commit();
    MTLCommandBufferStatus status() const { return mStatus; }

private:
    std::shared_ptr<MTLDevice> mDevice;
    std::vector<std::unique_ptr<mtl::RenderPass>> mPasses;
    std::vector<std::shared_ptr<MTLRenderCommandEncoder>> mEncoders;
    std::vector<std::shared_ptr<CAMetalDrawable>> mDrawables;
    std::vector<std::function<void(MTLCommandBuffer&)>> mHandlers;
    MTLCommandBufferStatus mStatus = MTLCommandBufferStatusNotEnqueued;
};

class MTLCommandQueue {
public:
    explicit MTLCommandQueue(std::shared_ptr<MTLDevice> device) : mDevice(std::move(device)) {}

    std::shared_ptr<MTLCommandBuffer> commandBuffer() { return std::make_shared<MTLCommandBuffer>(mDevice); }

private:
    std::shared_ptr<MTLDevice> mDevice;
};
