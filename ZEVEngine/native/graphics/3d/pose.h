#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// One joint of a skeleton as the mesh reader gives it: parent (-1 for a root), name, and its bind pose in model
// space.
struct Joint {
    int32_t parent = -1;
    char name[32] = {};
    int32_t nameLength = 0;
    glm::vec3 position{0.0f};
    glm::quat orientation{1.0f, 0.0f, 0.0f, 0.0f};
};

// One joint's pose: position and orientation (x, y, z, w).
struct JointPose {
    glm::vec3 position{0.0f};
    glm::quat orientation{1.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(JointPose) == 28, "poses are tables of seven floats");

enum PoseMode : int32_t {
    pmApply = 0,  // p.position += s.position, p.orientation = p.orientation × s.orientation
    pmCopy = 1,   // p = s
    pmBlend = 2,  // p moves towards s by the weight (slerp for the orientation)
    pmDelta = 3,  // p.position -= s.position, p.orientation = s.orientation⁻¹ × p.orientation
    numPoseModes
};

namespace pose {

constexpr int32_t kMaxJoints = 24;

// Combines joint pose s into p by the mode; an unknown mode changes nothing.
void combine(JointPose& p, const JointPose& s, int32_t mode, float weight);

// Spherical interpolation the shorter way; nearly equal quaternions are interpolated component-wise.
glm::quat slerp(const glm::quat& a, const glm::quat& b, float f);
// The w of a unit quaternion from x, y, z (negative; 0 when x, y, z are already too long).
float computeW(float x, float y, float z);

}  // namespace pose
