/*
 * Stores skeletal animations as one block of joint poses, frame after frame, and samples them at a
 * given time. Objects are built in pool memory by create and handed back by destroy, which runs
 * the destructor by hand and so frees the frame block before the slot is returned.
 */
#include "ZEVEngine/native/graphics/3d/Anim.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/pool.h"

namespace {

MemoryPool<Anim> gPool("anim_3d");

}  // namespace

void Anim::init() { gPool.create(kPoolSize); }

void Anim::shutdown() { gPool.destroy(); }

Anim* Anim::create(const char* name, int32_t numFrames, int32_t numJoints, JointPose* frames, int32_t frameRate) {
    if (!gPool.canObtain()) {
        ZEV_LOG_ERROR("Fail to create anim with name '%s'! Limit reached!\n", name ? name : "");
        return nullptr;
    }
    // The limit of 32 leaves room for the terminating zero in mName.
    if (name && std::strlen(name) >= 32) {
        ZEV_LOG_ERROR("Fail to create anim! Name '%s' is too long!\n", name);
        return nullptr;
    }
    if (!name || !*name || frameRate == 0 || !frames || numFrames <= 0 || numJoints <= 0) {
        ZEV_LOG_ERROR("Fail to create anim! Param is invalid!\n");
        return nullptr;
    }
    void* memory = gPool.obtain();
    return memory ? new (memory) Anim(name, numFrames, numJoints, frames) : nullptr;
}

Anim::Anim(const char* name, int32_t numFrames, int32_t numJoints, JointPose* frames)
    : mNumFrames(numFrames), mNumJoints(numJoints), mFrames(frames) {
    std::strncpy(mName, name, sizeof(mName) - 1);
}

Anim::~Anim() { zev_free(mFrames); }

void Anim::destroy() {
    this->~Anim();
    gPool.remove(this);
}

// The last frame counts in full: 24 frames last 1 second, though the last one starts at 23/24.
float Anim::getDuration() const {
    return mNumFrames == 0 || mFrameRate == 0 ? 0.0f : float(mNumFrames) / float(mFrameRate);
}

bool Anim::sample(JointPose* pose, int32_t numJoints, int32_t mode, float time, float weight) const {
    if (!pose || numJoints != mNumJoints || mFrameRate == 0) return false;
    const float d = 1.0f / float(mFrameRate);
    const float frame = std::max(time, 0.0f) / d;
    // At 24 frames a second, time 0.1 is frame 2.4: a is 2, b is 3 and f is 0.4. From the last
    // frame on, a and b are equal, so the last pose is held and not blended towards the first.
    const int32_t a = std::min(frame < float(mNumFrames) ? int32_t(frame) : mNumFrames, mNumFrames - 1);
    const float ta = float(a) * d;
    const int32_t b = std::min(time != ta ? a + 1 : a, mNumFrames - 1);
    const JointPose* fa = getFrame(a);
    const JointPose* fb = getFrame(b);
    const float f = (time - ta) / d;
    for (int32_t j = 0; j < numJoints; ++j) {
        JointPose s = fa[j];
        if (a != b) {
            s.position = fa[j].position + (fb[j].position - fa[j].position) * f;
            s.orientation = pose::slerp(fa[j].orientation, fb[j].orientation, f);
        }
        pose::combine(pose[j], s, mode, weight);
    }
    return true;
}
