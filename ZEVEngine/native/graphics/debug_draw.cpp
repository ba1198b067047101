/*
 * Batches debug points and lines into one vertex buffer and draws them during flush, which fires a
 * 3D and then a 2D event whose handlers may add shapes. Outside flush gActive is false and the
 * adding and setting calls do nothing. Strips and loops are expanded into separate segments, so
 * they can share a draw call with line lists. Pending vertices are drawn when the buffer lacks
 * room, when points and lines alternate, when the point size changes and after each event. init
 * needs the render system, and without a ready shader flush stays idle.
 */
#include "ZEVEngine/native/graphics/debug_draw.h"

#include <algorithm>
#include <cmath>

#include <glm/mat4x4.hpp>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Shader.h"

namespace debugDraw {

namespace {

struct Vertex {
    float x, y, z, w;
    float r, g, b, a;
};
static_assert(sizeof(Vertex) == 32, "the debug-draw layout has a stride of 32");

enum PrimitiveClass : int32_t {
    pcPoints = 0,
    pcLines = 1,
    pcNone = 4,
};

constexpr uint32_t kMaxVertices = 4096;
// One add appends at most 2 x n vertices after at most one flush, so one add takes at most this many points.
constexpr uint32_t kMaxPointsPerAdd = (kMaxVertices - 1) / 2;
constexpr int32_t kEllipsePoints = 16;
constexpr float kPi = 3.14159265358979f;
const char* const kAttributeNames[] = {"position", "color"};
constexpr int32_t kMetalVPIndex = 2;
constexpr int32_t kMetalPointSizeIndex = 3;

Vertex* gBuffer = nullptr;
uint32_t gCount = 0;
int32_t gClass = pcNone;
float gContentScale = 1.0f;
float gColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Starting at 0 makes the first flush's setPointSize(1.0f) count as a change and upload the
// uniform.
float gPointSize = 0.0f;
bool gActive = false;
Shader* gShader = nullptr;
int32_t gShaderVPHandle = -1;
int32_t gShaderPointSizeHandle = -1;

void resetState() {
    zev_free(gBuffer);
    gBuffer = nullptr;
    gCount = 0;
    gClass = pcNone;
    gContentScale = 1.0f;
    std::fill(gColor, gColor + 4, 1.0f);
    gPointSize = 0.0f;
    gActive = false;
    if (gShader) gShader->release();
    gShader = nullptr;
    gShaderVPHandle = -1;
    gShaderPointSizeHandle = -1;
}

void drawPending() {
    if (!gActive || gCount == 0) return;
    Mesh::drawVertices(gBuffer, gCount, gClass == pcPoints ? ptPoints : ptLineList);
    gCount = 0;
}

void setViewProjection(const glm::mat4& vp) {
    gShader->setUniformParam(gShaderVPHandle, &vp[0][0], utMatrix4, 1, false);
}

// Scale and colour go into the vertex itself, so later colour changes leave pending vertices
// alone. With a content scale of 2, (10, 5, 0) is stored as (20, 10, 0, 1). The caller must have
// made room.
void append(const glm::vec3& p) {
    gBuffer[gCount++] = {p.x * gContentScale, p.y * gContentScale, p.z * gContentScale, 1.0f,
                         gColor[0],          gColor[1],          gColor[2],          gColor[3]};
}

// One add of at most kMaxPointsPerAdd points.
void addChunk(int32_t kind, const glm::vec3* points, uint32_t n) {
    // A lone last point of a line list would pair with the next call's first.
    if (kind == pkLineList) n &= ~1u;
    if (n == 0) return;
    // At 2,047 points a loop needs 4,094 vertices, which fits an empty buffer, so one draw is
    // enough to make room.
    if (gCount + 2 * n > kMaxVertices - 1) drawPending();
    const int32_t newClass = kind == pkPoints ? pcPoints : pcLines;
    if (gClass != pcNone && gClass != newClass) drawPending();
    switch (kind) {
        case pkPoints:
        case pkLineList:
            for (uint32_t i = 0; i < n; ++i) append(points[i]);
            break;
        case pkLineStrip:
        case pkLineLoop:
            for (uint32_t i = 1; i < n; ++i) {
                append(points[i - 1]);
                append(points[i]);
            }
            // The closing segment brings a loop to 2 x n vertices: n = 4 gives 3 segments above
            // and 1 here, 8 vertices.
            if (kind == pkLineLoop) {
                append(points[n - 1]);
                append(points[0]);
            }
            break;
        default:
            break;
    }
    gClass = newClass;
}

}  // namespace

void init() {
    resetState();
    if (!render::getRender()) {
        ZEV_LOG_ERROR("Couldn't initialize debugDraw subsytem because Render system not initialized!!!\n");
        return;
    }
    const bool metal = render::getRender()->getAPI() == raMetal;
    gShader = metal ? createShaderFromFunctions("debugDraw", "vertexDebugDraw", "fragmentDebugDraw",
                                                vertex_layout::kDebugDraw)
                    : createShaderFromFiles("debugDraw", "shaders/debugDraw.vs", "shaders/debugDraw.ps",
                                            file::stData, vertex_layout::kDebugDraw, kAttributeNames, 2);
    if (!gShader) return;
    if (gShader->getState() != ssReady) {
        gShader->release();
        gShader = nullptr;
        return;
    }
    if (metal) {
        // Metal addresses the uniforms by buffer index.
        gShaderVPHandle = kMetalVPIndex;
        gShaderPointSizeHandle = kMetalPointSizeIndex;
    } else {
        gShaderVPHandle = gShader->getUniformID("vp");
        ZEV_ASSERT(gShaderVPHandle >= 0);
        gShaderPointSizeHandle = gShader->getUniformID("pointSize");
    }
    // Allocated last, so gBuffer stays null when the shader fails and flush returns early.
    gBuffer = static_cast<Vertex*>(zev_malloc(kMaxVertices * sizeof(Vertex)));
}

void shutdown() { resetState(); }

void flush() {
    Render* render = render::getRender();
    // gActive also stops an event handler that calls flush from starting a nested pass.
    if (gActive || !gBuffer || !gShader || !render) return;
    gActive = true;
    gContentScale = render->getContentScale();
    std::fill(gColor, gColor + 4, 1.0f);
    gClass = pcNone;
    render->setShader(gShader, gBuffer);
    setPointSize(1.0f);

    Camera3D* camera3D = render->getCamera3D();
    setViewProjection(camera3D->getPerspectiveProjection() * camera3D->getViewMatrix());
    event::fire(EVENT_DEBUG_DRAW_3D, nullptr);
    // Must come before the matrix changes, or the last 3D vertices would be drawn with the 2D
    // view. The colour is not reset here and carries over into the 2D event.
    drawPending();

    setViewProjection(render->getCamera2D()->getViewMatrix());
    event::fire(EVENT_DEBUG_DRAW_2D, nullptr);
    drawPending();

    render->setShader(nullptr, nullptr);
    gActive = false;
}

void setColor(float red, float green, float blue, float alpha) {
    if (!gActive) return;
    gColor[0] = red;
    gColor[1] = green;
    gColor[2] = blue;
    gColor[3] = alpha;
}

void setPointSize(float size) {
    if (!gActive || size == gPointSize) return;
    // The size is a uniform for the whole draw, so vertices added under the old size have to go
    // out first.
    drawPending();
    gPointSize = size;
    if (gShaderPointSizeHandle >= 0) gShader->setUniformParam(gShaderPointSizeHandle, &gPointSize, utFloat, 1, false);
}

void drawPoint2D(glm::vec2 point) {
    const glm::vec3 p(point, 0.0f);
    addPrimitives(pkPoints, &p, 1);
}

void drawCircle2D(glm::vec2 centre, float radius) { drawEllipse2D(centre, {radius, radius}); }

void drawEllipse2D(glm::vec2 centre, glm::vec2 radii) {
    if (!gActive) return;
    glm::vec3 points[kEllipsePoints];
    for (int32_t k = 0; k < kEllipsePoints; ++k) {
        // Steps of 22.5 degrees: k = 0 gives the point at centre.y + radii.y, k = 4 the one at
        // centre.x + radii.x.
        const float angle = float(k) * kPi / 8.0f;
        points[k] = {centre.x + std::sin(angle) * radii.x, centre.y + std::cos(angle) * radii.y, 0.0f};
    }
    addPrimitives(pkLineLoop, points, kEllipsePoints);
}

void addPrimitives(int32_t kind, const glm::vec3* points, uint32_t count) {
    if (!gActive || !points || count == 0 || kind < pkPoints || kind > pkLineLoop) return;
    if (count <= kMaxPointsPerAdd) {
        addChunk(kind, points, count);
        return;
    }
    // Larger calls go in chunks that keep their shape: line lists whole pairs, strips sharing their joints.
    switch (kind) {
        case pkPoints:
            for (uint32_t start = 0; start < count; start += kMaxPointsPerAdd) {
                addChunk(kind, points + start, std::min(kMaxPointsPerAdd, count - start));
            }
            break;
        case pkLineList: {
            const uint32_t chunk = kMaxPointsPerAdd & ~1u;
            // With 4,093 points the chunks start at 0 and 2,046; the odd last point has no partner
            // and is dropped.
            for (uint32_t start = 0; start + 1 < count; start += chunk) {
                addChunk(kind, points + start, std::min(chunk, count - start) & ~1u);
            }
            break;
        }
        default: {
            // Advancing one less than the chunk size repeats the joint: of 4,093 points, the first
            // chunk takes 0 to 2,046 and the second 2,046 to 4,092.
            for (uint32_t start = 0; start + 1 < count; start += kMaxPointsPerAdd - 1) {
                addChunk(pkLineStrip, points + start, std::min(kMaxPointsPerAdd, count - start));
            }
            if (kind == pkLineLoop) {
                // The chunks went out as open strips, so the segment from last point to first is
                // added separately.
                const glm::vec3 closing[2] = {points[count - 1], points[0]};
                addChunk(pkLineList, closing, 2);
            }
            break;
        }
    }
}

}  // namespace debugDraw

#ifdef ZEV_TEST_HOOKS
namespace debugDraw::testing {

// Zero outside flush, since each pass ends by drawing what is left.
uint32_t getPendingVertexCount() { return gCount; }

}  // namespace debugDraw::testing
#endif
