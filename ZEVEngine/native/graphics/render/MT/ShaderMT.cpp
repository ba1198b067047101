/*
 * Looks up shader functions by name in the default Metal library and turns them into pipeline
 * states. getShaderBackend loads that library into the host's frame state, so it has to run before
 * a shader is created. bind combines the functions with the blend descriptor that RenderMT stored,
 * keeps the result per blend type, and gives the encoder the pipeline, texture and sampler.
 * Uniform data travels through the host's common buffer.
 */
#include "ZEVEngine/native/graphics/render/MT/ShaderMT.h"

#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/render/MT/mt_tables.h"

namespace {

Shader* createShaderMT() { return new ShaderMT; }

void destroyShaderMT(Shader* shader) { delete static_cast<ShaderMT*>(shader); }

void shutdownShaderMT() {
    if (MetalFrameHost* view = MetalFrameHost::get()) view->frameState().storedDefaultLibrary.reset();
}

const ShaderBackend kBackend = {createShaderMT, destroyShaderMT, shutdownShaderMT};

}  // namespace

// The two source arguments carry function names here, not program text; their lengths and the
// attribute names are not used.
void ShaderMT::createImpl(const char* vertexName, uint32_t, const char* fragmentName, uint32_t,
                          const VertexLayout& layout, const char* const*, uint32_t) {
    // A second call leaves the first functions in place but changes the state to ssCreatedTwice.
    if (mCreated) {
        ZEV_LOG_ERROR("Create shader handle fail, because its already exists!\n");
        mState = ssCreatedTwice;
        return;
    }
    // Set before the lookup, so a failed creation uses up the object too.
    mCreated = true;
    MetalFrameHost* view = MetalFrameHost::get();
    const std::shared_ptr<MTLLibrary> library = view ? view->frameState().storedDefaultLibrary : nullptr;
    if (library) {
        mVertexFunction = library->newFunctionWithName(vertexName);
        mFragmentFunction = library->newFunctionWithName(fragmentName);
    }
    if (!mVertexFunction || !mFragmentFunction) {
        ZEV_LOG_ERROR("Failed create shader '%s', mVertextFunction(%s), mFragmentFunction(%s)\n", getName(),
                      mVertexFunction ? mVertexFunction->name() : "(null)",
                      mFragmentFunction ? mFragmentFunction->name() : "(null)");
        // A shader without its functions can never draw: it fails now, as a stage that does not compile.
        mState = ssCompileFailed;
    }
    mLayout = layout;
}

void ShaderMT::bind(const void*) {
    MetalFrameHost* view = MetalFrameHost::get();
    if (!view) return;
    MetalFrameState& state = view->frameState();
    const uint32_t type = state.pipelineDescriptorType;
    // The renderer's destructor leaves 2 here, which would lie past the end of mPipelineStates.
    if (type >= 2) {
        __zev_assert(__FILE__, __LINE__, "mtkView.pipelineDescriptorType < ARR_SZ(mPipelineStates)");
        return;
    }
    if (!mPipelineStates[type]) {
        // This text is logged as it stands when the descriptor or the device is missing, since the
        // device call that takes the string is then skipped.
        std::string error = "no pipeline description";
        if (state.storedPipelineStateDescriptor && state.device) {
            // The descriptor is shared by all shaders, so the functions are written into it right
            // before the state is built. A finished state is kept, and later binds with the same
            // blend type skip this.
            state.storedPipelineStateDescriptor->vertexFunction = mVertexFunction;
            state.storedPipelineStateDescriptor->fragmentFunction = mFragmentFunction;
            mPipelineStates[type] =
                state.device->newRenderPipelineStateWithDescriptor(*state.storedPipelineStateDescriptor, error);
        }
        if (!mPipelineStates[type]) {
            ZEV_LOG_ERROR("Failed to create pipeline state, error %s\n", error.c_str());
            // The slot stays null, so the next bind tries to build the state again.
            mState = ssLinkFailed;
            ZEV_ASSERT(!"Metal API error!");
            return;
        }
    }
    if (const auto& encoder = state.storedFrameRenderEncoder) {
        encoder->setRenderPipelineState(mPipelineStates[type]);
        // Texture and sampler come from the frame state, so those chosen before this shader was
        // bound still reach the encoder.
        encoder->setFragmentTexture(state.storedCurrentTexture, 0);
        encoder->setFragmentSamplerState(state.storedSamplerState, 0);
    }
}

void ShaderMT::unbind() {}

// Uniforms are addressed by buffer index and not by name; setUniformParam ignores the -1 returned
// here.
int32_t ShaderMT::getUniformID(const char*) { return -1; }

void ShaderMT::setUniformParam(int32_t index, const void* data, int32_t type, int32_t count, bool fragmentStage) {
    if (index < 0 || type == utSampler) return;
    const int32_t size = mt::uniformSize(type);
    if (size < 0) {
        ZEV_ASSERT(0);
        return;
    }
    MetalFrameHost* view = MetalFrameHost::get();
    if (!view || !data || count <= 0) return;
    // The elements are sent as one tight block: 3 of a 64-byte type take 192 bytes.
    const int64_t offset = view->writeDataToCommonBuffer(data, uint32_t(size) * uint32_t(count));
    MetalFrameState& state = view->frameState();
    if (offset < 0 || !state.storedFrameRenderEncoder) return;
    if (fragmentStage) {
        state.storedFrameRenderEncoder->setFragmentBuffer(state.storedCommonBuffer, size_t(offset), uint32_t(index));
    } else {
        state.storedFrameRenderEncoder->setVertexBuffer(state.storedCommonBuffer, size_t(offset), uint32_t(index));
    }
}

int32_t ShaderMT::getAttribLocation(uint32_t) const { return -1; }

namespace mt {

// Also loads the default library, for which the host must already have its device. Without the
// library, createImpl ends in ssCompileFailed.
const ShaderBackend* getShaderBackend() {
    if (MetalFrameHost* view = MetalFrameHost::get()) {
        MetalFrameState& state = view->frameState();
        if (state.device) state.storedDefaultLibrary = state.device->newDefaultLibrary();
    }
    return &kBackend;
}

}  // namespace mt
