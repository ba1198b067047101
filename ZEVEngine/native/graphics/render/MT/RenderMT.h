#pragma once

#include <memory>

#include "ZEVEngine/native/graphics/Render.h"
#include "frameworks/Metal/MetalFrameHost.h"

// The Metal renderer: draws through the platform's one Metal view (found anew each time, so a view that is
// gone is never reached), which owns the frame's command buffer, encoder and upload buffer. Two blend set-ups only, normal (type 0) and additive (type 1).
class RenderMT final : public Render {
public:
    static constexpr uint32_t kNumSamplers = 4;

    RenderMT() = default;
    ~RenderMT() override;

    int32_t getAPI() const override { return raMetal; }
    void beginFrame() override;
    void endFrame() override;
    void setTextureFilter(int32_t min, int32_t mag) override;
    bool init() override;
    bool hasTarget() const override { return mDevice != nullptr; }
    void setBlendMode(int32_t mode) override;
    void setBlendFunc(int32_t src, int32_t dst) override;
    void setDepthTest(bool enable, bool clearDepth) override;
    void setDepthWrite(bool enable) override;
    void setCullFace(bool enable) override;
    bool checkError(const char* file, int line) override;

private:
    std::shared_ptr<MTLDevice> mDevice;
    std::shared_ptr<MTLCommandQueue> mCommandQueue;
    std::shared_ptr<MTLRenderPipelineDescriptor> mNormalDescriptor;
    std::shared_ptr<MTLRenderPipelineDescriptor> mAdditiveDescriptor;
    std::shared_ptr<MTLSamplerState> mSamplers[kNumSamplers];
};

namespace mt {

Render* createRender();

}  // namespace mt
