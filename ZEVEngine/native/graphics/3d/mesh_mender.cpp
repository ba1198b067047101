#include "ZEVEngine/native/graphics/3d/mesh_mender.h"

#include <cmath>
#include <unordered_map>

#include <glm/geometric.hpp>

namespace {

struct Face {
    glm::vec3 normal;  // length = twice the area
    glm::vec3 unitNormal;
    glm::vec3 tangent;
    glm::vec3 binormal;
};

Face faceOf(const MendCorner& a, const MendCorner& b, const MendCorner& c) {
    Face f;
    const glm::vec3 e1 = b.position - a.position;
    const glm::vec3 e2 = c.position - a.position;
    f.normal = glm::cross(e1, e2);
    const float length = glm::length(f.normal);
    f.unitNormal = length > 0.0f ? f.normal / length : glm::vec3(0.0f);
    const glm::vec2 d1 = b.uv - a.uv;
    const glm::vec2 d2 = c.uv - a.uv;
    const float det = d1.x * d2.y - d2.x * d1.y;
    if (std::fabs(det) > 1e-12f) {
        const float r = 1.0f / det;
        f.tangent = (e1 * d2.y - e2 * d1.y) * r * length;
        f.binormal = (e2 * d1.x - e1 * d2.x) * r * length;
    } else {
        f.tangent = f.binormal = glm::vec3(0.0f);
    }
    return f;
}

glm::vec3 normalisedOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    return length > 1e-20f ? v / length : fallback;
}

// A unit vector at right angles to n, taken from t when it is usable.
glm::vec3 perpendicular(const glm::vec3& n, const glm::vec3& t) {
    glm::vec3 p = t - n * glm::dot(n, t);
    if (glm::length(p) > 1e-6f) return glm::normalize(p);
    const glm::vec3 axis = std::fabs(n.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::normalize(axis - n * glm::dot(n, axis));
}

struct Group {
    glm::vec3 seed;  // unit normal of its first face
    glm::vec3 normal{0.0f};
    glm::vec3 tangent{0.0f};
    glm::vec3 binormal{0.0f};
    uint32_t vertex = 0;
};

}  // namespace

bool mendMesh(const std::vector<MendCorner>& corners, MendedMesh& out) {
    out = MendedMesh{};
    if (corners.empty() || corners.size() % 3 != 0) return false;
    const size_t numFaces = corners.size() / 3;

    std::vector<Face> faces(numFaces);
    for (size_t f = 0; f < numFaces; ++f) faces[f] = faceOf(corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]);

    std::unordered_map<int32_t, uint32_t> weld;
    std::vector<uint32_t> weldedOf(corners.size());
    std::vector<uint32_t> firstCorner;
    for (size_t i = 0; i < corners.size(); ++i) {
        auto [it, added] = weld.emplace(corners[i].weldId, uint32_t(firstCorner.size()));
        if (added) firstCorner.push_back(uint32_t(i));
        weldedOf[i] = it->second;
    }

    // Smooth groups per welded vertex: a face joins the first group whose seed normal it meets below 90 degrees.
    // Seeds that far apart are at most six; a face without a direction (degenerate, or not finite) joins the first
    // group, so a vertex shared by many such faces keeps one group instead of one per face.
    std::vector<std::vector<Group>> groups(firstCorner.size());
    std::vector<uint32_t> groupOf(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        const Face& face = faces[i / 3];
        std::vector<Group>& list = groups[weldedOf[i]];
        const bool directed = glm::dot(face.unitNormal, face.unitNormal) > 0.5f;
        size_t g = 0;
        while (directed && g < list.size() && !(glm::dot(list[g].seed, face.unitNormal) > 0.0f)) ++g;
        if (g == list.size()) list.push_back(Group{face.unitNormal});
        list[g].normal += face.normal;
        list[g].tangent += face.tangent;
        list[g].binormal += face.binormal;
        groupOf[i] = uint32_t(g);
    }

    for (size_t w = 0; w < groups.size(); ++w) {
        const MendCorner& source = corners[firstCorner[w]];
        for (Group& group : groups[w]) {
            MendedVertex v;
            v.position = source.position;
            v.uv = source.uv;
            v.normal = normalisedOr(group.normal, normalisedOr(group.seed, glm::vec3(0.0f, 0.0f, 1.0f)));
            v.tangent = perpendicular(v.normal, group.tangent);
            v.binormal = glm::cross(v.normal, v.tangent);
            if (glm::dot(v.binormal, group.binormal) < 0.0f) v.binormal = -v.binormal;
            group.vertex = uint32_t(out.vertices.size());
            out.vertices.push_back(v);
            out.newToOld.push_back(firstCorner[w]);
        }
    }
    out.indices.resize(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) out.indices[i] = groups[weldedOf[i]][groupOf[i]].vertex;
    return true;
}
