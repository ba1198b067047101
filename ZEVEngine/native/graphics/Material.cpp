#include "ZEVEngine/native/graphics/Material.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/tools/pool.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

MemoryPool<Material> gPool("Material");
SimpleArray<Material*, Material::kMaxMaterials> gMaterials;  // sorted by name
CriticalSection* gLock = nullptr;

bool nameLess(const Material* material, const char* name) { return std::strcmp(material->getName(), name) < 0; }

Material** lowerBound(const char* name) { return std::lower_bound(gMaterials.begin(), gMaterials.end(), name, nameLess); }

Material* findLocked(const char* name) {
    Material** at = lowerBound(name);
    return at != gMaterials.end() && std::strcmp((*at)->getName(), name) == 0 ? *at : nullptr;
}

}  // namespace

void Material::init() {
    if (!gLock) gLock = createCriticalSection();
    gPool.create(kMaxMaterials);
}

void Material::shutdown() {
    {
        CriticalSectionLock lock(gLock);
        if (gMaterials.size() > 0) {
            ZEV_LOG_ERROR("Not all materials released while shutdown: %d\n", int(gMaterials.size()));
            while (gMaterials.size() > 0) {
                Material* material = gMaterials[0];
                ZEV_LOG_WARNING("forgotten: '%s'\n", material->getName());
                material->destroy();
            }
        }
        gPool.destroy();
    }
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

Material* Material::create(Texture* texture, const char* name) {
    CriticalSectionLock lock(gLock);
    if (name && std::strlen(name) >= 64) {
        ZEV_LOG_ERROR("Fail to create material! Name '%s' is too long!\n", name);
        return nullptr;
    }
    if (!name) name = generateUniqueName("_mat_");
    if (!gPool.canObtain()) {
        ZEV_LOG_ERROR("Fail to create material with name '%s'! Limit reached!\n", name);
        return nullptr;
    }
    if (!texture) {
        ZEV_LOG_ERROR("Fail to create material with name '%s'! Texture was not specified!\n", name);
        return nullptr;
    }
    if (Material* existing = findLocked(name)) {
        ZEV_LOG_WARNING(
            "Material with name '%s' already exists!\nCurrent texture for material is '%s'\nRequired texture for "
            "material is '%s'\n",
            name, existing->mTexture->getName(), texture->getName());
        return existing;
    }
    Material* material = new (gPool.obtain()) Material();
    material->mName = name;
    material->mTexture = texture;
    texture->addRef();
    gMaterials.insert(lowerBound(name), material);
    return material;
}

Material* Material::get(const char* name) {
    if (!name) return nullptr;
    CriticalSectionLock lock(gLock);
    if (Material* material = findLocked(name)) return material;
    if (std::strstr(name, ".png")) return nullptr;
    char withExtension[256];
    std::snprintf(withExtension, sizeof(withExtension), "%s.png", name);
    return findLocked(withExtension);
}

void Material::destroy() {
    CriticalSectionLock lock(gLock);
    Material** at = lowerBound(getName());
    if (at != gMaterials.end() && *at == this) {
        gMaterials.removeAt(uint32_t(at - gMaterials.begin()));
    } else {
        ZEV_LOG_ERROR("Fail to remove material from list! Material with name '%s' not found!\n", getName());
    }
    this->~Material();
    gPool.remove(this);
}

Material::~Material() {
    if (mTexture) mTexture->release();
}

void Material::setUV(float uMin, float vMin, float uMax, float vMax) {
    mUMin = uMin;
    mVMin = vMin;
    mUMax = uMax;
    mVMax = vMax;
}

void Material::setOffset(int16_t x, int16_t y) {
    mOffsetX = x;
    mOffsetY = y;
}
