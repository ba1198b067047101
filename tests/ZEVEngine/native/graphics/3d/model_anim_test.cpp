// Models, animations and their pose arithmetic.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/3d/Anim.h"
#include "ZEVEngine/native/graphics/3d/Model.h"
#include "tests/support/gl/entity_scene.h"

namespace {

using ::testing::HasSubstr;

// An animation of one joint whose frame f sits at x = f and turns about z by f × 0.1 rad.
Anim* rampAnim(const char* name, int32_t numFrames) {
    // A successful create leaves this buffer with the animation, so it isn't freed here. When
    // create refuses, the buffer stays with the caller, as the parameter test below shows by
    // freeing it itself.
    auto* frames = static_cast<JointPose*>(zev_malloc(uint32_t(numFrames) * sizeof(JointPose)));
    for (int32_t f = 0; f < numFrames; ++f) {
        frames[f].position = glm::vec3(float(f), 0.0f, 0.0f);
        frames[f].orientation = glm::angleAxis(0.1f * float(f), glm::vec3(0.0f, 0.0f, 1.0f));
    }
    // The rate of 30 asked for here is not what the animation plays at: the duration test below
    // gets 10 / 24 s for ten frames, so sample times in these tests are counted in 24ths of a
    // second.
    return Anim::create(name, numFrames, 1, frames, 30);
}

using ModelAnimTest = support::EntityRig;

TEST_F(ModelAnimTest, ModelNamesAndLoadsKeepOneModelPerName) {
    // A name of 32 characters is already refused, with a null answer and a log line, instead of
    // being cut to fit.
    const std::string name32(32, 'm');
    logCapture.start();
    EXPECT_EQ(Model::create(name32.c_str(), nullptr, nullptr, 0), nullptr);
    EXPECT_THAT(logCapture.take(), HasSubstr("is too long"));
    // A null name is no error: the model gets a generated one. Only the prefix is compared, so the
    // test does not depend on what follows it.
    Model* generated = Model::create(nullptr, nullptr, nullptr, 0);
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(std::strncmp(generated->getName(), "_mdl_", 5), 0);

    // A name with its extension loads as it is, and two loaded models live at once under their own names.
    Model* cube = Model::load("cube.obj", "models", false);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->getName(), "cube.obj");
    EXPECT_FALSE(cube->hasSkeleton());
    // The file is written as box.obj but asked for as "box": the loader adds the extension to find
    // the file, while the model is registered under the bare name it was given.
    storage->writeFile(file::stData, "models/box.obj", support::cubeObj());
    Model* box = Model::load("box", "models", false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Model::find("box"), box);
    EXPECT_EQ(Model::find("cube.obj"), cube);
    // A second load under a taken name is refused instead of sharing the first model, so the
    // caller gets no extra reference to release. The first box stays registered and is released
    // once below.
    logCapture.start();
    EXPECT_EQ(Model::load("box", "models", false), nullptr);
    EXPECT_THAT(logCapture.take(), HasSubstr("Model with name 'box' already exists, adding failed!"));
    logCapture.start();
    EXPECT_EQ(Model::load("nothing", "models", false), nullptr);
    EXPECT_THAT(logCapture.take(), HasSubstr("Can't load mesh 'models/nothing.obj'!"));

    // This is the last reference to box, so releasing it also takes its name out of the lookup.
    // The other model must still be found afterwards.
    box->release();
    EXPECT_EQ(Model::find("box"), nullptr);
    EXPECT_EQ(Model::find("cube.obj"), cube);
    cube->release();
    generated->release();
    // Zero also shows that the refused creations and loads above left nothing registered.
    EXPECT_EQ(Model::getNumModels(), 0);
}

TEST_F(ModelAnimTest, AnimationsLoadOnlyFromMd5AnimFiles) {
    // An extension other than .md5anim is refused before any file is looked for, while a bare name
    // gets .md5anim added, as the path in the second message shows.
    logCapture.start();
    EXPECT_EQ(Model::loadAnimation("walk.anim", "anims"), nullptr);
    EXPECT_THAT(logCapture.take(),
                HasSubstr("file extension '.anim' not much extension for 3d animations(.md5anim only)."));
    logCapture.start();
    EXPECT_EQ(Model::loadAnimation("walk", "anims"), nullptr);
    EXPECT_THAT(logCapture.take(), HasSubstr("error: couldn't open 'anims/walk.md5anim'!"));
}

TEST_F(ModelAnimTest, AnimationsRefuseBadParametersAndKeepTheirRate) {
    struct Case {
        const char* name;
        int32_t frames;
        int32_t joints;
        int32_t rate;
        bool data;
        const char* log;
    };
    const std::string name32(32, 'a');
    // Each row spoils one argument and keeps the others valid, so a refusal can only come from
    // that one. name32 must outlive the table, because the first row holds a pointer into it.
    const Case cases[] = {
        {name32.c_str(), 1, 1, 24, true, "Name '" },
        {nullptr, 1, 1, 24, true, "Param is invalid"},
        {"", 1, 1, 24, true, "Param is invalid"},
        {"a", 0, 1, 24, true, "Param is invalid"},
        {"a", 1, 0, 24, true, "Param is invalid"},
        {"a", 1, 1, 0, true, "Param is invalid"},
        {"a", 1, 1, 24, false, "Param is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        auto* frames = c.data ? static_cast<JointPose*>(zev_malloc(sizeof(JointPose))) : nullptr;
        logCapture.start();
        EXPECT_EQ(Anim::create(c.name, c.frames, c.joints, frames, c.rate), nullptr);
        EXPECT_THAT(logCapture.take(), HasSubstr(c.log));
        // A refused create does not take the buffer, so the caller frees it. In the last case the
        // pointer is null.
        zev_free(frames);
    }
    Anim* ten = rampAnim("ten", 10);
    ASSERT_NE(ten, nullptr);
    // rampAnim asks for 30 frames per second, which would give 10 / 30 = 0.33 s. The expected 10 /
    // 24 = 0.42 s shows that the rate passed in is checked but not used.
    EXPECT_FLOAT_EQ(ten->getDuration(), 10.0f / 24.0f);
    ten->release();
}

TEST_F(ModelAnimTest, SamplingInterpolatesFramesAndCombinesByMode) {
    // Frame f sits at x = f, so the sampled x reads directly as the fractional frame number.
    Anim* anim = rampAnim("ramp", 10);
    ASSERT_NE(anim, nullptr);
    struct Case {
        const char* name;
        float time;
        float x;
    };
    // Time times 24 gives the frame position: 0.05 × 24 = 1.2, so frame 1 is blended with frame 2
    // by 0.2. Times at or past the end hold frame 9 and neither wrap to frame 0 nor blend towards
    // it.
    const Case cases[] = {
        {"0.05 s blends frames 1 and 2 by 0.2", 0.05f, 1.2f},
        {"a frame's start time is that frame", 2.0f / 24.0f, 2.0f},
        {"beyond the end is the last frame", 5.0f, 9.0f},
        {"the end itself is the last frame", 10.0f / 24.0f, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JointPose pose;
        ASSERT_TRUE(anim->sample(&pose, 1, pmCopy, c.time, 0.0f));
        EXPECT_NEAR(pose.position.x, c.x, 1e-4);
        // Both neighbouring frames turn about z, so spherical interpolation is linear in the
        // angle: at 1.2 frames it is 0.12 rad.
        EXPECT_NEAR(glm::angle(pose.orientation), 0.1f * c.x, 1e-3);
    }
    JointPose two[2];
    // The pose must have as many joints as the animation. Two against one answers false.
    EXPECT_FALSE(anim->sample(two, 2, pmCopy, 0.0f, 0.0f));
    EXPECT_EQ(two[0].position, glm::vec3(0.0f));

    // Modes against a start pose at x = 10, sampled frame 2 (x = 2).
    struct ModeCase {
        int32_t mode;
        float weight;
        float x;
    };
    // Apply adds, 10 + 2 = 12, and copy replaces, giving 2. Blend mixes by the weight, 10 × 0.75 +
    // 2 × 0.25 = 8, and delta subtracts, 10 - 2 = 8. Only blend is given a weight; the other modes
    // give these results with weight 0.
    const ModeCase modes[] = {{pmApply, 0, 12}, {pmCopy, 0, 2}, {pmBlend, 0.25f, 8}, {pmDelta, 0, 8}};
    for (const ModeCase& m : modes) {
        SCOPED_TRACE(m.mode);
        JointPose pose{glm::vec3(10.0f, 0.0f, 0.0f), glm::angleAxis(0.5f, glm::vec3(0.0f, 0.0f, 1.0f))};
        ASSERT_TRUE(anim->sample(&pose, 1, m.mode, 2.0f / 24.0f, m.weight));
        EXPECT_NEAR(pose.position.x, m.x, 1e-4);
    }
    // Orientations: apply turns by the sampled one on the right, delta by its inverse on the left.
    const glm::quat start = glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f));
    // This is frame 2's own turn, 2 × 0.1 rad about z. The start pose turns about y instead,
    // because turns about different axes do not commute and a swapped multiplication order would
    // show.
    const glm::quat sampled = glm::angleAxis(0.2f, glm::vec3(0.0f, 0.0f, 1.0f));
    JointPose applied{glm::vec3(0.0f), start};
    anim->sample(&applied, 1, pmApply, 2.0f / 24.0f, 0.0f);
    // q and -q are the same rotation, so the absolute dot product is compared: 1 means equal turns
    // whatever the sign.
    EXPECT_NEAR(std::fabs(glm::dot(applied.orientation, start * sampled)), 1.0f, 1e-4);
    JointPose delta{glm::vec3(0.0f), start};
    anim->sample(&delta, 1, pmDelta, 2.0f / 24.0f, 0.0f);
    EXPECT_NEAR(std::fabs(glm::dot(delta.orientation, glm::inverse(sampled) * start)), 1.0f, 1e-4);
    anim->release();
}

TEST_F(ModelAnimTest, SlerpTakesTheShortWayAndInterpolatesNearlyEqualOnesLinearly) {
    const glm::quat a(1.0f, 0.0f, 0.0f, 0.0f);
    // dot -0.5: the second is negated first, so the result stays near a.
    const glm::quat b(-0.5f, 0.0f, 0.0f, std::sqrt(0.75f));
    // Negating b gives (0.5, 0, 0, -0.866), whose dot with a is 0.5, so the two are 60 degrees
    // apart and the middle lies 30 degrees from a. Without the negation they would be 120 degrees
    // apart and w would be cos 60 = 0.5.
    const glm::quat half = pose::slerp(a, b, 0.5f);
    EXPECT_NEAR(half.w, std::cos(glm::radians(30.0f)), 1e-5);  // 0.5 the long way
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-5);
    // a and c are so close that their dot product rounds to 1. Spherical weights divide by the
    // sine of the angle, which is then about zero, so the plain average is expected instead.
    const glm::quat c = glm::normalize(glm::quat(1.0f, 0.0f, 0.0f, 1e-5f));
    const glm::quat mid = pose::slerp(a, c, 0.5f);
    EXPECT_FLOAT_EQ(mid.z, (a.z + c.z) * 0.5f);
    EXPECT_FLOAT_EQ(mid.w, (a.w + c.w) * 0.5f);
}

TEST_F(ModelAnimTest, ModelsKeepTwentyFourBonesAndFindAnimationsByName) {
    Joint bones[30];
    logCapture.start();
    // Too many bones give a warning, not a refusal: the model is created with its count cut to 24.
    Model* model = Model::create("hero", nullptr, bones, 30);
    ASSERT_NE(model, nullptr);
    EXPECT_THAT(logCapture.take(), HasSubstr("Number of bones (30) is greater than max allowed (24)"));
    EXPECT_EQ(model->getNumBones(), 24);
    EXPECT_TRUE(model->hasSkeleton());
    for (const char* name : {"walk", "idle", "shoot"}) {
        Anim* anim = rampAnim(name, 2);
        EXPECT_TRUE(model->addAnimation(anim));
        // The model holds its own reference once the animation is added, so the creator's is given
        // up here and the animation still lives until the model goes.
        anim->release();
    }
    // Indices follow the alphabetical order of the names, not the order of adding: walk was added
    // first but ends at 2. An index noted before a later addition may therefore name another
    // animation afterwards.
    EXPECT_EQ(model->findAnimation("idle"), 0);
    EXPECT_EQ(model->findAnimation("shoot"), 1);
    EXPECT_EQ(model->findAnimation("walk"), 2);
    EXPECT_EQ(model->findAnimation("run"), -1);
    EXPECT_EQ(model->findAnimation(nullptr), -1);
    // Index 3 is one past the three animations and answers null.
    EXPECT_EQ(model->getAnimation(3), nullptr);
    model->release();
}

}  // namespace
