#pragma once

#include <cstdint>
#include <memory>

#include "ZEVEngine/ios/app/ZEVMTKView.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/image.h"

namespace support {

// The shell's Metal view on the Metal stand-in for one test, with the event bus and, unless told otherwise, the
// renderer on API 1. The size is in pixels (content scale 1).
class MetalRig final : public RenderRig {
public:
    explicit MetalRig(int32_t width = 64, int32_t height = 64, bool startRenderer = true);
    ~MetalRig() override;
    MetalRig(const MetalRig&) = delete;
    MetalRig& operator=(const MetalRig&) = delete;

    bool ok() const override { return mOk; }
    ZEVMTKView& view() { return *mView; }
    bool startRenderer();
    void stopRenderer();

    void startFrame() override { mView->startFrame(); }
    // The frame's drawable (committed by the renderer's endFrame), BGRA turned to RGBA.
    Image readPixels() override;
    void finishFrame() override { mView->finishFrame(); }
    // One engine frame (app::draw) and its picture.
    Image drawFrame() override;

private:
    std::unique_ptr<ZEVMTKView> mView;
    bool mOk = false;
    bool mRendererStarted = false;
};

// The pixels of a BGRA8 texture as an RGBA picture.
Image imageOfTexture(const MTLTexture& texture);

}  // namespace support
