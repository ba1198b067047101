// 3D model functions: "projMat" at vertex buffer 1, "modelViewMat" at 4, "boneMats" at 5 (skinned), "color" at
// fragment buffer 1, the texture and its sampler at index 0.
#include <vector>

#include "frameworks/Metal/DefaultLibrary/shader_math.h"

namespace mtl::shader {

namespace {

// Joint indices 0 to 23 are used; 24 and above are skipped.
constexpr uint32_t kMaxBones = 24;

// Must match the vertex buffer's layout: 8 floats, 32 bytes a vertex. The normal is not read but
// keeps the stride right.
struct ModelVertex {
    float3 position;
    float2 texCoord;
    float3 normal;
};

struct SkinnedVertex {
    float3 position;
    float2 texCoord;
    float3 normal;
    float4 boneIndices;
    float4 boneWeights;
};

// Shared end of both vertex functions. The brackets apply the model-view matrix to the vertex
// first, so two matrix-vector products do instead of a matrix product. The depth change comes last
// because it needs the projected z and w.
void place(const VertexIn& in, const float4& position, const float2& texCoord, VertexOut& out) {
    const float4x4 projMat = in.buffers[1].load<float4x4>();
    const float4x4 modelViewMat = in.buffers[4].load<float4x4>();
    setPosition(out, toMetalDepth(projMat * (modelViewMat * position)));
    out.varyings[0] = texCoord.x;
    out.varyings[1] = texCoord.y;
}

void vertexSimple3D(const VertexIn& in, VertexOut& out) {
    const ModelVertex v = in.buffers[0].load<ModelVertex>(in.vertexId);
    place(in, {v.position.x, v.position.y, v.position.z, 1.0f}, v.texCoord, out);
}

// Each vertex follows up to four joints by weight; indices beyond the bone buffer count as no joint.
void vertexSkinned3D(const VertexIn& in, VertexOut& out) {
    const SkinnedVertex v = in.buffers[0].load<SkinnedVertex>(in.vertexId);
    const float4 rest{v.position.x, v.position.y, v.position.z, 1.0f};
    const float indices[4] = {v.boneIndices.x, v.boneIndices.y, v.boneIndices.z, v.boneIndices.w};
    const float weights[4] = {v.boneWeights.x, v.boneWeights.y, v.boneWeights.z, v.boneWeights.w};
    float4 skinned{0, 0, 0, 0};
    float total = 0.0f;
    for (int i = 0; i < 4; ++i) {
        // The negated test also drops NaN, which must not reach the cast to size_t below. The cast
        // cuts fractions, so 2.7 picks joint 2.
        if (weights[i] == 0.0f || !(indices[i] >= 0.0f) || indices[i] >= float(kMaxBones)) continue;
        skinned = skinned + (in.buffers[5].load<float4x4>(size_t(indices[i])) * rest) * weights[i];
        total += weights[i];
    }
    // Weights need not add up to 1: with 0.5 and 0.25 and affine joint matrices w becomes 0.75,
    // and the divide by w gives the weighted average. With no usable joint the vertex keeps its
    // rest position instead of collapsing to zero.
    place(in, total > 0.0f ? skinned : rest, v.texCoord, out);
}

bool fragmentSimple3D(const FragmentIn& in, MTLColor4& out) {
    out = in.sample(0, 0, 0) * in.buffers[1].load<float4>();
    return true;
}

}  // namespace

// The last number of a vertex entry equals the count of varyings that place writes; change both
// together.
void addModelFunctions(std::vector<FunctionEntry>& entries) {
    entries.push_back({"vertexSimple3D", MTLFunctionTypeVertex, vertexSimple3D, nullptr, 2});
    entries.push_back({"vertexSkinned3D", MTLFunctionTypeVertex, vertexSkinned3D, nullptr, 2});
    entries.push_back({"fragmentSimple3D", MTLFunctionTypeFragment, nullptr, fragmentSimple3D, 0});
}

}  // namespace mtl::shader
