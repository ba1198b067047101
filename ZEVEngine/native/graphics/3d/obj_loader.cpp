/*
 * Turns triangle text into a mesh without indices. readVertices walks the lines twice, first to
 * count entries for the reserves, then to fill the tables, and each face line copies its three
 * corners from them into one flat vertex list. An entry must stand before the faces that name it,
 * since indices are checked against what has been read so far. loadMesh passes the list to
 * Mesh::create directly, or through mendMesh first.
 */
#include "ZEVEngine/native/graphics/3d/obj_loader.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/3d/md5_text.h"
#include "ZEVEngine/native/graphics/3d/mesh_mender.h"
#include "ZEVEngine/native/graphics/3d/text_lines.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"

namespace {

using ObjVertex = obj::ModelVertex;
// The array is handed over together with a vertex layout, so its eight floats must lie without
// padding.
static_assert(sizeof(ObjVertex) == 32, "the model layout");

struct ObjTables {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<ObjVertex> vertices;
    size_t numFaces = 0;
};

// The blank at the end of a prefix matters: "v " doesn't match a "vn " or "vt " line.
bool startsWith(const char* line, const char* prefix) { return std::strncmp(line, prefix, std::strlen(prefix)) == 0; }

bool readVec3(const char* line, const char* pattern, std::vector<glm::vec3>& table) {
    glm::vec3 v;
    int end = 0;
    // sscanf doesn't count %n, so 3 means that all three numbers were read.
    if (std::sscanf(line, pattern, &v.x, &v.y, &v.z, &end) != 3) return false;
    table.push_back(v);
    return true;
}

bool readFace(const char* line, ObjTables& t) {
    int32_t p[3], uv[3], n[3];
    int end = 0;
    // All nine numbers are required, so "f 1//1 ..." fails at the missing one. A fourth corner is
    // left over after the ninth number and fails the blank check, so quads are refused.
    if (std::sscanf(line, "f %d/%d/%d %d/%d/%d %d/%d/%d%n", &p[0], &uv[0], &n[0], &p[1], &uv[1], &n[1], &p[2], &uv[2],
                    &n[2], &end) != 9 ||
        !onlyBlanksFrom(line + end)) {
        return false;
    }
    // Storing the corners last to first turns the winding round: a, b, c becomes c, b, a.
    for (int corner = 2; corner >= 0; --corner) {
        // Testing for less than 1 first keeps negative indices away from the cast to size_t, and
        // refuses indices relative to the end.
        if (p[corner] < 1 || size_t(p[corner]) > t.positions.size() || uv[corner] < 1 ||
            size_t(uv[corner]) > t.uvs.size() || n[corner] < 1 || size_t(n[corner]) > t.normals.size()) {
            ZEV_LOG_ERROR("Error: face corner %d/%d/%d names no entry\n", p[corner], uv[corner], n[corner]);
            return false;
        }
        // Indices count from 1, the tables from 0. The flip below turns a v of 0.25 into 0.75.
        const glm::vec2 uvIn = t.uvs[size_t(uv[corner] - 1)];
        t.vertices.push_back(ObjVertex{t.positions[size_t(p[corner] - 1)], glm::vec2(uvIn.x, 1.0f - uvIn.y),
                                       t.normals[size_t(n[corner] - 1)]});
    }
    return true;
}

struct MendedObjVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec3 normal;
    glm::vec3 tangent;
    glm::vec3 binormal;
};
static_assert(sizeof(MendedObjVertex) == 56, "the mended model layout");

Mesh* mendedMesh(const std::vector<ObjVertex>& vertices) {
    std::vector<MendCorner> corners;
    corners.reserve(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Each corner gets a weld id of its own, so mendMesh joins none of them. A vertex then
        // belongs to a single face and takes its normal from that face; the normals read from the
        // file aren't passed on.
        corners.push_back(MendCorner{vertices[i].position, vertices[i].uv, int32_t(i)});
    }
    MendedMesh mended;
    if (!mendMesh(corners, mended)) {
        ZEV_LOG_ERROR("Couldn't mend mesh vertices\n");
        return nullptr;
    }
    std::vector<MendedObjVertex> out;
    out.reserve(mended.indices.size());
    // Writes the vertices out in index order, so the mesh needs no indices and keeps three
    // vertices per triangle.
    for (uint32_t index : mended.indices) {
        const MendedVertex& v = mended.vertices[index];
        out.push_back(MendedObjVertex{v.position, v.uv, v.normal, v.tangent, v.binormal});
    }
    return Mesh::create(out.data(), uint32_t(out.size()), ptTriangleList, vertex_layout::kObjModel);
}

}  // namespace

namespace obj {

Mesh* loadMesh(const char* path, bool mend) {
    std::vector<ModelVertex> vertices;
    if (!readVertices(path, vertices)) return nullptr;
    if (mend) return mendedMesh(vertices);
    return Mesh::create(vertices.data(), uint32_t(vertices.size()), ptTriangleList, vertex_layout::kModel);
}

bool readVertices(const char* path, std::vector<ModelVertex>& out) {
    // Cleared first, so a failed read leaves an empty list instead of the caller's old vertices.
    out.clear();
    md5_text::FileText file(path, "Error: couldn't open '%s'!\n");
    if (!file.ok()) return false;
    ObjTables t;
    size_t counts[4] = {};
    forEachLine(file.text(), file.size(), [&](const char* line) {
        const char* prefixes[4] = {"v ", "vn ", "vt ", "f "};
        for (int i = 0; i < 4; ++i) counts[i] += startsWith(line, prefixes[i]) ? 1 : 0;
        return true;
    });
    t.positions.reserve(counts[0]);
    t.normals.reserve(counts[1]);
    t.uvs.reserve(counts[2]);
    t.vertices.reserve(3 * counts[3]);
    const bool read = forEachLine(file.text(), file.size(), [&](const char* line) {
        if (startsWith(line, "v ")) {
            if (readVec3(line, "v %f %f %f%n", t.positions)) return true;
            ZEV_LOG_ERROR("Couldn't read position data!\n");
            return false;
        }
        if (startsWith(line, "vn ")) {
            if (readVec3(line, "vn %f %f %f%n", t.normals)) return true;
            ZEV_LOG_ERROR("Couldn't read normal data!\n");
            return false;
        }
        if (startsWith(line, "vt ")) {
            // The third number must be present but is dropped; a line with only two fails the
            // whole read.
            std::vector<glm::vec3> uvw;
            if (readVec3(line, "vt %f %f %f%n", uvw)) {
                t.uvs.emplace_back(uvw[0].x, uvw[0].y);
                return true;
            }
            ZEV_LOG_ERROR("Couldn't read texture coords data!\n");
            return false;
        }
        if (startsWith(line, "f ")) {
            ++t.numFaces;
            if (readFace(line, t)) return true;
            ZEV_LOG_ERROR("Couldn't read faces data!\n");
            return false;
        }
        // Lines of other kinds are skipped without an error.
        return true;
    });
    if (!read) return false;
    // A file without face lines gets this far without an error and is refused here.
    if (t.vertices.size() != 3 * t.numFaces || t.vertices.empty()) {
        ZEV_LOG_ERROR("Couldn't read data!\n");
        return false;
    }
    out = std::move(t.vertices);
    return true;
}

}  // namespace obj
