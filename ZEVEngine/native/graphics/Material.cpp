/*
 * Keeps the registry of materials: a fixed pool supplies the memory, and an array of pointers
 * sorted by name finds them by binary search. gLock guards both, so init has to run before the
 * first lookup or creation. The creating functions end in create, which reuses a registered name
 * or fills a pool slot and inserts the pointer at its sorted place. destroy leads to remove, which
 * undoes both steps and drops the texture reference taken by the constructor.
 */
#include "ZEVEngine/native/graphics/Material.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/tools/pool.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

// Needs to be recursive: clone calls create, and shutdown calls remove, while already holding it.
CriticalSection* gLock = nullptr;
MemoryPool<Material> gPool("Material");
SimpleArray<Material*, Material::kMaxMaterials> gMaterials;

// Byte order of strcmp. Searching and inserting share this order, and a name is not changed after
// construction, so the array stays sorted.
bool nameLess(const Material* material, const char* name) { return std::strcmp(material->getName(), name) < 0; }

// The first entry whose name is not less than the given one, which is both the match and the
// insertion point. The caller holds gLock, and the pointer is good only until the array next
// changes.
Material** lowerBound(const char* name) {
    return std::lower_bound(gMaterials.begin(), gMaterials.end(), name, nameLess);
}

Material* findLocked(const char* name) {
    Material** where = lowerBound(name);
    return where != gMaterials.end() && std::strcmp((*where)->getName(), name) == 0 ? *where : nullptr;
}

}  // namespace

// Takes its own texture reference, so a caller of create still has to release the one it holds.
// The texture may not be null; create checks that first.
Material::Material(const char* name, Texture* texture) : mName(name), mTexture(texture) { mTexture->addRef(); }

Material::~Material() { mTexture->release(); }

void Material::destroy() { remove(this); }

bool Material::releaseScriptRef() {
    if (mScriptRefs == 0) return false;
    // The count drops before release, because release may destroy this material and its fields
    // must not be touched afterwards.
    --mScriptRefs;
    release();
    return true;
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

void Material::init() {
    if (!gLock) gLock = createCriticalSection();
    CriticalSectionLock lock(gLock);
    // A second init finds a non-zero capacity and keeps the existing pool and its materials.
    if (gPool.capacity() == 0) gPool.create(kMaxMaterials);
}

void Material::shutdown() {
    {
        CriticalSectionLock lock(gLock);
        if (gMaterials.size() > 0) {
            ZEV_LOG_ERROR("Not all materials released while shutdown: %d\n", int(gMaterials.size()));
            // The names are logged before anything is removed. The loop after it removes the front
            // entry whatever its reference count, and the array shrinks each time until it is
            // empty.
            for (const Material* material : gMaterials) ZEV_LOG_WARNING("forgotten: '%s'\n", material->getName());
            while (gMaterials.size() > 0) remove(gMaterials[0]);
        }
        gPool.destroy();
    }
    // The inner block has ended by now, so the lock is no longer held when it is destroyed.
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

uint32_t Material::getCount() {
    CriticalSectionLock lock(gLock);
    return gMaterials.size();
}

void Material::releaseAllScriptRefs() {
    CriticalSectionLock lock(gLock);
    // A destroyed material leaves the registry and the next one moves to its index.
    for (uint32_t i = 0; i < gMaterials.size();) {
        Material* material = gMaterials[i];
        bool destroyed = false;
        while (!destroyed && material->mScriptRefs > 0) {
            // Whether this release is the last has to be read before it happens, since the
            // material may not be read afterwards. With 3 references, 2 of them the scripts', the
            // count goes 3, 2, 1 and the material stays; with 2 references, both the scripts', the
            // second release destroys it and the index stays put.
            destroyed = material->getRefCount() == 1;
            material->releaseScriptRef();
        }
        if (!destroyed) ++i;
    }
}

Material* Material::get(const char* name) {
    if (!name || !*name) return nullptr;
    CriticalSectionLock lock(gLock);
    if (Material* material = findLocked(name)) return material;
    // "hero" is tried as "hero" and then as "hero.png". A name with ".png" anywhere in it gets no
    // second try.
    if (std::strstr(name, ".png")) return nullptr;
    SimpleString<256> withExtension;
    withExtension.format("%s.png", name);
    return findLocked(withExtension);
}

Material* Material::create(Texture* texture, const char* name) {
    CriticalSectionLock lock(gLock);
    if (name && std::strlen(name) > Name::capacity()) {
        ZEV_LOG_ERROR("Fail to create material! Name '%s' is too long!\n", name);
        return nullptr;
    }
    if (!name || !*name) name = generateUniqueName("_mat_");
    // The pool and texture checks come before the name lookup, so with a full pool even a
    // registered name yields null.
    if (!gPool.canObtain()) {
        ZEV_LOG_ERROR("Fail to create material with name '%s'! Limit reached!\n", name);
        return nullptr;
    }
    if (!texture) {
        ZEV_LOG_ERROR("Fail to create material with name '%s'! Texture was not specified!\n", name);
        return nullptr;
    }
    // The lock is held from here to the insert, so this position is still right when the new
    // pointer goes in.
    Material** where = lowerBound(name);
    if (where != gMaterials.end() && std::strcmp((*where)->getName(), name) == 0) {
        ZEV_LOG_WARNING(
            "Material with name '%s' already exists!\nCurrent texture for material is '%s'\nRequired texture for "
            "material is '%s'\n",
            name, (*where)->mTexture->getName(), texture->getName());
        return *where;
    }
    // Constructed in place in a pool slot, which is why remove calls the destructor itself and
    // then gives the slot back.
    auto* material = new (gPool.obtain()) Material(name, texture);
    gMaterials.insert(where, material);
    return material;
}

void Material::remove(Material* material) {
    if (!material) return;
    CriticalSectionLock lock(gLock);
    Material** where = lowerBound(material->getName());
    // Compares the pointer and not just the name, so a different material registered under the
    // same name is not taken out.
    if (where == gMaterials.end() || *where != material) {
        ZEV_LOG_ERROR("Fail to remove material from list! Material with name '%s' not found!\n", material->getName());
    } else {
        gMaterials.removeAt(static_cast<uint32_t>(where - gMaterials.begin()));
    }
    // Destructor first, then the slot: the destructor still needs mTexture to release it.
    material->~Material();
    gPool.remove(material);
}

Material* Material::clone(const Material* material, const char* name) {
    if (!material) return nullptr;
    CriticalSectionLock lock(gLock);
    // Tested here because create would return the registered material for a taken name, and the
    // setters below would then overwrite its rectangle and offset.
    if (name && *name && findLocked(name)) {
        ZEV_ASSERT(0);
        return nullptr;
    }
    Material* copy = create(material->mTexture, name && *name ? name : generateUniqueName("_mat_"));
    if (!copy) return nullptr;
    copy->setUV(material->mUMin, material->mVMin, material->mUMax, material->mVMax);
    copy->setOffset(material->mOffsetX, material->mOffsetY);
    return copy;
}

Material* Material::createFromFile(const char* name, const char* folder, file::StorageType storage) {
    TextureLoader* loader = TextureLoader::loadFile(name, folder, storage);
    if (!loader || loader->getError() != tleOK) {
        ZEV_LOG_ERROR("Create material fail, because couldn't load texture with name '%s'\n", name ? name : "");
        if (loader) loader->release();
        return nullptr;
    }
    // A retina image counts at half its pixel size: 200 pixels wide gives 100, and over a texture
    // width of 128 the rectangle ends at u = 0.78125. The sizes are read now because the loader is
    // released before they are used.
    const uint32_t shift = loader->isRetina() ? 1 : 0;
    const uint32_t imageWidth = loader->getWidth() >> shift;
    const uint32_t imageHeight = loader->getHeight() >> shift;
    Texture* texture = Texture::createFromLoader(loader, name);
    loader->release();
    if (!texture || texture->getError() != teOK) {
        ZEV_LOG_ERROR("Create material fail, because couldn't create texture!\n");
        if (texture) texture->release();
        return nullptr;
    }
    Material* material = create(texture, name);
    // A material registered under the name before keeps its own rectangle.
    if (material && material->mTexture == texture) {
        material->setUV(0.0f, 0.0f, float(imageWidth) / float(texture->getWidth()),
                        float(imageHeight) / float(texture->getHeight()));
    }
    // A new material holds its own reference, so the texture lives on. If create failed or
    // returned an older material, this drops the reference held here.
    texture->release();
    return material;
}

Material* Material::createMaterialWithText(const void* text, bool wide, int32_t maxWidth, const char* fontName,
                                           int32_t fontSize, uint32_t color, int32_t underline, int32_t maxHeight,
                                           uint32_t flags) {
    if (!text) return nullptr;
    // Wide text is read in 32-bit units, so the test for empty text looks at one whole unit
    // instead of one byte.
    if (wide ? *static_cast<const uint32_t*>(text) == 0 : *static_cast<const char*>(text) == 0) return nullptr;
    TextRenderParams params;
    params.text = text;
    params.wide = wide ? 1 : 0;
    params.maxWidth = maxWidth;
    params.fontName = fontName;
    params.fontSize = fontSize;
    params.color = color;
    params.underline = underline;
    params.maxHeight = maxHeight;
    // For example, flags 0x00010002 give alignment 2 and truncation 1.
    params.alignment = uint8_t(flags & 0xFF);
    params.truncate = uint8_t((flags >> 16) & 0xFF);
    params.powerOfTwo = 1;
    uint32_t textWidth = 0;
    uint32_t textHeight = 0;
    Texture* texture = Texture::renderText(params, &textWidth, &textHeight);
    if (!texture) return nullptr;
    if (texture->getError() != teOK) {
        texture->release();
        return nullptr;
    }
    Material* material = create(texture, nullptr);
    if (material) {
        // The texture can be larger than the text, so the rectangle covers only the text: 100 x 20
        // in a 128 x 32 texture ends at u = 0.78125, v = 0.625.
        material->setUV(0.0f, 0.0f, float(textWidth) / float(texture->getWidth()),
                        float(textHeight) / float(texture->getHeight()));
    }
    texture->release();
    return material;
}

void Material::addFrameReferences(Texture* texture) {
    CriticalSectionLock lock(gLock);
    for (Material* material : gMaterials) {
        // One reference per frame for each repeated load, which releaseFrames takes back one
        // unload at a time.
        if (material->mTexture == texture && material->mAtlasFrame) material->addRef();
    }
}

bool Material::releaseFrames(Texture* texture, int32_t& otherHolders) {
    CriticalSectionLock lock(gLock);
    bool destroyed = false;
    otherHolders = 0;
    // A destroyed material leaves the registry and the next one moves to its index.
    for (uint32_t i = 0; i < gMaterials.size();) {
        Material* material = gMaterials[i];
        if (material->mTexture != texture || !material->mAtlasFrame) {
            // Materials over the texture that are not frames, such as clones, keep their
            // references but are counted, because each holds the texture.
            if (material->mTexture == texture) ++otherHolders;
            ++i;
            continue;
        }
        // Read before the release, after which the material may be gone. Take frames with 1, 1 and
        // 2 references plus one clone: two frames are destroyed, and otherHolders ends at 2, the
        // surviving frame and the clone.
        const bool last = material->getRefCount() == 1;
        material->release();
        if (last) {
            destroyed = true;
        } else {
            ++otherHolders;
            ++i;
        }
    }
    return destroyed;
}
