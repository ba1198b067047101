#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// Coloured debug points, lines, circles and ellipses drawn over the frame. Drawing calls count only inside the
// handlers of EVENT_DEBUG_DRAW_3D and EVENT_DEBUG_DRAW_2D, which flush posts once per frame; elsewhere they are
// ignored. Main thread only.

namespace debugDraw {

enum PrimitiveKind : int32_t {
    pkPoints = 0,
    pkLineList = 1,
    pkLineStrip = 2,
    pkLineLoop = 3,
};

// After render::init: makes the "debugDraw" shader and the vertex buffer; without them drawing stays off.
void init();
void shutdown();
// The per-frame pass: the 3D handlers with the perspective camera, then the 2D handlers with the 2D camera.
void flush();

void setColor(float red, float green, float blue, float alpha);
void setPointSize(float size);
void drawPoint2D(glm::vec2 point);
void drawCircle2D(glm::vec2 centre, float radius);
// A closed loop through 16 points.
void drawEllipse2D(glm::vec2 centre, glm::vec2 radii);
// Adds count points of a kind; calls of any size are drawn whole.
void addPrimitives(int32_t kind, const glm::vec3* points, uint32_t count);

}  // namespace debugDraw

#ifdef ZEV_TEST_HOOKS
namespace debugDraw::testing {

// Test builds only: vertices collected and not drawn yet.
uint32_t getPendingVertexCount();

}  // namespace debugDraw::testing
#endif
