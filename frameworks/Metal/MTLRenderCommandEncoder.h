#pragma once

#include <memory>

#include "frameworks/Metal/RenderCommands.h"

// Records the draws of one render pass; the command buffer draws them when committed.
class MTLRenderCommandEncoder {
public:
    explicit MTLRenderCommandEncoder(mtl::RenderPass* pass) : mPass(pass) {}

    void setRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state);
    void setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, size_t offset, uint32_t index);
    void setFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, size_t offset, uint32_t index);
    void setFragmentTexture(std::shared_ptr<MTLTexture> texture, uint32_t index);
    void setFragmentSamplerState(std::shared_ptr<MTLSamplerState> sampler, uint32_t index);
    void setCullMode(MTLCullMode mode);
    void drawPrimitives(MTLPrimitiveType type, uint32_t vertexStart, uint32_t vertexCount);
    void drawIndexedPrimitives(MTLPrimitiveType type, uint32_t indexCount, MTLIndexType indexType,
                               std::shared_ptr<MTLBuffer> indexBuffer, size_t indexBufferOffset);
    void endEncoding() { mPass = nullptr; }

    bool isEnded() const { return mPass == nullptr; }
    MTLCullMode cullMode() const { return mState->cullMode; }
    const mtl::EncoderState& state() const { return *mState; }

private:
    // The state to change: a copy once a draw holds the current one.
    mtl::EncoderState& editState();
    // False (the draw dropped) after the end of encoding or without a pipeline state.
    bool canDraw() const;
    // The object, held by the pass from now on; a recently bound one is not held twice.
    template <class T>
    const T* retain(std::shared_ptr<T> object);

    mtl::RenderPass* mPass;
    std::shared_ptr<mtl::EncoderState> mState = std::make_shared<mtl::EncoderState>();
    bool mStateShared = false;
};
