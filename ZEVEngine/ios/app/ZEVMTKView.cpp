/*
 * Runs the Metal side of the view. The refresh timer asks the platform view to draw, which comes
 * back through the delegate to drawFrame. startFrame takes a semaphore permit and fills the shared
 * frame state, the renderer adds its encoder and command buffer and uploads data,
 * commitRenderCommands submits them, and finishFrame copies the picture to the window and clears
 * the state. Every permit taken must be given back once, either by the command buffer's completion
 * or by finishFrame.
 */
#include "ZEVEngine/ios/app/ZEVMTKView.h"

#include <cstring>
#include <utility>

#include "ZEVEngine/ios/app/overlays.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "frameworks/UIKit/UIWindow.h"

namespace {

constexpr int64_t kUploadAlignment = 16;

}  // namespace

std::vector<uint8_t> rgbaPixelsOf(const MTLTexture& texture) {
    const uint32_t w = uint32_t(texture.width());
    const uint32_t h = uint32_t(texture.height());
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    texture.getBytes(pixels.data(), w * 4, MTLRegionMake2D(0, 0, w, h), 0);
    // Swaps the first and third byte of each pixel: BGRA 10, 20, 30, 255 becomes RGBA 30, 20, 10,
    // 255.
    for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

std::unique_ptr<ZEVMTKView> ZEVMTKView::create(const host::HostFolders& folders, int32_t width, int32_t height,
                                               float screenScale) {
    auto device = MTLCreateSystemDefaultDevice();
    if (!device) {
        ZEV_LOG_ERROR("Fail to initialize Metal Device!\n");
        return nullptr;
    }
    return std::unique_ptr<ZEVMTKView>(new ZEVMTKView(folders, width, height, screenScale, std::move(device)));
}

ZEVMTKView::ZEVMTKView(const host::HostFolders& folders, int32_t width, int32_t height, float screenScale,
                       std::shared_ptr<MTLDevice> device)
    : ZEVView(folders, width, height, screenScale) {
    mState.device = std::move(device);
}

ZEVMTKView::~ZEVMTKView() {
    // Shuts down while this class's overrides still work; the direct call after it cleans up when
    // this view is not the current instance.
    invalidate();
    onDestroyGraphics();
}

int32_t ZEVMTKView::onInitGraphics() {
    mState.mtkView = std::make_shared<MTKView>(pixels(getWidth()), pixels(getHeight()), mState.device);
    mState.mtkView->setDelegate(this);
    mState.mtkView->setUserInteractionEnabled(false);
    for (auto& buffer : mCommonBuffers) buffer.reset();
    // One before the first slot: startFrame adds one, so the first frame uses slot 0.
    mCurrentFrameBufferIndex = -1;
    mCurrentBufferOffset = 0;
    return raMetal;
}

void ZEVMTKView::onDestroyGraphics() {
    onStopAnimation();
    for (auto& buffer : mCommonBuffers) buffer.reset();
    mState.storedCommonBuffer.reset();
    // The platform view is shared, so it may outlive this reference; clearing the delegate keeps
    // it from calling a destroyed view.
    if (mState.mtkView) mState.mtkView->setDelegate(nullptr);
    mState.mtkView.reset();
}

void ZEVMTKView::startFrame() {
    // Blocks while three frames are in flight, so the fourth waits until one of them completes.
    mFrameBoundarySemaphore.acquire();
    mSlotAwaitingCommit = true;
    if (Render* render = render::getRender()) {
        render->setScreenSize(pixels(getWidth()), pixels(getHeight()));
    }
    if (mState.mtkView) {
        mState.currentDrawable = mState.mtkView->currentDrawable();
        mState.currentRenderPassDescriptor = mState.mtkView->currentRenderPassDescriptor();
        if (mState.currentRenderPassDescriptor) {
            mState.currentRenderPassDescriptor->colorAttachments[0].clearColor = MTLClearColorMake(0, 0, 0, 1);
        }
    }
    // Slots go round as 0, 1, 2, 0. Writing starts again at offset 0, over the data of the frame
    // that last used the slot.
    mCurrentFrameBufferIndex = (mCurrentFrameBufferIndex + 1) % kNumFrameSlots;
    mCurrentBufferOffset = 0;
    std::shared_ptr<MTLBuffer>& slot = mCommonBuffers[mCurrentFrameBufferIndex];
    // Made on the slot's first use and then kept, including a larger one that
    // writeDataToCommonBuffer put in its place.
    if (!slot && mState.device) {
        slot = mState.device->newBufferWithLength(kInitialCommonBufferLength, MTLResourceCPUCacheModeWriteCombined);
    }
    mState.storedCommonBuffer = slot;
}

int64_t ZEVMTKView::writeDataToCommonBuffer(const void* bytes, uint32_t size) {
    std::shared_ptr<MTLBuffer>& current = mState.storedCommonBuffer;
    // A negative index means that no frame has begun. Null bytes are accepted when the size is 0.
    if (!current || mCurrentFrameBufferIndex < 0 || (size > 0 && !bytes)) return -1;
    // Reaching the end exactly counts as not fitting: with 1048576 bytes, 16 more at offset
    // 1048560 already move to a new buffer.
    if (uint64_t(mCurrentBufferOffset) + size >= current->length()) {
        // Draws recorded so far keep the old buffer alive until the frame completes.
        size_t length = current->length() * 2;
        while (size >= length) length *= 2;
        auto larger = mState.device ? mState.device->newBufferWithLength(length, MTLResourceCPUCacheModeWriteCombined)
                                    : nullptr;
        if (!larger) {
            ZEV_LOG_ERROR("Metal: no upload buffer of %u bytes, %u bytes of frame data dropped\n", unsigned(length),
                          size);
            return -1;
        }
        current = larger;
        mCommonBuffers[mCurrentFrameBufferIndex] = larger;
        // Earlier data is not copied over, as its offsets refer to the old buffer. The offset
        // returned belongs to storedCommonBuffer as it stands after the call, so a caller must
        // read that buffer afterwards.
        mCurrentBufferOffset = 0;
    }
    const int64_t offset = mCurrentBufferOffset;
    if (size > 0) std::memcpy(static_cast<uint8_t*>(current->contents()) + offset, bytes, size);
    // Rounds the next offset up to a multiple of 16: 20 bytes written at 32 end at 52, and the
    // next write starts at 64.
    mCurrentBufferOffset = (offset + int64_t(size) + kUploadAlignment - 1) / kUploadAlignment * kUploadAlignment;
    return offset;
}

void ZEVMTKView::commitRenderCommands() {
    // Metal requires encoding to end before its command buffer is committed.
    if (mState.storedFrameRenderEncoder) mState.storedFrameRenderEncoder->endEncoding();
    if (!mState.storedCommandBuffer) return;
    // From here the completion handler owes the permit, so finishFrame must not release it as
    // well. The present and the handler have to be registered before the commit.
    mSlotAwaitingCommit = false;
    mState.storedCommandBuffer->presentDrawable(mState.currentDrawable);
    mState.storedCommandBuffer->addCompletedHandler([this](MTLCommandBuffer&) { mFrameBoundarySemaphore.release(); });
    mState.storedCommandBuffer->commit();
}

void ZEVMTKView::finishFrame() {
    // A frame that committed nothing has no completion to free its slot: free it here, or the frame after the
    // third would wait for ever.
    if (mSlotAwaitingCommit) mFrameBoundarySemaphore.release();
    mSlotAwaitingCommit = false;
    const std::shared_ptr<CAMetalDrawable>& drawable = mState.currentDrawable;
    if (getWindow() && drawable && drawable->isPresented()) {
        std::vector<uint8_t> shown = rgbaPixelsOf(*drawable->texture());
        const int32_t w = int32_t(drawable->texture()->width());
        const int32_t h = int32_t(drawable->texture()->height());
        host::drawOverlays(*this, shown, w, h);
        getWindow()->present(shown.data(), w, h);
    }
    // Drops this frame's references, so the next frame cannot pick up a stale encoder, command
    // buffer or drawable.
    mState.storedCurrentTexture.reset();
    mState.storedFrameRenderEncoder.reset();
    mState.storedCommandBuffer.reset();
    mState.currentDrawable.reset();
    mState.currentRenderPassDescriptor.reset();
}

void ZEVMTKView::mtkViewDrawableSizeWillChange(MTKView&, int32_t width, int32_t height) {
    if (Render* render = render::getRender()) render->setScreenSize(width, height);
}

void ZEVMTKView::drawInMTKView(MTKView&) { drawFrame(); }

void ZEVMTKView::onStartAnimation() {
    // Ends a running timer first, so a repeated start does not draw twice per interval.
    onStopAnimation();
    mRefresh = RunLoop::main().scheduleTimer(getFrameInterval(), true, [this] {
        if (mState.mtkView) mState.mtkView->draw();
    });
}

void ZEVMTKView::onStopAnimation() {
    RunLoop::main().invalidate(mRefresh);
    mRefresh = 0;
}

void ZEVMTKView::layoutSubviews(int32_t width, int32_t height) {
    ZEVView::layoutSubviews(width, height);
    // The view keeps points while the drawable takes pixels: a width of 1024 at scale 2 gives
    // 2048.
    if (mState.mtkView) mState.mtkView->setDrawableSize(pixels(width), pixels(height));
}

std::vector<uint8_t> ZEVMTKView::getLastFrame() const {
    // An empty result means that nothing has been presented yet or that the graphics are not up.
    if (!mState.mtkView) return {};
    const std::shared_ptr<CAMetalDrawable>& shown = mState.mtkView->lastPresentedDrawable();
    return shown ? rgbaPixelsOf(*shown->texture()) : std::vector<uint8_t>();
}
