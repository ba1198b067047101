#pragma once

#include <algorithm>
#include <vector>

#include "frameworks/Metal/MTLFunctionABI.h"

// Vector and matrix types of the application's render functions (column-major matrices, as the engine sends).
namespace mtl::shader {

struct float2 {
    float x, y;
};
struct float3 {
    float x, y, z;
};
struct float4 {
    float x, y, z, w;
};
struct float4x4 {
    float m[16];
};

inline float4 operator*(const float4x4& a, const float4& v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

inline float4 operator*(const float4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float4 operator+(const float4& a, const float4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

inline MTLColor4 operator*(const MTLColor4& a, const float4& b) {
    return {a.r * b.x, a.g * b.y, a.b * b.z, a.a * b.w};
}

inline void setPosition(VertexOut& out, const float4& p) {
    out.position[0] = p.x;
    out.position[1] = p.y;
    out.position[2] = p.z;
    out.position[3] = p.w;
}

inline float4 varying4(const FragmentIn& in, uint32_t first) {
    return {in.varyings[first], in.varyings[first + 1], in.varyings[first + 2], in.varyings[first + 3]};
}

// The engine's 2D and 3D matrices give OpenGL's depth range; Metal keeps 0 <= z <= w.
inline float4 toMetalDepth(const float4& p) { return {p.x, p.y, (p.z + p.w) * 0.5f, p.w}; }

// Entries of the library.
void addSpriteFunctions(std::vector<FunctionEntry>& entries);
void addModelFunctions(std::vector<FunctionEntry>& entries);
void addDebugDrawFunctions(std::vector<FunctionEntry>& entries);

}  // namespace mtl::shader
