#pragma once

#include <memory>

#include "ZEVEngine/native/graphics/render/Shader.h"
#include "frameworks/Metal/MetalFrameHost.h"

// A pair of functions of the default library; one pipeline state per blend set-up, made on first use.
// Uniforms go by fixed buffer index through the frame's upload buffer.
class ShaderMT final : public Shader {
public:
    ShaderMT() = default;
    ~ShaderMT() override = default;

    void bind(const void* vertexData) override;
    void unbind() override;
    int32_t getUniformID(const char* name) override;
    void setUniformParam(int32_t index, const void* data, int32_t type, int32_t count, bool fragmentStage) override;
    int32_t getAttribLocation(uint32_t index) const override;
    void createImpl(const char* vertexSource, uint32_t vertexLength, const char* fragmentSource,
                    uint32_t fragmentLength, const VertexLayout& layout, const char* const* attributeNames,
                    uint32_t attributeCount) override;

    bool hasPipelineState(uint32_t type) const { return type < 2 && mPipelineStates[type] != nullptr; }

private:
    std::shared_ptr<MTLRenderPipelineState> mPipelineStates[2];
    std::shared_ptr<MTLFunction> mVertexFunction;
    std::shared_ptr<MTLFunction> mFragmentFunction;
    bool mCreated = false;
};

namespace mt {

const ShaderBackend* getShaderBackend();

}  // namespace mt
