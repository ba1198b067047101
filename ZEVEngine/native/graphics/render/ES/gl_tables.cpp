/*
 * Translates the engine's enum values into GL constants through tables indexed by value, so the
 * row order must match the enums.
 */
#include "ZEVEngine/native/graphics/render/ES/gl_tables.h"

namespace es {

GLenum glComponentType(uint32_t type) {
    static constexpr GLenum kTypes[] = {GL_FLOAT, GL_INT, GL_UNSIGNED_INT, GL_SHORT, GL_UNSIGNED_SHORT, GL_BYTE,
                                        GL_UNSIGNED_BYTE};
    // An unknown type gives 0, which is none of the table's values.
    return type < sizeof(kTypes) / sizeof(kTypes[0]) ? kTypes[type] : 0;
}

GLenum glPrimitive(int32_t primitive) {
    static constexpr GLenum kPrimitives[] = {GL_TRIANGLES,  GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_LINES,
                                             GL_LINE_STRIP, GL_LINE_LOOP,      GL_POINTS};
    // A separate marker is needed for bad input because GL_POINTS is itself 0.
    return primitive >= 0 && primitive < 7 ? kPrimitives[primitive] : kNoPrimitive;
}

void glBlendFactors(int32_t mode, GLenum& src, GLenum& dst) {
    static constexpr GLenum kFactors[7][2] = {
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {GL_SRC_ALPHA, GL_ONE}, {GL_DST_COLOR, GL_ZERO},
        {GL_ONE_MINUS_DST_COLOR, GL_ONE},       {GL_DST_COLOR, GL_ONE}, {GL_DST_COLOR, GL_SRC_ALPHA},
        {GL_ONE, GL_ZERO}};
    // A mode out of range falls back to row 0, ordinary alpha blending.
    const int32_t row = mode >= 0 && mode < 7 ? mode : 0;
    src = kFactors[row][0];
    dst = kFactors[row][1];
}

// Only 1 selects nearest; other values give linear.
GLint glFilter(int32_t filter) { return filter == 1 ? GL_NEAREST : GL_LINEAR; }

}  // namespace es
