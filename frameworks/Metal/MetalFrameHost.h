#pragma once

#include <cstdint>
#include <memory>

#include "frameworks/Metal/MTKView.h"
#include "frameworks/Metal/MTLRenderCommandEncoder.h"

// The frame state a Metal view shares with the renderer's Metal back-end: the view sets the device, the frame's
// drawable, pass and upload buffer; the back-end stores its library, pipeline description, encoder, texture,
// sampler and command buffer. Main thread only.
struct MetalFrameState {
    std::shared_ptr<MTKView> mtkView;
    std::shared_ptr<MTLDevice> device;
    std::shared_ptr<MTLRenderPassDescriptor> currentRenderPassDescriptor;
    std::shared_ptr<CAMetalDrawable> currentDrawable;
    std::shared_ptr<MTLLibrary> storedDefaultLibrary;
    std::shared_ptr<MTLRenderPipelineDescriptor> storedPipelineStateDescriptor;
    uint32_t pipelineDescriptorType = 0;
    std::shared_ptr<MTLRenderCommandEncoder> storedFrameRenderEncoder;
    std::shared_ptr<MTLTexture> storedCurrentTexture;
    std::shared_ptr<MTLSamplerState> storedSamplerState;
    std::shared_ptr<MTLCommandBuffer> storedCommandBuffer;
    std::shared_ptr<MTLBuffer> storedCommonBuffer;
};

// The platform's one Metal view as the back-end sees it.
class MetalFrameHost {
public:
    // The view that draws with Metal, null when there is none.
    static MetalFrameHost* get();

    virtual MetalFrameState& frameState() = 0;
    // Copies bytes into the frame's upload buffer: the offset where they now lie in storedCommonBuffer, or -1.
    virtual int64_t writeDataToCommonBuffer(const void* bytes, uint32_t size) = 0;
    // Ends the frame's encoding, presents its drawable and commits it.
    virtual void commitRenderCommands() = 0;

protected:
    MetalFrameHost();
    virtual ~MetalFrameHost();
    MetalFrameHost(const MetalFrameHost&) = delete;
    MetalFrameHost& operator=(const MetalFrameHost&) = delete;
};
