#pragma once

#include <cstdint>

#include "ZEVEngine/native/graphics/3d/pose.h"
#include "ZEVEngine/native/tools/RefCount.h"


// A skeletal animation: frame count × joint count poses in model space, played at 24 frames per second. From the
// pool "anim_3d"; the last release returns it.
class Anim : public RefCount {
public:
    static constexpr uint32_t kPoolSize = 512;
    static constexpr int32_t kFrameRate = 24;

    void destroy() override;

    // Module start and end, run by render::init and render::shutdown.
    static void init();
    static void shutdown();
    // Takes the frame data (from zev_malloc) on success only; null (logged) for a bad parameter, a name of 32
    // characters or more, or an exhausted pool.
    static Anim* create(const char* name, int32_t numFrames, int32_t numJoints, JointPose* frames,
                        int32_t frameRate);

    const char* getName() const { return mName; }
    int32_t getNumFrames() const { return mNumFrames; }
    int32_t getNumJoints() const { return mNumJoints; }
    int32_t getFrameRate() const { return mFrameRate; }
    const JointPose* getFrame(int32_t frame) const { return mFrames + frame * mNumJoints; }
    // Seconds.
    float getDuration() const;
    // Samples the animation at time seconds and combines it into pose by the PoseMode; false (pose unchanged) for a
    // missing pose or another joint count.
    bool sample(JointPose* pose, int32_t numJoints, int32_t mode, float time, float weight) const;

private:
    Anim(const char* name, int32_t numFrames, int32_t numJoints, JointPose* frames);
    ~Anim() override;

    char mName[32] = {};
    int32_t mNumFrames = 0;
    int32_t mNumJoints = 0;
    JointPose* mFrames = nullptr;
    int32_t mFrameRate = kFrameRate;
};
