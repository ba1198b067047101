#pragma once

#include <cstdint>
#include <memory>
#include <semaphore>
#include <vector>

#include "ZEVEngine/ios/app/ZEVView.h"
#include "frameworks/Metal/MetalFrameHost.h"
#include "frameworks/UIKit/RunLoop.h"

// The Metal view: holds the platform Metal view, whose refresh draws the frames while animating, and the frame
// state the renderer's Metal back-end reads and writes, with three frame slots in flight, each with its own
// upload buffer. Each presented frame also goes to the window, when there is one. Main thread only, except the
// command buffer's completion, which only frees a slot.
class ZEVMTKView final : public ZEVView, public MetalFrameHost, public MTKViewDelegate {
public:
    static constexpr int32_t kNumFrameSlots = 3;
    static constexpr size_t kInitialCommonBufferLength = 1048576;

    // Null (logged "Fail to initialize Metal Device!") when the system has no Metal device; the view is then not
    // made and does not become the view instance. Size in points.
    static std::unique_ptr<ZEVMTKView> create(const host::HostFolders& folders, int32_t width, int32_t height,
                                              float screenScale = 1.0f);
    ~ZEVMTKView() override;

    // Makes the platform Metal view and the frame slots; answers the render API, 1.
    int32_t onInitGraphics() override;
    void onDestroyGraphics() override;
    // Waits for a free slot, hands the renderer the pixel size and takes the drawable, its pass and the slot's
    // upload buffer.
    void startFrame() override;
    void finishFrame() override;
    // The platform view's refresh runs while animating: a stopped view draws nothing in the background.
    void onStartAnimation() override;
    void onStopAnimation() override;
    // A new size in points: the platform view's drawable follows.
    void layoutSubviews(int32_t width, int32_t height) override;
    std::vector<uint8_t> getLastFrame() const override;

    MetalFrameState& frameState() override { return mState; }
    // Data that does not fit (its end reaching the buffer's) moves the rest of the frame to a buffer twice as
    // large, kept for the slot; the old one lives on with the frame's commands. -1 only when no buffer can be made.
    int64_t writeDataToCommonBuffer(const void* bytes, uint32_t size) override;
    void commitRenderCommands() override;

    void mtkViewDrawableSizeWillChange(MTKView& view, int32_t width, int32_t height) override;
    // One frame of the view (drawFrame).
    void drawInMTKView(MTKView& view) override;

    bool isRefreshing() const { return mRefresh != 0; }
    int64_t getCurrentFrameBufferIndex() const { return mCurrentFrameBufferIndex; }
    int64_t getCurrentBufferOffset() const { return mCurrentBufferOffset; }
    // The upload buffer of a slot, null before the slot's first frame.
    const std::shared_ptr<MTLBuffer>& getCommonBuffer(int32_t slot) const { return mCommonBuffers[slot]; }

private:
    ZEVMTKView(const host::HostFolders& folders, int32_t width, int32_t height, float screenScale,
               std::shared_ptr<MTLDevice> device);
    int32_t pixels(int32_t points) const { return int32_t(float(points) * getContentScaleFactor()); }

    MetalFrameState mState;
    std::counting_semaphore<kNumFrameSlots> mFrameBoundarySemaphore{kNumFrameSlots};
    std::shared_ptr<MTLBuffer> mCommonBuffers[kNumFrameSlots];
    int64_t mCurrentFrameBufferIndex = -1;
    int64_t mCurrentBufferOffset = 0;
    bool mSlotAwaitingCommit = false;
    RunLoop::TimerId mRefresh = 0;
};

// The pixels of a BGRA8 texture as RGBA rows from the top.
std::vector<uint8_t> rgbaPixelsOf(const MTLTexture& texture);
