#include "frameworks/Metal/MTLRenderCommandEncoder.h"

#include "ZEVEngine/native/core/zev_log.h"

mtl::EncoderState& MTLRenderCommandEncoder::editState() {
    if (mStateShared) {
        mState = std::make_shared<mtl::EncoderState>(*mState);
        mStateShared = false;
    }
    return *mState;
}

void MTLRenderCommandEncoder::setRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state) {
    editState().pipeline = std::move(state);
}

void MTLRenderCommandEncoder::setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, size_t offset, uint32_t index) {
    if (index < mtl::kMaxBufferBindings) editState().vertexBuffers[index] = {std::move(buffer), offset};
}

void MTLRenderCommandEncoder::setFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, size_t offset, uint32_t index) {
    if (index < mtl::kMaxBufferBindings) editState().fragmentBuffers[index] = {std::move(buffer), offset};
}

void MTLRenderCommandEncoder::setFragmentTexture(std::shared_ptr<MTLTexture> texture, uint32_t index) {
    if (index < mtl::kMaxTextureBindings) editState().textures[index] = std::move(texture);
}

void MTLRenderCommandEncoder::setFragmentSamplerState(std::shared_ptr<MTLSamplerState> sampler, uint32_t index) {
    if (index < mtl::kMaxTextureBindings) editState().samplers[index] = std::move(sampler);
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode) { editState().cullMode = mode; }

bool MTLRenderCommandEncoder::canDraw() const {
    if (!mPass) {
        ZEV_LOG_ERROR("Metal: draw after endEncoding is dropped\n");
        return false;
    }
    if (!mState->pipeline) {
        ZEV_LOG_ERROR("Metal: draw without a render pipeline state is dropped\n");
        return false;
    }
    return true;
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, uint32_t vertexStart, uint32_t vertexCount) {
    if (!canDraw() || vertexCount == 0) return;
    mStateShared = true;
    mPass->draws.push_back({mState, type, vertexStart, vertexCount, nullptr, 0, MTLIndexTypeUInt16});
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, uint32_t indexCount,
                                                    MTLIndexType indexType, std::shared_ptr<MTLBuffer> indexBuffer,
                                                    size_t indexBufferOffset) {
    if (!canDraw() || indexCount == 0 || !indexBuffer) return;
    mStateShared = true;
    mPass->draws.push_back({mState, type, 0, indexCount, std::move(indexBuffer), indexBufferOffset, indexType});
}
