// Debug drawing: vertices of position (x, y, z, w) and colour, "vp" at vertex buffer 2 and "pointSize" at 3.
#include <vector>

#include "frameworks/Metal/DefaultLibrary/shader_math.h"

namespace mtl::shader {

namespace {

struct DebugVertex {
    float4 position;
    float4 color;
};

void vertexDebugDraw(const VertexIn& in, VertexOut& out) {
    const DebugVertex v = in.buffers[0].load<DebugVertex>(in.vertexId);
    setPosition(out, toMetalDepth(in.buffers[2].load<float4x4>() * v.position));
    out.pointSize = in.buffers[3].load<float>();
    out.varyings[0] = v.color.x;
    out.varyings[1] = v.color.y;
    out.varyings[2] = v.color.z;
    out.varyings[3] = v.color.w;
}

bool fragmentDebugDraw(const FragmentIn& in, MTLColor4& out) {
    const float4 c = varying4(in, 0);
    out = {c.x, c.y, c.z, c.w};
    return true;
}

}  // namespace

void addDebugDrawFunctions(std::vector<FunctionEntry>& entries) {
    entries.push_back({"vertexDebugDraw", MTLFunctionTypeVertex, vertexDebugDraw, nullptr, 4});
    entries.push_back({"fragmentDebugDraw", MTLFunctionTypeFragment, nullptr, fragmentDebugDraw, 0});
}

}  // namespace mtl::shader
