#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "frameworks/Metal/MTLSamplerState.h"
#include "frameworks/Metal/MTLTexture.h"

// How render functions written in C++ meet the rasteriser: a vertex function reads its buffers by index and the
// vertex id and writes a clip-space position with its varyings; a fragment function reads the interpolated
// varyings, buffers, textures and samplers and writes a colour.
namespace mtl {

constexpr uint32_t kMaxBufferBindings = 31;
constexpr uint32_t kMaxTextureBindings = 8;
constexpr uint32_t kMaxVaryings = 16;

// A buffer bound at an offset: the bytes from the offset to the buffer's end.
struct BufferView {
    const uint8_t* bytes = nullptr;
    size_t length = 0;

    // Element i of an array of T starting at the view; zeros when it lies outside (a shader's read past the end).
    template <class T>
    T load(size_t index = 0) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (bytes && (index + 1) * sizeof(T) <= length) std::memcpy(&value, bytes + index * sizeof(T), sizeof(T));
        return value;
    }
    // Raw bytes at a byte offset; zeros outside.
    template <class T>
    T loadAt(size_t byteOffset) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (bytes && byteOffset + sizeof(T) <= length) std::memcpy(&value, bytes + byteOffset, sizeof(T));
        return value;
    }
};

struct VertexIn {
    uint32_t vertexId;
    const BufferView* buffers;  // kMaxBufferBindings
};

struct VertexOut {
    float position[4] = {0, 0, 0, 1};
    float varyings[kMaxVaryings] = {};
    float pointSize = 1.0f;
};

struct FragmentIn {
    const float* varyings;   // interpolated, perspective-correct
    const float* ddx;        // screen-space derivatives of the varyings along x
    const float* ddy;        // and along y
    const BufferView* buffers;
    const MTLTexture* const* textures;
    const MTLSamplerState* const* samplers;
    // Whether the last texture and coordinates sampled are minified: the derivatives hold over a primitive.
    mutable uint32_t minifiedKey = ~0u;
    mutable bool minified = false;

    // Texture at textureIndex read through sampler samplerIndex at the coordinates held in varyings uv and uv + 1;
    // transparent black without a texture, nearest clamp without a sampler.
    MTLColor4 sample(uint32_t textureIndex, uint32_t samplerIndex, uint32_t uv) const;
};

// Nearest, clamped to the edge: what a missing sampler reads with.
inline const MTLSamplerState kDefaultSampler{MTLSamplerDescriptor{}};

// Inline: the render functions call it for every fragment.
__attribute__((always_inline)) inline MTLColor4 FragmentIn::sample(uint32_t textureIndex, uint32_t samplerIndex, uint32_t uv) const {
    if (textureIndex >= kMaxTextureBindings || uv + 1 >= kMaxVaryings) return {0, 0, 0, 0};
    const MTLTexture* texture = textures[textureIndex];
    if (!texture || texture->width() == 0) return {0, 0, 0, 0};
    const MTLSamplerState* sampler = samplerIndex < kMaxTextureBindings && samplers[samplerIndex]
                                         ? samplers[samplerIndex]
                                         : &kDefaultSampler;
    const uint32_t key = textureIndex << 8 | uv;
    if (key != minifiedKey) {
        // Texels per pixel along the screen axes: above 1 the image is minified.
        const float w = float(texture->width());
        const float h = float(texture->height());
        const float ux = ddx[uv] * w, vx = ddx[uv + 1] * h;
        const float uy = ddy[uv] * w, vy = ddy[uv + 1] * h;
        minified = std::max(ux * ux + vx * vx, uy * uy + vy * vy) > 1.0002f;
        minifiedKey = key;
    }
    return sampler->sample(*texture, varyings[uv], varyings[uv + 1], minified);
}


using VertexFunctionBody = void (*)(const VertexIn& in, VertexOut& out);
// False discards the fragment.
using FragmentFunctionBody = bool (*)(const FragmentIn& in, MTLColor4& out);

// One function of a library as the application declares it.
struct FunctionEntry {
    const char* name;
    MTLFunctionType type;
    VertexFunctionBody vertex;
    FragmentFunctionBody fragment;
    uint32_t numVaryings;  // written by a vertex function
};

}  // namespace mtl
