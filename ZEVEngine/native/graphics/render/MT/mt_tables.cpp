/*
 * Translates the engine's primitive, filter and uniform types into the values the Metal back-end
 * passes to the device and encoder.
 */
#include "ZEVEngine/native/graphics/render/MT/mt_tables.h"

#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Shader.h"

namespace mt {

bool metalPrimitive(int32_t primitive, MTLPrimitiveType& out) {
    switch (primitive) {
        case ptTriangleList: out = MTLPrimitiveTypeTriangle; return true;
        case ptTriangleStrip: out = MTLPrimitiveTypeTriangleStrip; return true;
        case ptLineList: out = MTLPrimitiveTypeLine; return true;
        case ptLineStrip: out = MTLPrimitiveTypeLineStrip; return true;
        case ptPoints: out = MTLPrimitiveTypePoint; return true;
        // out is left unchanged here, so callers must test the result before using it.
        default: return false;
    }
}

MTLSamplerMinMagFilter samplerFilter(int32_t filter) {
    return filter == 1 ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
}

int32_t uniformSize(int32_t type) {
    // Indexed by uniform type, so the order must match the enum: type 5 takes 36 bytes, and type 8
    // gives -1, which makes setUniformParam stop.
    constexpr int32_t kSizes[numUniformTypes] = {4, 8, 12, 16, 16, 36, 64, 0, -1, 8, 12, 16};
    return type >= 0 && type < numUniformTypes ? kSizes[type] : -1;
}

}  // namespace mt
