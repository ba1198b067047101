#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frameworks/Metal/MTLBuffer.h"
#include "frameworks/Metal/MTLFunctionABI.h"
#include "frameworks/Metal/MTLRenderPipeline.h"
#include "frameworks/Metal/MTLSamplerState.h"
#include "frameworks/Metal/MTLTexture.h"

// What a render encoder records and a committed command buffer draws.
namespace mtl {

// Bindings point at objects the pass keeps alive (RenderPass::retained), so that a draw's copy of the state is
// cheap to make.
struct BufferBinding {
    const MTLBuffer* buffer = nullptr;
    size_t offset = 0;

    BufferView view() const {
        if (!buffer || offset >= buffer->length()) return {};
        return {static_cast<const uint8_t*>(buffer->contents()) + offset, buffer->length() - offset};
    }
};

// The encoder's state at a draw. Draws share one until the encoder changes something.
struct EncoderState {
    std::shared_ptr<MTLRenderPipelineState> pipeline;
    std::array<BufferBinding, kMaxBufferBindings> vertexBuffers;
    std::array<BufferBinding, kMaxBufferBindings> fragmentBuffers;
    // One past the highest index bound: the bindings a draw reads.
    uint32_t vertexBufferCount = 0;
    uint32_t fragmentBufferCount = 0;
    std::array<const MTLTexture*, kMaxTextureBindings> textures{};
    std::array<const MTLSamplerState*, kMaxTextureBindings> samplers{};
    MTLCullMode cullMode = MTLCullModeNone;
};

struct DrawCommand {
    std::shared_ptr<const EncoderState> state;
    MTLPrimitiveType primitive;
    uint32_t vertexStart;
    uint32_t count;  // vertices, or indices when indexBuffer is set
    std::shared_ptr<MTLBuffer> indexBuffer;
    size_t indexOffset = 0;
    MTLIndexType indexType = MTLIndexTypeUInt16;
};

struct RenderPass {
    MTLRenderPassDescriptor descriptor;
    std::vector<DrawCommand> draws;
    // Everything the draws' bindings point at, held until the pass is drawn.
    std::vector<std::shared_ptr<const void>> retained;
};

class TileWorkers;

// Draws a pass into its colour attachment (8-bit BGRA): clip, viewport, culling, the top-left fill rule,
// perspective-correct varyings, 1-pixel lines, square points, blending; tiles shared by the workers.
void rasterize(const RenderPass& pass, TileWorkers& workers);

}  // namespace mtl
