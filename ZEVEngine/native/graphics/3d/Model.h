#pragma once

#include <cstdint>

#include "ZEVEngine/native/graphics/3d/pose.h"
#include "ZEVEngine/native/tools/RefCount.h"

class Anim;
class Material;
class Mesh;

// A named 3D mesh with an optional skeleton of at most 24 bones (its bind pose in model space), a default
// material and up to 32 animations in ascending name order. From the pool "model_3d"; registered by name (at most
// 64) until the last release.
class Model : public RefCount {
public:
    static constexpr uint32_t kPoolSize = 64;
    static constexpr int32_t kMaxBones = pose::kMaxJoints;
    static constexpr int32_t kMaxAnimations = 32;
    static constexpr int32_t kMaxNameLength = 31;

    void destroy() override;

    // Module start and end, run by render::init and render::shutdown.
    static void init();
    static void shutdown();

    // Takes a reference to the mesh; a null name gets a generated "_mdl_" name. Null (logged) for a name longer
    // than 31 characters, a name in use or an exhausted pool. Bones beyond 24 are dropped (logged).
    static Model* create(const char* name, Mesh* mesh, const Joint* bones, int32_t numBones);
    // Loads "<folder>/<name>" from the data folder: the name's extension tells the format (".obj" static, any
    // other skinned); without one, skinned reads ".md5mesh" and static ".obj". The model is named name.
    static Model* load(const char* name, const char* folder, bool skinned);
    // Loads "<folder>/<name>" (".md5anim" added when the name has no extension) as an animation named name.
    static Anim* loadAnimation(const char* name, const char* folder);
    // The registered model of that name (no reference added).
    static Model* find(const char* name);
    static int32_t getNumModels();

    // Index of the animation of that name, -1 when none.
    int32_t findAnimation(const char* name) const;
    Anim* getAnimation(int32_t index) const;
    int32_t getNumAnimations() const { return mNumAnimations; }
    // Adds a reference to the animation at its name's place; false when the list is full or the name is taken.
    bool addAnimation(Anim* anim);
    // Takes a reference to the material (null clears).
    void setDefaultMaterial(Material* material);

    const char* getName() const { return mName; }
    Mesh* getMesh() const { return mMesh; }
    Material* getDefaultMaterial() const { return mDefaultMaterial; }
    bool hasSkeleton() const { return mHasSkeleton; }
    int32_t getNumBones() const { return mNumBones; }
    const Joint* getBones() const { return mBones; }

private:
    Model(const char* name, Mesh* mesh, const Joint* bones, int32_t numBones);
    ~Model() override;

    bool mHasSkeleton = false;
    char mName[kMaxNameLength + 1] = {};
    Mesh* mMesh = nullptr;
    Material* mDefaultMaterial = nullptr;
    Anim* mAnimations[kMaxAnimations] = {};
    int32_t mNumAnimations = 0;
    int32_t mNumBones = 0;
    Joint mBones[kMaxBones];
};
