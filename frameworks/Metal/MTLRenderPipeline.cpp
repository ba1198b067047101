/*
 * Copies both function entries out of the descriptor, so neither function pointer may be null
 * here.
 */
#include "frameworks/Metal/MTLRenderPipeline.h"

MTLRenderPipelineState::MTLRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor)
    : mLabel(descriptor.label),
      mVertex(descriptor.vertexFunction->entry()),
      mFragment(descriptor.fragmentFunction->entry()),
      mColor(descriptor.colorAttachments[0]) {}
