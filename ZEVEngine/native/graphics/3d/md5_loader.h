#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/graphics/3d/pose.h"

class Anim;
class Mesh;

// Readers of MD5 skinned meshes and animations from the data folder. Every count, index and name is checked: a
// file that breaks one answers null with an error line.
namespace md5 {

// A vertex of the skinned layout: up to four joints (numbers as floats) with their weights, unused slots 0.
struct SkinnedVertex {
    float position[3];
    float uv[2];
    float normal[3];
    float joints[4];
    float weights[4];
};
static_assert(sizeof(SkinnedVertex) == 64, "the skinned layout");

struct SkinnedMeshData {
    std::vector<SkinnedVertex> vertices;
    std::vector<uint16_t> indices;
};

// The mended vertices and indices of a mesh file, as loadMesh makes its mesh from them; false (logged) for a bad
// file.
bool readMesh(const char* path, Joint* joints, int32_t jointCapacity, int32_t* numJoints, SkinnedMeshData& out);

// An indexed mesh in the skinned layout. joints receives the first jointCapacity joints (in model space);
// numJoints the file's joint count.
Mesh* loadMesh(const char* path, Joint* joints, int32_t jointCapacity, int32_t* numJoints);
// An animation named name.
Anim* loadAnim(const char* path, const char* name);

}  // namespace md5
