/*
 * Sets up Metal drawing and opens and commits each frame. init takes the device from
 * MetalFrameHost and prepares two pipeline descriptors and a command queue, and beginFrame then
 * makes the command buffer and encoder that meshes, shaders and textures draw through. Much of the
 * state is passed on through the host's MetalFrameState: the blend mode and filter chosen here are
 * stored there and picked up by ShaderMT::bind. endFrame has the host commit the commands.
 */
#include "ZEVEngine/native/graphics/render/MT/RenderMT.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/render/MT/mt_tables.h"

RenderMT::~RenderMT() {
    for (auto& sampler : mSamplers) sampler.reset();
    mCommandQueue.reset();
    mNormalDescriptor.reset();
    mAdditiveDescriptor.reset();
    // The host's frame state holds shared references of its own, so resetting the members alone
    // would not let these objects go.
    if (MetalFrameHost* view = MetalFrameHost::get()) {
        MetalFrameState& state = view->frameState();
        state.storedSamplerState.reset();
        state.storedPipelineStateDescriptor.reset();
        // The value 2 stands for no descriptor: ShaderMT::bind accepts only 0 and 1.
        state.pipelineDescriptorType = 2;
        state.storedFrameRenderEncoder.reset();
    }
    mDevice.reset();
}

bool RenderMT::init() {
    if (!Render::init()) return false;
    MetalFrameHost* view = MetalFrameHost::get();
    if (!view || !view->frameState().device) {
        ZEV_LOG_ERROR("Fail to initialize Metal render: there is no Metal view with a device!\n");
        return false;
    }
    MetalFrameState& state = view->frameState();
    mDevice = state.device;
    mNormalDescriptor = std::make_shared<MTLRenderPipelineDescriptor>();
    mNormalDescriptor->label = "ZEVMetalPipeline";
    mNormalDescriptor->sampleCount = 1;
    MTLRenderPipelineColorAttachmentDescriptor& color = mNormalDescriptor->colorAttachments[0];
    color.pixelFormat = MTLPixelFormatBGRA8Unorm;
    color.blendingEnabled = true;
    color.rgbBlendOperation = MTLBlendOperationAdd;
    color.alphaBlendOperation = MTLBlendOperationAdd;
    // Normal blending weighs source by its alpha and target by the rest: source 1.0 with alpha
    // 0.25 over 0.4 gives 0.25 + 0.3 = 0.55. The additive set-up below keeps the whole target and
    // gives 0.65.
    color.sourceRGBBlendFactor = MTLBlendFactorSourceAlpha;
    color.sourceAlphaBlendFactor = MTLBlendFactorSourceAlpha;
    color.destinationRGBBlendFactor = MTLBlendFactorOneMinusSourceAlpha;
    color.destinationAlphaBlendFactor = MTLBlendFactorOneMinusSourceAlpha;
    // Copied once the normal descriptor is filled in, so that only the target factors remain to be
    // changed.
    mAdditiveDescriptor = mNormalDescriptor->copy();
    mAdditiveDescriptor->colorAttachments[0].destinationRGBBlendFactor = MTLBlendFactorOne;
    mAdditiveDescriptor->colorAttachments[0].destinationAlphaBlendFactor = MTLBlendFactorOne;
    mCommandQueue = mDevice->newCommandQueue();
    state.storedPipelineStateDescriptor = mNormalDescriptor;
    state.pipelineDescriptorType = 0;
    for (auto& sampler : mSamplers) sampler.reset();
    return true;
}

void RenderMT::beginFrame() {
    Render::beginFrame();
    MetalFrameHost* view = MetalFrameHost::get();
    if (!view || !mCommandQueue) return;
    MetalFrameState& state = view->frameState();
    state.storedCommandBuffer = mCommandQueue->commandBuffer();
    // Without a pass descriptor no new encoder is made for the frame.
    if (state.currentRenderPassDescriptor) {
        state.storedFrameRenderEncoder =
            state.storedCommandBuffer->renderCommandEncoderWithDescriptor(*state.currentRenderPassDescriptor);
    }
    // Has to follow the making of the encoder, since the sampler is also handed to it directly.
    setTextureFilter(tfLinear, tfLinear);
}

void RenderMT::endFrame() {
    if (MetalFrameHost* view = MetalFrameHost::get()) view->commitRenderCommands();
    Render::endFrame();
    // Forgets the frame's filters; the next beginFrame sets linear ones again.
    mMinFilter = tfNotSet;
    mMagFilter = tfNotSet;
}

void RenderMT::setTextureFilter(int32_t min, int32_t mag) {
    // With filter values 0 and 1 the four pairs fill slots 0 to 3: min 1 and mag 0 give slot 2,
    // nearest when shrinking and linear when enlarging.
    const int32_t index = min * 2 + mag;
    if (min < 0 || mag < 0 || index >= int32_t(kNumSamplers)) {
        ZEV_ASSERT(!"WTF?!");
        return;
    }
    MetalFrameHost* view = MetalFrameHost::get();
    if (!view || !mDevice) return;
    // Each sampler is made on first use and kept for later frames.
    if (!mSamplers[index]) {
        MTLSamplerDescriptor descriptor;
        descriptor.minFilter = mt::samplerFilter(min);
        descriptor.magFilter = mt::samplerFilter(mag);
        descriptor.sAddressMode = MTLSamplerAddressModeClampToEdge;
        descriptor.tAddressMode = MTLSamplerAddressModeClampToEdge;
        mSamplers[index] = mDevice->newSamplerStateWithDescriptor(descriptor);
    }
    MetalFrameState& state = view->frameState();
    state.storedSamplerState = mSamplers[index];
    // The encoder takes it at once too: a filter set while the same shader stays bound must still apply.
    if (state.storedFrameRenderEncoder) state.storedFrameRenderEncoder->setFragmentSamplerState(mSamplers[index], 0);
    mMinFilter = min;
    mMagFilter = mag;
}

// Only stores the choice for the shaders: the encoder is not touched, so a new mode takes effect
// at the next ShaderMT::bind.
void RenderMT::setBlendMode(int32_t mode) {
    if (mode == mBlendMode) return;
    MetalFrameHost* view = MetalFrameHost::get();
    if (view && (mode == bmNormal || mode == bmAdditive)) {
        MetalFrameState& state = view->frameState();
        state.storedPipelineStateDescriptor = mode == bmNormal ? mNormalDescriptor : mAdditiveDescriptor;
        // The mode doubles as the index into each shader's array of pipeline states.
        state.pipelineDescriptorType = uint32_t(mode);
    }
    // Other modes keep whichever set-up was stored last.
    mBlendMode = mode;
}

void RenderMT::setBlendFunc(int32_t, int32_t) {}

void RenderMT::setDepthTest(bool, bool) {}

void RenderMT::setDepthWrite(bool) {}

// The setting goes to the open encoder and is not stored, so it has to be given again once another
// encoder is made.
void RenderMT::setCullFace(bool enable) {
    MetalFrameHost* view = MetalFrameHost::get();
    if (!view) return;
    if (const auto& encoder = view->frameState().storedFrameRenderEncoder) {
        encoder->setCullMode(enable ? MTLCullModeBack : MTLCullModeNone);
    }
}

bool RenderMT::checkError(const char*, int) { return true; }

namespace mt {

Render* createRender() { return new RenderMT; }

}  // namespace mt
