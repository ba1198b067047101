/*
 * Reads an MD5 mesh text file into joints in model space and an indexed triangle list with skin
 * weights. Lines are sorted by the block they stand in: joints are composed at once, while
 * vertices, triangles and weights are collected per mesh. After the last line, each triangle
 * corner becomes a separate vertex with its position and skin, and the mender joins the corners of
 * all meshes into one indexed set. Counts must precede the entries they size, and indices are
 * checked before they are used.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/3d/md5_loader.h"
#include "ZEVEngine/native/graphics/3d/md5_text.h"
#include "ZEVEngine/native/graphics/3d/mesh_mender.h"
#include "ZEVEngine/native/graphics/3d/text_lines.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"

namespace {

// The number of joint and weight slots in a SkinnedVertex.
constexpr int32_t kMaxInfluences = 4;
// Weights below this are left out of both the position and the skin, so they don't use up one of
// the four slots.
constexpr float kMinBias = 0.001f;
// Keeps indices within 16 bits: 65535 vertices use the indices 0 to 65534.
constexpr uint32_t kMaxVertices = 65535;

// A vertex has no position of its own; it names a run of numWeights entries in its mesh's weight
// table, from which buildCorners works the position out.
struct Md5Vertex {
    float s = 0.0f, t = 0.0f;
    int32_t firstWeight = 0;
    int32_t numWeights = 0;
};

struct Md5Weight {
    int32_t joint = 0;
    float bias = 0.0f;
    glm::vec3 position{0.0f};
};

struct Md5Mesh {
    std::vector<Md5Vertex> verts;
    std::vector<int32_t> tris;  // three per triangle
    std::vector<Md5Weight> weights;
};

using md5::SkinnedVertex;

// A joint line: name, parent, position, orientation x y z; composed with its parent's written record.
bool readJoint(const char* line, int32_t j, int32_t numJoints, Joint* joints, int32_t capacity) {
    char name[md5_text::kNameBuffer];
    int32_t parent = 0;
    glm::vec3 p, q;
    // A line that doesn't yield all eight fields is passed over. The caller has already counted
    // it, so its joint keeps the default record.
    if (std::sscanf(line, " %511s %d ( %f %f %f ) ( %f %f %f )", name, &parent, &p.x, &p.y, &p.z, &q.x, &q.y,
                    &q.z) != 8) {
        return true;
    }
    // A parent has to be an earlier joint, so that its record is written before a child is
    // composed with it.
    if (!md5_text::checkName(name) || parent < -1 || parent >= j || j >= numJoints) {
        ZEV_LOG_ERROR("Error: bad joint %d in model ('%s', parent %d)\n", j, name, parent);
        return false;
    }
    // Joints past the caller's array are still checked but not stored, and a null array arrives
    // here with capacity 0. A joint whose parent number is beyond the bone limit is not composed
    // either: joint 30 with parent 25 keeps its default record.
    if (j >= capacity || parent > pose::kMaxJoints - 1) return true;
    Joint& joint = joints[j];
    joint = Joint{};
    joint.parent = parent;
    // A longer name is cut to leave a byte for the terminating zero.
    const size_t nameLength = std::min(std::strlen(name), sizeof(joint.name) - 1);
    std::memcpy(joint.name, name, nameLength);
    joint.nameLength = int32_t(nameLength);
    const glm::quat orientation(pose::computeW(q.x, q.y, q.z), q.x, q.y, q.z);
    if (parent < 0) {
        joint.position = p;
        joint.orientation = orientation;
    } else {
        const Joint& up = joints[parent];
        // The parent's record is already in model space, so one step is enough at any depth. With
        // an unrotated parent at (0, 1, 0), an offset of (0, 2, 0) gives (0, 3, 0).
        joint.position = up.position + up.orientation * p;
        joint.orientation = up.orientation * orientation;
    }
    return true;
}

// One line inside a mesh block; the tables' counts are taken from the file's budget.
bool readMeshLine(const char* line, Md5Mesh& mesh, int32_t numJoints, md5_text::EntryBudget& budget) {
    // The patterns are tried in turn, and a line that fits none of them is ignored with true.
    // False stops the load.
    int32_t i = 0, a = 0, b = 0, c = 0, count = 0;
    float s = 0.0f, t = 0.0f, bias = 0.0f;
    glm::vec3 p;
    if (std::sscanf(line, " numverts %d", &count) == 1) {
        // The budget is asked first, so a count it refuses never reaches the allocation. All
        // meshes of the file draw on the same budget.
        return budget.take(count, "numverts") && md5_text::resize(mesh.verts, count, "numverts");
    }
    if (std::sscanf(line, " numtris %d", &count) == 1) {
        // Three indices per triangle: numtris 2 makes 6 entries, and triangle 1 fills entries 3 to
        // 5.
        return budget.take(count, "numtris") && md5_text::resize(mesh.tris, count, "numtris", 3);
    }
    if (std::sscanf(line, " numweights %d", &count) == 1) {
        return budget.take(count, "numweights") && md5_text::resize(mesh.weights, count, "numweights");
    }
    if (std::sscanf(line, " vert %d ( %f %f ) %d %d", &i, &s, &t, &a, &b) == 5) {
        if (!md5_text::inRange(i, mesh.verts.size(), "vert")) return false;
        // The weight range a and b is stored as read, because the weight table usually follows the
        // vertices; buildCorners checks it once everything is there.
        mesh.verts[size_t(i)] = Md5Vertex{s, t, a, b};
        return true;
    }
    if (std::sscanf(line, " tri %d %d %d %d", &i, &a, &b, &c) == 4) {
        if (!md5_text::inRange(i, mesh.tris.size() / 3, "tri")) return false;
        // The corners are tested against the vertices declared so far, so numverts must come
        // before the triangles.
        for (int32_t v : {a, b, c}) {
            if (!md5_text::inRange(v, mesh.verts.size(), "tri vertex")) return false;
        }
        mesh.tris[size_t(3 * i)] = a;
        mesh.tris[size_t(3 * i + 1)] = b;
        mesh.tris[size_t(3 * i + 2)] = c;
        return true;
    }
    if (std::sscanf(line, " weight %d %d %f ( %f %f %f )", &i, &a, &bias, &p.x, &p.y, &p.z) == 6) {
        // The joint number is tested against the file's declared count, not against the caller's
        // capacity.
        if (!md5_text::inRange(i, mesh.weights.size(), "weight") ||
            !md5_text::inRange(a, size_t(numJoints), "weight joint")) {
            return false;
        }
        mesh.weights[size_t(i)] = Md5Weight{a, bias, p};
        return true;
    }
    return true;
}

// The corners of every mesh's triangles with their skin; false when a vertex names weights it doesn't have.
bool buildCorners(const std::vector<Md5Mesh>& meshes, std::vector<MendCorner>& corners,
                  std::vector<SkinnedVertex>& skins) {
    int32_t maxInfluences = 0;
    // Makes vertex numbers unique across meshes: when the first mesh has 100 vertices, vertex 5 of
    // the second becomes 105.
    int32_t vertexBase = 0;
    for (const Md5Mesh& mesh : meshes) {
        for (int32_t index : mesh.tris) {
            // A later "numverts" line can shrink the vertices a triangle was read against.
            if (index < 0 || size_t(index) >= mesh.verts.size()) {
                ZEV_LOG_ERROR("Error: triangle names vertex %d of %d\n", index, int32_t(mesh.verts.size()));
                return false;
            }
            const Md5Vertex& v = mesh.verts[size_t(index)];
            // Keeps the weight loop below inside the table. A vertex that no triangle uses is not
            // looked at.
            if (v.firstWeight < 0 || v.numWeights < 0 ||
                int64_t(v.firstWeight) + v.numWeights > int64_t(mesh.weights.size())) {
                ZEV_LOG_ERROR("Error: vertex %d names weights %d..%d of %d\n", index, v.firstWeight,
                              v.firstWeight + v.numWeights, int32_t(mesh.weights.size()));
                return false;
            }
            SkinnedVertex skin{};
            glm::vec3 position(0.0f);
            int32_t influences = 0;
            for (int32_t w = 0; w < v.numWeights; ++w) {
                const Md5Weight& weight = mesh.weights[size_t(v.firstWeight + w)];
                if (weight.bias < kMinBias) continue;
                // Every weight that passes the minimum adds to the position, but just the first
                // four in file order enter the skin. With biases 0.5, 0.0005 and 0.4995, the
                // second is dropped and the third takes slot 1.
                position += weight.position * weight.bias;
                if (influences < kMaxInfluences) {
                    skin.joints[influences] = float(weight.joint);
                    skin.weights[influences] = weight.bias;
                }
                ++influences;
            }
            if (influences > maxInfluences) maxInfluences = influences;
            // Both lists grow together, so a corner and its skin share one index; mend depends on
            // this.
            corners.push_back(MendCorner{position, glm::vec2(v.s, v.t), vertexBase + index});
            skins.push_back(skin);
        }
        vertexBase += int32_t(mesh.verts.size());
    }
    // Too many influences are reported once for the whole file, with the largest count found, and
    // the mesh is still built.
    if (maxInfluences > kMaxInfluences) ZEV_LOG_WARNING("Mesh has more than 4 bones on vertex (%d)!\n", maxInfluences);
    return true;
}

// Joins the corners into an indexed mesh and puts each vertex's skin back. It writes to out after
// both checks have passed, so a failure leaves out as it was.
bool mend(const std::vector<MendCorner>& corners, const std::vector<SkinnedVertex>& skins,
          md5::SkinnedMeshData& out) {
    MendedMesh mended;
    if (!mendMesh(corners, mended)) {
        ZEV_LOG_ERROR("Couldn't mend mesh vertices\n");
        return false;
    }
    // Has to come before the indices are narrowed to 16 bits at the end, where larger values would
    // wrap around.
    if (mended.vertices.size() > kMaxVertices) {
        ZEV_LOG_ERROR("Error: mesh has %u vertices, more than %u\n", uint32_t(mended.vertices.size()), kMaxVertices);
        return false;
    }
    std::vector<SkinnedVertex>& vertices = out.vertices;
    vertices.resize(mended.vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const MendedVertex& m = mended.vertices[i];
        SkinnedVertex& out = vertices[i];
        // newToOld leads from the mended vertex to the corner it came from, and so to its skin.
        // This copies the whole vertex, so the position, uv and normal must be written after it.
        out = skins[mended.newToOld[i]];
        std::memcpy(out.position, &m.position, sizeof(out.position));
        std::memcpy(out.uv, &m.uv, sizeof(out.uv));
        std::memcpy(out.normal, &m.normal, sizeof(out.normal));
    }
    out.indices.assign(mended.indices.begin(), mended.indices.end());
    return true;
}

}  // namespace

namespace md5 {

// Runs readMesh and passes the result on as 16-bit indexed triangles in the skinned layout. A bad
// file answers null before a mesh is created.
Mesh* loadMesh(const char* path, Joint* joints, int32_t jointCapacity, int32_t* numJoints) {
    SkinnedMeshData data;
    if (!readMesh(path, joints, jointCapacity, numJoints, data)) return nullptr;
    return Mesh::createIndexed(data.vertices.data(), uint32_t(data.vertices.size()), ptTriangleList,
                               vertex_layout::kSkinnedModel, data.indices.data(), uint32_t(data.indices.size()),
                               itUInt16);
}

bool readMesh(const char* path, Joint* joints, int32_t jointCapacity, int32_t* numJoints, SkinnedMeshData& out) {
    // Cleared first, so the caller finds no old data in it after a failed read.
    out = SkinnedMeshData{};
    md5_text::FileText file(path, "Error: couldn't open '%s'!\n");
    if (!file.ok()) return false;
    // Resets the caller's whole array, so slots that the file doesn't fill hold default joints.
    for (int32_t j = 0; joints && j < jointCapacity; ++j) joints[j] = Joint{};
    if (!joints) jointCapacity = 0;
    int32_t declaredJoints = 0;
    int32_t declaredMeshes = 0;
    int32_t jointLine = -1;  // next joint to read, -1 outside the joints block
    std::vector<Md5Mesh> meshes;
    Md5Mesh* current = nullptr;
    md5_text::EntryBudget budget(file.size());
    const bool read = forEachLine(file.text(), file.size(), [&](const char* line) {
        int32_t value = 0;
        if (jointLine >= 0) {
            // The block ends at its brace or when the declared joints have been read; the line
            // that ends it is dropped either way.
            if (jointLine >= declaredJoints || line[0] == '}') {
                jointLine = -1;
                return true;
            }
            return readJoint(line, jointLine++, declaredJoints, joints, jointCapacity);
        }
        // While a mesh is open, its lines don't reach the header patterns below, so meshes can't
        // nest.
        if (current) {
            if (line[0] == '}') {
                current = nullptr;
                return true;
            }
            return readMeshLine(line, *current, declaredJoints, budget);
        }
        if (std::sscanf(line, " MD5Version %d", &value) == 1) {
            if (value == 10) return true;
            ZEV_LOG_ERROR("Error: bad model version\n");
            return false;
        }
        if (std::sscanf(line, " numJoints %d", &value) == 1) {
            if (!md5_text::checkCount(value, "numJoints")) return false;
            declaredJoints = value;
            return true;
        }
        if (std::sscanf(line, " numMeshes %d", &value) == 1) {
            if (!md5_text::checkCount(value, "numMeshes")) return false;
            declaredMeshes = value;
            return true;
        }
        if (std::strncmp(line, "joints {", 8) == 0) {
            jointLine = 0;
            return true;
        }
        if (std::strncmp(line, "mesh {", 6) == 0) {
            // numMeshes must come before the first mesh block; without it the count is 0 and the
            // block is refused.
            if (int32_t(meshes.size()) >= declaredMeshes) {
                ZEV_LOG_ERROR("Error: more meshes than numMeshes %d\n", declaredMeshes);
                return false;
            }
            meshes.emplace_back();
            // Growing the vector may move its elements, but no mesh is open at that moment and the
            // pointer is taken anew after each addition.
            current = &meshes.back();
        }
        return true;
    });
    if (!read) return false;
    // This is the file's own count and may exceed jointCapacity, so a caller has to cut it before
    // reading its array. It is set even if building the vertices then fails.
    if (numJoints) *numJoints = declaredJoints;
    std::vector<MendCorner> corners;
    std::vector<SkinnedVertex> skins;
    return buildCorners(meshes, corners, skins) && mend(corners, skins, out);
}

}  // namespace md5
