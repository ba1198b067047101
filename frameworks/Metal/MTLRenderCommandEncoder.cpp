/*
 * Records draws into a render pass instead of rasterising them. Setters change the current state,
 * and each accepted draw stores a pointer to that state with its own arguments. Draws share one
 * state object until the next setter replaces it with a copy, so state must be set before the draw
 * that needs it.
 */
#include "frameworks/Metal/MTLRenderCommandEncoder.h"

#include <algorithm>

#include "frameworks/Foundation/FrameworkHost.h"

mtl::EncoderState& MTLRenderCommandEncoder::editState() {
    // Copy on write: recorded draws point at this object, so changing it in place would alter them
    // too. Ten draws with no setter between them share one state, and the next setter makes one
    // copy.
    if (mStateShared) {
        mState = std::make_shared<mtl::EncoderState>(*mState);
        mStateShared = false;
    }
    return *mState;
}

template <class T>
const T* MTLRenderCommandEncoder::retain(std::shared_ptr<T> object) {
    const T* raw = object.get();
    if (!raw || !mPass) return raw;
    std::vector<std::shared_ptr<const void>>& held = mPass->retained;
    // The search covers the last four entries, which keeps binding cheap. An object bound again
    // after four others is pushed a second time, which costs just an extra reference.
    const size_t recent = std::min<size_t>(held.size(), 4);
    for (size_t i = held.size() - recent; i < held.size(); ++i) {
        if (held[i].get() == raw) return raw;
    }
    held.push_back(std::move(object));
    return raw;
}

void MTLRenderCommandEncoder::setRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state) {
    editState().pipeline = std::move(state);
}

void MTLRenderCommandEncoder::setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, size_t offset, uint32_t index) {
    if (index >= mtl::kMaxBufferBindings) return;
    mtl::EncoderState& state = editState();
    state.vertexBuffers[index] = {retain(std::move(buffer)), offset};
    // The count is a high-water mark: binding index 3 alone makes it 4, and binding null later
    // does not lower it.
    state.vertexBufferCount = std::max(state.vertexBufferCount, index + 1);
}

void MTLRenderCommandEncoder::setFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, size_t offset, uint32_t index) {
    if (index >= mtl::kMaxBufferBindings) return;
    mtl::EncoderState& state = editState();
    state.fragmentBuffers[index] = {retain(std::move(buffer)), offset};
    state.fragmentBufferCount = std::max(state.fragmentBufferCount, index + 1);
}

void MTLRenderCommandEncoder::setFragmentTexture(std::shared_ptr<MTLTexture> texture, uint32_t index) {
    if (index < mtl::kMaxTextureBindings) editState().textures[index] = retain(std::move(texture));
}

void MTLRenderCommandEncoder::setFragmentSamplerState(std::shared_ptr<MTLSamplerState> sampler, uint32_t index) {
    if (index < mtl::kMaxTextureBindings) editState().samplers[index] = retain(std::move(sampler));
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode) { editState().cullMode = mode; }

bool MTLRenderCommandEncoder::canDraw() const {
    if (!mPass) {
        FW_LOG_ERROR("Metal: draw after endEncoding is dropped\n");
        return false;
    }
    if (!mState->pipeline) {
        FW_LOG_ERROR("Metal: draw without a render pipeline state is dropped\n");
        return false;
    }
    return true;
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, uint32_t vertexStart, uint32_t vertexCount) {
    if (!canDraw() || vertexCount == 0) return;
    // From here the recorded draw holds mState too, so the next setter has to copy.
    mStateShared = true;
    mPass->draws.push_back({mState, type, vertexStart, vertexCount, nullptr, 0, MTLIndexTypeUInt16});
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, uint32_t indexCount,
                                                    MTLIndexType indexType, std::shared_ptr<MTLBuffer> indexBuffer,
                                                    size_t indexBufferOffset) {
    if (!canDraw() || indexCount == 0 || !indexBuffer) return;
    mStateShared = true;
    // The index count takes the place where drawPrimitives puts its vertex count, with a start of
    // 0.
    mPass->draws.push_back({mState, type, 0, indexCount, std::move(indexBuffer), indexBufferOffset, indexType});
}
