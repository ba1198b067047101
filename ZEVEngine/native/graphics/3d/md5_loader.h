#pragma once

#include <cstdint>

#include "ZEVEngine/native/graphics/3d/pose.h"

class Anim;
class Mesh;

// Readers of MD5 skinned meshes and animations from the data folder. Every count, index and name is checked: a
// file that breaks one answers null with an error line.
namespace md5 {

// An indexed mesh in the skinned layout. joints receives the first jointCapacity joints (in model space);
// numJoints the file's joint count.
Mesh* loadMesh(const char* path, Joint* joints, int32_t jointCapacity, int32_t* numJoints);
// An animation named name.
Anim* loadAnim(const char* path, const char* name);

}  // namespace md5
