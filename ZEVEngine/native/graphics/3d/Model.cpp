/*
 * Keeps the loaded 3D models: a pool provides their memory and an array sorted by name points at
 * them, so finding, adding and removing a model share one binary search. Loading picks the OBJ or
 * MD5 reader, and hands the mesh and joints to create, which registers the model; destroy undoes
 * both steps. Each model holds a counted reference to its mesh, default material and animations,
 * and keeps the animations sorted by name in the same way. The pool has to be set up by init
 * before a model can be created.
 */
#include "ZEVEngine/native/graphics/3d/Model.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/3d/Anim.h"
#include "ZEVEngine/native/graphics/3d/md5_loader.h"
#include "ZEVEngine/native/graphics/3d/obj_loader.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/tools/pool.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

// Larger than kMaxBones (24), so that create sees the surplus and logs it. A file with 30 joints
// passes 30 on and the model keeps 24; a file with 40 passes 32.
constexpr int32_t kLoadJoints = 32;

MemoryPool<Model> gPool("model_3d");
// The first gNumModels entries are valid and ascend by strcmp order, without duplicates. The
// pointers hold no reference, so destroy must take a model out before its memory goes back.
Model* gRegistry[Model::kPoolSize];
int32_t gNumModels = 0;

// First registry index whose name is not below name.
int32_t lowerBound(const char* name) {
    // Answers gNumModels when every name is below the one sought, so callers check the index
    // before they read the entry. With "a" and "c" registered, "b" gives 1, which is also where it
    // would be inserted.
    const auto it = std::lower_bound(gRegistry, gRegistry + gNumModels, name,
                                     [](const Model* m, const char* n) { return std::strcmp(m->getName(), n) < 0; });
    return int32_t(it - gRegistry);
}

// The extension of a name (from its last dot), or null.
const char* extensionOf(const char* name) { return std::strrchr(name, '.'); }

using Path = SimpleString<512>;

// A null or empty folder leaves out the slash as well: "models", "box", ".obj" gives
// "models/box.obj", and no folder gives "box.obj". A null extension adds nothing.
void buildPath(Path& path, const char* folder, const char* name, const char* extension) {
    path.format("%s%s%s%s", folder ? folder : "", folder && *folder ? "/" : "", name, extension ? extension : "");
}

}  // namespace

void Model::init() {
    gPool.create(kPoolSize);
    gNumModels = 0;
}

void Model::shutdown() {
    gPool.destroy();
    gNumModels = 0;
}

Model* Model::create(const char* name, Mesh* mesh, const Joint* bones, int32_t numBones) {
    if (!name) name = generateUniqueName("_mdl_");
    // The limit matches mName, which holds 31 characters and the terminating zero. This and the
    // duplicate test come before obtain, so a refused name uses up no pool slot.
    if (std::strlen(name) > size_t(kMaxNameLength)) {
        ZEV_LOG_ERROR("Fail to create model! Name '%s' is too long!\n", name);
        return nullptr;
    }
    // One search serves twice: it finds a duplicate, and otherwise gives the place to insert. The
    // index stays good until the memmove because nothing in between changes the registry.
    const int32_t at = lowerBound(name);
    if (at < gNumModels && std::strcmp(gRegistry[at]->getName(), name) == 0) {
        ZEV_LOG_ERROR("Model with name '%s' already exists, adding failed!\n", name);
        return nullptr;
    }
    void* memory = gPool.obtain();
    if (!memory) {
        ZEV_LOG_ERROR("Fail to create model with name '%s'! Limit reached!\n", name);
        return nullptr;
    }
    // This just logs; the constructor cuts the count to kMaxBones and the model is still created.
    if (bones && numBones > kMaxBones) {
        ZEV_LOG_ERROR("Number of bones (%d) is greater than max allowed (%d) in model with name '%s'!!!\n", numBones,
                      kMaxBones, name);
    }
    Model* model = new (memory) Model(name, mesh, bones, numBones);
    // Opens a gap at the new name's place. With 5 models and place 2, three pointers move up by
    // one. The array has kPoolSize entries, the number the pool is created with.
    std::memmove(gRegistry + at + 1, gRegistry + at, size_t(gNumModels - at) * sizeof(Model*));
    gRegistry[at] = model;
    ++gNumModels;
    return model;
}

Model::Model(const char* name, Mesh* mesh, const Joint* bones, int32_t numBones) : mMesh(mesh) {
    // Copies at most 31 characters into the zeroed 32-byte array, so the last byte stays zero and
    // ends the string.
    std::strncpy(mName, name, kMaxNameLength);
    if (mMesh) mMesh->addRef();
    // Both an array and a positive count are needed: a skinned file without joints gives a model
    // without a skeleton.
    if (bones && numBones > 0) {
        mHasSkeleton = true;
        mNumBones = std::min(numBones, kMaxBones);
        std::copy(bones, bones + mNumBones, mBones);
    }
}

// Gives back the references taken by the constructor, setDefaultMaterial and addAnimation, one for
// each.
Model::~Model() {
    if (mMesh) mMesh->release();
    if (mDefaultMaterial) mDefaultMaterial->release();
    for (int32_t i = 0; i < mNumAnimations; ++i) mAnimations[i]->release();
}

void Model::destroy() {
    // The search compares against mName, so it has to run before the destructor. The pointer
    // comparison makes sure that the entry removed is this very model.
    const int32_t at = lowerBound(mName);
    if (at < gNumModels && gRegistry[at] == this) {
        std::memmove(gRegistry + at, gRegistry + at + 1, size_t(gNumModels - at - 1) * sizeof(Model*));
        --gNumModels;
    } else {
        ZEV_LOG_ERROR("Fail to remove model from list! Model with name '%s' not found!\n", mName);
    }
    // The object was built in pool memory with placement new, so the destructor is called by hand
    // and the memory then returns to the pool.
    this->~Model();
    gPool.remove(this);
}

Model* Model::load(const char* name, const char* folder, bool skinned) {
    if (!name || !*name) {
        ZEV_LOG_ERROR("Can't load mesh '%s'!\n", "");
        return nullptr;
    }
    const char* extension = extensionOf(name);
    // An extension in the name overrides the skinned argument: "box.obj" is read as static even
    // when the caller passes true.
    if (extension) skinned = std::strcmp(extension, ".obj") != 0;
    Path path;
    buildPath(path, folder, name, extension ? nullptr : (skinned ? ".md5mesh" : ".obj"));
    Mesh* mesh = nullptr;
    Joint joints[kLoadJoints];
    int32_t numJoints = 0;
    mesh = skinned ? md5::loadMesh(path.c_str(), joints, kLoadJoints, &numJoints) : obj::loadMesh(path.c_str(), false);
    if (!mesh) {
        ZEV_LOG_ERROR("Can't load mesh '%s'!\n", path.c_str());
        return nullptr;
    }
    // numJoints is the count declared in the file, which can exceed the array, so it is cut to the
    // records that exist.
    Model* model = create(name, mesh, skinned ? joints : nullptr, skinned ? std::min(numJoints, kLoadJoints) : 0);
    // create has taken its own reference, so the loader's is dropped here. This also covers a
    // refused create, where the model took none.
    mesh->release();
    return model;
}

Anim* Model::loadAnimation(const char* name, const char* folder) {
    if (!name || !*name) {
        ZEV_LOG_ERROR("Can't load animation '%s'!\n", "");
        return nullptr;
    }
    const char* extension = extensionOf(name);
    if (extension && std::strcmp(extension, ".md5anim") != 0) {
        ZEV_LOG_ERROR("file extension '%s' not much extension for 3d animations(.md5anim only).\n", extension);
        return nullptr;
    }
    Path path;
    buildPath(path, folder, name, extension ? nullptr : ".md5anim");
    // The animation belongs to no model yet; addAnimation puts it into one and takes a reference
    // of its own.
    Anim* anim = md5::loadAnim(path.c_str(), name);
    if (!anim) ZEV_LOG_ERROR("Can't load animation '%s'!\n", path.c_str());
    return anim;
}

Model* Model::find(const char* name) {
    if (!name) return nullptr;
    const int32_t at = lowerBound(name);
    return at < gNumModels && std::strcmp(gRegistry[at]->getName(), name) == 0 ? gRegistry[at] : nullptr;
}

int32_t Model::getNumModels() { return gNumModels; }

int32_t Model::findAnimation(const char* name) const {
    if (!name || !*name) return -1;
    const auto it = std::lower_bound(mAnimations, mAnimations + mNumAnimations, name,
                                     [](const Anim* a, const char* n) { return std::strcmp(a->getName(), n) < 0; });
    return it != mAnimations + mNumAnimations && std::strcmp((*it)->getName(), name) == 0
               ? int32_t(it - mAnimations)
               : -1;
}

Anim* Model::getAnimation(int32_t index) const {
    return index >= 0 && index < mNumAnimations ? mAnimations[index] : nullptr;
}

bool Model::addAnimation(Anim* anim) {
    // The count is tested before the insertion, which leaves room for the one extra entry that the
    // shift below writes at end. Inserting moves later animations up, so an index from
    // findAnimation can change.
    if (!anim || mNumAnimations >= kMaxAnimations || findAnimation(anim->getName()) >= 0) return false;
    Anim** end = mAnimations + mNumAnimations;
    Anim** at = std::lower_bound(mAnimations, end, anim->getName(), [](const Anim* a, const char* n) {
        return std::strcmp(a->getName(), n) < 0;
    });
    std::move_backward(at, end, end + 1);
    *at = anim;
    anim->addRef();
    ++mNumAnimations;
    return true;
}

void Model::setDefaultMaterial(Material* material) {
    // The new reference is taken before the old one is released, so setting the same material
    // again can't drop its last reference in between.
    if (material) material->addRef();
    if (mDefaultMaterial) mDefaultMaterial->release();
    mDefaultMaterial = material;
}
