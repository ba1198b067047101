/*
 * Collects passes, drawables and handlers, and does all the work inside commit, on the thread that
 * calls it apart from the device's workers. The status guards the order: encoders are given out
 * only before commit, and a second commit is refused.
 */
#include "frameworks/Metal/MTLCommandBuffer.h"

#include "frameworks/Foundation/FrameworkHost.h"
#include "frameworks/Metal/MTLDevice.h"
#include "frameworks/Metal/MTLRenderCommandEncoder.h"

std::shared_ptr<MTLRenderCommandEncoder> MTLCommandBuffer::renderCommandEncoderWithDescriptor(
    const MTLRenderPassDescriptor& descriptor) {
    if (mStatus != MTLCommandBufferStatusNotEnqueued) return nullptr;
    // Each pass has its own allocation, so the encoder's raw pointer stays good when the vector
    // grows. It ends when commit clears the passes.
    mPasses.push_back(std::make_unique<mtl::RenderPass>());
    mPasses.back()->descriptor = descriptor;
    mEncoders.push_back(std::make_shared<MTLRenderCommandEncoder>(mPasses.back().get()));
    return mEncoders.back();
}

void MTLCommandBuffer::presentDrawable(std::shared_ptr<CAMetalDrawable> drawable) {
    if (drawable) mDrawables.push_back(std::move(drawable));
}

void MTLCommandBuffer::addCompletedHandler(std::function<void(MTLCommandBuffer&)> handler) {
    if (handler) mHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::commit() {
    if (mStatus != MTLCommandBufferStatusNotEnqueued) {
        FW_LOG_ERROR("Metal: a command buffer is committed once\n");
        return;
    }
    // Set before any work, so a nested commit or a new encoder is refused from here on.
    mStatus = MTLCommandBufferStatusCommitted;
    for (const auto& encoder : mEncoders) {
        if (!encoder->isEnded()) FW_LOG_ERROR("Metal: command buffer committed with an encoder still encoding\n");
        encoder->endEncoding();
    }
    // Passes are drawn in the order their encoders were made.
    for (const auto& pass : mPasses) mtl::rasterize(*pass, mDevice->workers());
    for (const auto& drawable : mDrawables) drawable->present();
    mStatus = MTLCommandBufferStatusCompleted;
    // What the frame held (old upload buffers among it) is let go before the handlers free its slot.
    mPasses.clear();
    mEncoders.clear();
    // Moved to a local list, so a handler that adds another handler does not disturb this loop.
    auto handlers = std::move(mHandlers);
    for (auto& handler : handlers) handler(*this);
}
