// Sprite functions: sprite vertices (position, texture coordinate, colour) with "projMat" at vertex buffer 1;
// mesh-sprite vertices (position, texture coordinate) with "mvp" at vertex buffer 2 and "color" at fragment
// buffer 1; the texture and its sampler at index 0.
#include <vector>

#include "frameworks/Metal/DefaultLibrary/shader_math.h"

namespace mtl::shader {

namespace {

struct SpriteVertex {
    float2 position;
    float2 texCoord;
    float4 color;
};

struct MeshSpriteVertex {
    float2 position;
    float2 texCoord;
};

// Varyings: u, v, two unused, then the colour, which starts a group of four as the rasteriser writes them.
constexpr uint32_t kColor = 4;

void vertexSprite(const VertexIn& in, VertexOut& out) {
    const SpriteVertex v = in.buffers[0].load<SpriteVertex>(in.vertexId);
    const float4x4 projMat = in.buffers[1].load<float4x4>();
    setPosition(out, toMetalDepth(projMat * float4{v.position.x, v.position.y, 0.0f, 1.0f}));
    const float varyings[8] = {v.texCoord.x, v.texCoord.y, 0.0f, 0.0f, v.color.x, v.color.y, v.color.z, v.color.w};
    std::copy(varyings, varyings + 8, out.varyings);
}

bool fragmentSprite(const FragmentIn& in, MTLColor4& out) {
    out = in.sample(0, 0, 0) * varying4(in, kColor);
    return true;
}

// The colour matrix (4x4, fragment buffer 0) recolours the texel before the vertex colour tints it.
bool fragmentSpriteHUE(const FragmentIn& in, MTLColor4& out) {
    const MTLColor4 texel = in.sample(0, 0, 0);
    const float4 recoloured = in.buffers[0].load<float4x4>() * float4{texel.r, texel.g, texel.b, texel.a};
    out = MTLColor4{recoloured.x, recoloured.y, recoloured.z, recoloured.w} * varying4(in, kColor);
    return true;
}

// Static batches: the batch colour "u_color" (fragment buffer 1) tints on top of the vertex colour.
bool fragmentSpriteColor(const FragmentIn& in, MTLColor4& out) {
    out = in.sample(0, 0, 0) * varying4(in, kColor) * in.buffers[1].load<float4>();
    return true;
}

void vertexSpriteMesh(const VertexIn& in, VertexOut& out) {
    const MeshSpriteVertex v = in.buffers[0].load<MeshSpriteVertex>(in.vertexId);
    const float4x4 mvp = in.buffers[2].load<float4x4>();
    setPosition(out, toMetalDepth(mvp * float4{v.position.x, v.position.y, 0.0f, 1.0f}));
    out.varyings[0] = v.texCoord.x;
    out.varyings[1] = v.texCoord.y;
}

bool fragmentSpriteMesh(const FragmentIn& in, MTLColor4& out) {
    out = in.sample(0, 0, 0) * in.buffers[1].load<float4>();
    return true;
}

}  // namespace

void addSpriteFunctions(std::vector<FunctionEntry>& entries) {
    entries.push_back({"vertexSprite", MTLFunctionTypeVertex, vertexSprite, nullptr, 8});
    entries.push_back({"fragmentSprite", MTLFunctionTypeFragment, nullptr, fragmentSprite, 0});
    entries.push_back({"fragmentSpriteHUE", MTLFunctionTypeFragment, nullptr, fragmentSpriteHUE, 0});
    entries.push_back({"fragmentSpriteColor", MTLFunctionTypeFragment, nullptr, fragmentSpriteColor, 0});
    entries.push_back({"vertexSpriteMesh", MTLFunctionTypeVertex, vertexSpriteMesh, nullptr, 2});
    entries.push_back({"fragmentSpriteMesh", MTLFunctionTypeFragment, nullptr, fragmentSpriteMesh, 0});
}

}  // namespace mtl::shader
