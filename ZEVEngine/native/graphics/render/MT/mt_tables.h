#pragma once

#include <cstdint>

#include "frameworks/Metal/MTLTypes.h"

// Engine values to Metal ones.
namespace mt {

// The Metal primitive of a primitive type; false for fans, loops and unknown types.
bool metalPrimitive(int32_t primitive, MTLPrimitiveType& out);
// Nearest for 1, linear for any other value.
MTLSamplerMinMagFilter samplerFilter(int32_t filter);
// Bytes per element of a uniform type; 0 for the sampler type (nothing is sent), -1 for one Metal can't take.
int32_t uniformSize(int32_t type);

}  // namespace mt
