/*
 * Combines joint poses and rebuilds a unit quaternion's w from its other parts. combine changes p
 * in place and needs slerp and the weight only for pmBlend.
 */
#include "ZEVEngine/native/graphics/3d/pose.h"

#include <cmath>

namespace pose {

glm::quat slerp(const glm::quat& a, const glm::quat& b, float f) {
    const float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // The sine of the angle is close to 0 here, too small to divide by.
    if (std::fabs(c) > 0.9999999f) return a + (b - a) * f;
    const float theta = std::acos(std::fabs(c));
    // b and -b are the same rotation; the sign picks the shorter arc.
    const glm::quat bb = c < 0.0f ? -b : b;
    return (a * std::sin((1.0f - f) * theta) + bb * std::sin(f * theta)) / std::sin(theta);
}

void combine(JointPose& p, const JointPose& s, int32_t mode, float weight) {
    switch (mode) {
        case pmApply:
            p.position += s.position;
            p.orientation = p.orientation * s.orientation;
            break;
        case pmCopy:
            p = s;
            break;
        case pmBlend:
            p.position += (s.position - p.position) * weight;
            p.orientation = slerp(p.orientation, s.orientation, weight);
            break;
        case pmDelta: {
            p.position -= s.position;
            const glm::quat& q = s.orientation;
            const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
            // Dividing by the squared length gives the inverse for quaternions of other lengths
            // too.
            if (lengthSquared > 0.0f) p.orientation = (glm::conjugate(q) / lengthSquared) * p.orientation;
            break;
        }
        default:
            break;
    }
}

float computeW(float x, float y, float z) {
    const float t = 1.0f - x * x - y * y - z * z;
    // For 0.6, 0, 0 the rest is 0.64 and w is -0.8.
    return t < 0.0f ? 0.0f : -std::sqrt(t);
}

}  // namespace pose
