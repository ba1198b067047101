/*
 * Gives Lua scripts access to materials, atlases and textures. Scripts name materials by string in
 * the Material_ functions and use objects in the class methods. What a script makes or takes
 * passes through countedForScripts, so Material_release can later find a counted reference to
 * drop. Materials made directly here are also charged to the script memory account, and a refused
 * charge undoes the script's hold. exportMaterials does the binding.
 */
#include <string>

#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/MaterialScriptExport.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"

// Materials made by scripts carry one reference per create, counted as the scripts'; Material_release drops one of
// those and nothing more. Getters take none. Atlas loads are counted the same way.
namespace {

namespace rl = resource_loader;

uint32_t getWidth(Material* m) {
    const Texture* texture = m->getTexture();
    // The rectangle's share of the texture, cut to a whole number: u from 0.25 to 0.375 of a 512
    // wide texture gives 64.
    return texture ? static_cast<uint32_t>((m->getUMax() - m->getUMin()) * float(texture->getWidth())) : 0;
}
uint32_t getHeight(Material* m) {
    const Texture* texture = m->getTexture();
    return texture ? static_cast<uint32_t>((m->getVMax() - m->getVMin()) * float(texture->getHeight())) : 0;
}
float getTexCoordX1(Material* m) { return m->getUMin(); }
float getTexCoordY1(Material* m) { return m->getVMin(); }
float getTexCoordX2(Material* m) { return m->getUMax(); }
float getTexCoordY2(Material* m) { return m->getVMax(); }
// setUV stores the four edges together, so each of these setters reads the other three back and
// passes them on unchanged.
void setTexCoordX1(Material* m, float v) { m->setUV(v, m->getVMin(), m->getUMax(), m->getVMax()); }
void setTexCoordX2(Material* m, float v) { m->setUV(m->getUMin(), m->getVMin(), v, m->getVMax()); }
void setTexCoordY1(Material* m, float v) { m->setUV(m->getUMin(), v, m->getUMax(), m->getVMax()); }
void setTexCoordY2(Material* m, float v) { m->setUV(m->getUMin(), m->getVMin(), m->getUMax(), v); }
void setTexOffsetX(Material* m, int16_t x) { m->setOffset(x, m->getOffsetY()); }
void setTexOffsetY(Material* m, int16_t y) { m->setOffset(m->getOffsetX(), y); }
// The script's reference to a material it made, counted as the scripts'.
Material* countedForScripts(Material* material) {
    // Only counts; it adds no reference. The caller must already own one for the scripts, either
    // the creator's first reference or one from addRef. Null passes through.
    if (material) material->countScriptRef();
    return material;
}

// A material a script made holds its pool slot on the script memory account, and the image it made for it (a clone
// shares its original's); refused, the script's reference is dropped.
Material* chargedForScripts(Material* material, bool ownImage, const char* what) {
    const Texture* texture = material && ownImage ? material->getTexture() : nullptr;
    // The slot is charged at the size of the object. The image is added only when the script's
    // call made it, so a clone does not pay again for a shared texture.
    const uint64_t bytes = sizeof(Material) + (texture ? texture->getImageBytes() : 0);
    // Counting comes before charging, because the refusal handler calls releaseScriptRef, which
    // would release nothing while the count is 0.
    return luaScriptMemory::chargeMade(countedForScripts(material), bytes, what,
                                       [](Material* made) { made->releaseScriptRef(); });
}

Material* cloneMaterial(Material* m, const char* name) {
    // A taken name gives null here, as Material::clone does.
    return chargedForScripts(Material::clone(m, name), false, "Material:clone");
}
bool loadAtlas(const char* name, const char* folder) { return Material::loadAtlasForScripts(name, folder); }

// The script's reference to an existing material; false when there is none.
bool takeExisting(const char* name) {
    Material* material = name ? Material::get(name) : nullptr;
    // get adds no reference, so one is taken here to match the count that follows. Without it a
    // later script release would drop a reference belonging to someone else.
    if (material) material->addRef();
    return countedForScripts(material) != nullptr;
}

bool create(const char* name, const char* folder) {
    if (!name || !folder) return false;
    // An existing material gains one more script reference, so each successful create needs its
    // own Material_release. Name and folder are not compared with where the material came from.
    if (takeExisting(name)) return true;
    rl::loadInstantly(rl::rtMaterial, name, folder, file::stData);
    // Has to come before the unload: the script's reference is what keeps the material when the
    // loader drops its own. If nothing was found, nothing is unloaded.
    const bool found = takeExisting(name);
    // The loader lets go of its own reference; the script's keeps the material.
    if (found) rl::unloadInstantly(rl::rtMaterial, name, folder, file::stData);
    return found;
}

bool createWithSizeAndColor(const char* name, Vec2 size, uint32_t color) {
    if (!name) return false;
    if (takeExisting(name)) return true;
    const float limit = static_cast<float>(Texture::getMaxTextureSize());
    // Keeps the casts below within range. A NaN fails these comparisons too, so it never reaches
    // the conversion; a fraction is dropped, 16.9 becoming 16.
    const bool sized = size.x >= 1.0f && size.y >= 1.0f && size.x <= limit && size.y <= limit;
    Texture* tex = sized ? Texture::create(0, static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y), color,
                                           nullptr)
                         : nullptr;
    if (!tex) {
        ZEV_ASSERT(tex);
        return false;
    }
    Material* made = Material::create(tex, name);
    if (!made) {
        // No material took hold of the texture, so this gives up the creation reference.
        tex->release();
        ZEV_ASSERT(made);
        return false;
    }
    // Done while tex is still held: if the charge is refused and the material goes, the texture
    // remains valid for the release below.
    Material* mat = chargedForScripts(made, true, "Material_createWithSizeAndColor");
    tex->release();
    return mat != nullptr;
}

bool createWithColor(const char* name, uint32_t color) { return createWithSizeAndColor(name, Vec2(16.0f, 16.0f), color); }

std::string createMaterialWithText(const char* text, uint32_t maxWidth, const char* fontName, uint32_t fontSize,
                                   uint32_t color, bool option) {
    // The option goes into the alignment bits: true gives alignment 1, false gives 0, and
    // truncation stays 0 either way.
    const uint32_t flags = (option ? 1u : 0u) | (1u << 8);
    Material* made = text ? Material::createMaterialWithText(text, false, static_cast<int32_t>(maxWidth), fontName,
                                                             static_cast<int32_t>(fontSize), color, 0, 0, flags)
                          : nullptr;
    if (!made) {
        ZEV_ASSERT(made);
        return "";
    }
    Material* mat = chargedForScripts(made, true, "Material_createMaterialWithText");
    if (!mat) return "";
    // The material has a generated name, and this string is how the script can refer to it later,
    // for example in Material_release. An empty string means failure.
    return mat->getName();
}

// A release beyond the references the scripts took would take one a sprite holds: refused.
void release(const char* name) {
    // The lookup falls back to ".png" as get does, so "hero" can release "hero.png" when no
    // material is called exactly "hero".
    Material* material = name ? Material::get(name) : nullptr;
    // The name is read for the log only after a refused release, when nothing was dropped and the
    // material still exists.
    if (material && !material->releaseScriptRef())
        ZEV_LOG_ERROR("Material_release: scripts hold no reference to material '%s'\n", material->getName());
}

void adjustColor(Sprite* sprite, float hue, float saturation, float brightness) {
    if (!sprite) return;
    // A sprite that returns no colour matrix info is left as it is.
    if (SSISpriteColorMatrix* matrix = sprite->getColorMatrixShaderInfo())
        matrix->adjustColor(hue, saturation, brightness);
}

}  // namespace

namespace engine_export {

void exportMaterials() {
    luaExportClass<Texture>({
        {"_debugPrintAllTextures", luaStaticMethod<Texture, &Texture::_debugPrintAllTextures>},
        {"get", luaStaticMethod<Texture, &Texture::get>},
    });
    // Free functions that take a Material first are bound as methods beside the real members. The
    // atlas entries lead to the script variants, so loads and unloads from Lua go through the
    // scripts' own count.
    luaExportClass<Material>({
        {"get", luaStaticMethod<Material, &Material::get>},
        {"getName", luaMethod<&Material::getName>},
        {"getWidth", luaMethod<&getWidth>},
        {"getHeight", luaMethod<&getHeight>},
        {"getTexCoordX1", luaMethod<&getTexCoordX1>},
        {"getTexCoordY1", luaMethod<&getTexCoordY1>},
        {"getTexCoordX2", luaMethod<&getTexCoordX2>},
        {"getTexCoordY2", luaMethod<&getTexCoordY2>},
        {"setTexCoordX1", luaMethod<&setTexCoordX1>},
        {"setTexCoordX2", luaMethod<&setTexCoordX2>},
        {"setTexCoordY1", luaMethod<&setTexCoordY1>},
        {"setTexCoordY2", luaMethod<&setTexCoordY2>},
        {"getTexOffsetX", luaMethod<&Material::getOffsetX>},
        {"getTexOffsetY", luaMethod<&Material::getOffsetY>},
        {"setTexOffsetX", luaMethod<&setTexOffsetX>},
        {"setTexOffsetY", luaMethod<&setTexOffsetY>},
        {"clone", luaMethod<&cloneMaterial>},
        {"unloadAtlas", luaStaticMethod<Material, &Material::unloadAtlasForScripts>},
        {"loadAtlas", luaStaticMethod<Material, &loadAtlas>},
    });
    // These are plain functions, not class methods; the Material_ ones take a name, so a script
    // need not keep a material object.
    luaExportFunctions({
        {"Material_create", luaFunction<&create>},
        {"Material_createWithSizeAndColor", luaFunction<&createWithSizeAndColor>},
        {"Material_createWithColor", luaFunction<&createWithColor>},
        {"Material_createMaterialWithText", luaFunction<&createMaterialWithText>},
        {"Material_release", luaFunction<&release>},
        {"Sprite_adjustColor", luaFunction<&adjustColor>},
    });
}

}  // namespace engine_export
