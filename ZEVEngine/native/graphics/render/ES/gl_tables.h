#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

// Engine values to OpenGL ES constants.
namespace es {

// GL type of a component type; 0 for an unknown one.
GLenum glComponentType(uint32_t type);
// GL primitive of a primitive type; 0xFFFFFFFF for an unknown one.
GLenum glPrimitive(int32_t primitive);
constexpr GLenum kNoPrimitive = 0xFFFFFFFFu;
// Source and destination factors of a blend mode; values above 6 blend as mode 0.
void glBlendFactors(int32_t mode, GLenum& src, GLenum& dst);
// GL_NEAREST for 1, GL_LINEAR for any other value.
GLint glFilter(int32_t filter);

}  // namespace es
