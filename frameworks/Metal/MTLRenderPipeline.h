/*
 * Describes render pipelines and render passes. A caller fills in a pipeline descriptor, and the
 * state built from it copies the label, function entries and colour attachment, so later edits to
 * the descriptor don't reach it. The pass descriptor separately names the texture to draw to and
 * how its contents start.
 */
#pragma once

#include <memory>
#include <string>

#include "frameworks/Metal/MTLLibrary.h"
#include "frameworks/Metal/MTLTypes.h"

// The default factors, One for the source and Zero for the destination under Add, give source * 1
// + destination * 0: the new colour replaces the old.
struct MTLRenderPipelineColorAttachmentDescriptor {
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    MTLBlendOperation rgbBlendOperation = MTLBlendOperationAdd;
    MTLBlendOperation alphaBlendOperation = MTLBlendOperationAdd;
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationRGBBlendFactor = MTLBlendFactorZero;
    MTLBlendFactor destinationAlphaBlendFactor = MTLBlendFactorZero;
};

// What a pipeline state is made from. A copy is independent of the original (the platform's copy).
class MTLRenderPipelineDescriptor {
public:
    std::string label;
    uint32_t sampleCount = 1;
    std::shared_ptr<MTLFunction> vertexFunction;
    std::shared_ptr<MTLFunction> fragmentFunction;
    MTLRenderPipelineColorAttachmentDescriptor colorAttachments[1];
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;

    // The copy shares the MTLFunction objects, but pointing either descriptor at another function
    // leaves the other unchanged.
    std::shared_ptr<MTLRenderPipelineDescriptor> copy() const {
        return std::make_shared<MTLRenderPipelineDescriptor>(*this);
    }
};

// A compiled pipeline: its functions and the blending of its one colour attachment, fixed at creation.
class MTLRenderPipelineState {
public:
    explicit MTLRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor);

    const std::string& label() const { return mLabel; }
    const mtl::FunctionEntry& vertexFunction() const { return mVertex; }
    const mtl::FunctionEntry& fragmentFunction() const { return mFragment; }
    const MTLRenderPipelineColorAttachmentDescriptor& colorAttachment() const { return mColor; }

private:
    std::string mLabel;
    // Held by value, so the MTLFunction may go away; the entry's name is still a bare pointer
    // whose characters must outlive the pipeline.
    mtl::FunctionEntry mVertex;
    mtl::FunctionEntry mFragment;
    MTLRenderPipelineColorAttachmentDescriptor mColor;
};

struct MTLRenderPassColorAttachmentDescriptor {
    std::shared_ptr<MTLTexture> texture;
    MTLLoadAction loadAction = MTLLoadActionClear;
    // Used when loadAction is Clear; the default is opaque black.
    MTLClearColor clearColor = {0, 0, 0, 1};
};

struct MTLRenderPassDescriptor {
    MTLRenderPassColorAttachmentDescriptor colorAttachments[1];
};
