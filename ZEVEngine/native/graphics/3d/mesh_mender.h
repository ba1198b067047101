#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// One corner of a triangle list to mend; corners with the same weld id are the same vertex.
struct MendCorner {
    glm::vec3 position;
    glm::vec2 uv;
    int32_t weldId;
};

struct MendedVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec3 normal;
    glm::vec3 tangent;
    glm::vec3 binormal;
};

struct MendedMesh {
    std::vector<MendedVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    std::vector<uint32_t> newToOld;  // per new vertex: a corner it came from
};

// Welds the corners of a triangle list, gives each vertex a unit normal (the area-weighted sum of the normals of
// its faces), a unit tangent at right angles to it and the binormal completing the frame; a vertex whose faces
// meet at 90 degrees or more is split, one copy per smooth group. False for an empty or broken list.
bool mendMesh(const std::vector<MendCorner>& corners, MendedMesh& out);
