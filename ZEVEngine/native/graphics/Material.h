#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/simple_string.h"

class Texture;

// Data of EVENT_ATLAS_LOAD_FAILED, valid during the post.
struct AtlasLoadFailedEvent {
    enum Kind : int32_t {
        kImage = 0,          // the atlas image cannot be loaded: the atlas name
        kTexture = 1,        // the atlas texture cannot be made: "name, err:%d, sz:%dx%d"
        kPlist = 2,          // the property list cannot be read: its path
        kWrongFormat = 3,    // the property list has the wrong format: the atlas name
        kNameTooLong = 4,    // a frame's material name is too long: the frame's name
        kMaterial = 5,       // a frame's material cannot be made: the material name
    };
    int32_t kind;
    SimpleString<128> text;
};

// A named, reference-counted view of a texture rectangle with a drawing offset. Materials come from a pool of
// 24,576 and are registered sorted by name; registry and pool share one recursive lock, so the loader's worker may
// make and release them too. The creator holds the first reference; get adds none.
class Material : public RefCount, public lifetime::LiveObject {
public:
    static constexpr uint32_t kMaxMaterials = 24576;
    using Name = SimpleString<64>;

    // Removes the material from the registry, releases its texture and returns it to the pool.
    void destroy() override;

    const char* getName() const { return mName.c_str(); }
    Texture* getTexture() const { return mTexture; }
    float getUMin() const { return mUMin; }
    float getVMin() const { return mVMin; }
    float getUMax() const { return mUMax; }
    float getVMax() const { return mVMax; }
    void setUV(float uMin, float vMin, float uMax, float vMax);
    int16_t getOffsetX() const { return mOffsetX; }
    int16_t getOffsetY() const { return mOffsetY; }
    void setOffset(int16_t x, int16_t y);
    // Made by loadAtlas for one of the atlas's frames (clones are not).
    bool isAtlasFrame() const { return mAtlasFrame; }
    // References the scripts hold, which they name by the material's name: each script create counts the
    // reference it took, and a script release can drop only one of those, never a reference a sprite holds.
    // While scripts hold any, the material is listed as endable "material held by scripts", and ending it
    // releases all of theirs (as that many Material_release calls do) and no other.
    void countScriptRef();
    // False (and nothing released) when the scripts hold no reference.
    bool releaseScriptRef();
    // Releases every reference the scripts hold; false when they hold none.
    bool releaseScriptRefs();
    // What the material holds on the script memory account when a script made it (with its own image).
    luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }

    // Module start and end, run by render::init and render::shutdown.
    static void init();
    static void shutdown();

    // The material of exactly that name, else (for a name without ".png") of the name with ".png".
    static Material* get(const char* name);
    // A new material over the whole texture (a generated "_mat_" name for none); the registered one, without a
    // new reference, when the name is taken; null for a name of 64 characters or more, a full pool or no texture.
    static Material* create(Texture* texture, const char* name);
    // A new material with the other's texture, coordinates and offset; null when the name is taken.
    static Material* clone(const Material* material, const char* name);
    // A material over a new texture of an image file, both named by the name.
    static Material* createFromFile(const char* name, const char* folder, file::StorageType storage);
    // A material over a new texture of a rendered text. Alignment is flags bits 0-7, truncation bits 16-23.
    static Material* createMaterialWithText(const void* text, bool wide, int32_t maxWidth, const char* fontName,
                                            int32_t fontSize, uint32_t color, int32_t underline, int32_t maxHeight,
                                            uint32_t flags);
    // Loads an atlas (its image and its ".plist" of frames) once; a second load adds a reference to the texture
    // and to each frame material, and each unload takes one away.
    static bool loadAtlas(const char* name, const char* folder, file::StorageType storage);
    static bool unloadAtlas(const char* name);
    // The scripts' loads and unloads, counted on the texture: an unload beyond the scripts' own loads of an atlas
    // loaded otherwise too (by a page) is refused, logged. While scripts hold loads, the texture is listed as
    // endable "atlas loaded by scripts", and ending it unloads each of theirs and no other.
    static bool loadAtlasForScripts(const char* name, const char* folder);
    static bool unloadAtlasForScripts(const char* name);
    // An atlas loaded on the resource loader's worker reports its failure here, on the main thread, since the
    // handlers of EVENT_ATLAS_LOAD_FAILED run scripts. Called by app::update.
    static void deliverPendingAtlasFailures();
    static void remove(Material* material);

    static uint32_t getCount();

private:
    Material(const char* name, Texture* texture);
    ~Material() override;

    // Adds a reference to each of the atlas's own frame materials over the texture.
    static void addFrameReferences(Texture* texture);
    // Releases each of them once; answers whether any was destroyed, and counts the materials left over it.
    static bool releaseFrames(Texture* texture, int32_t& otherHolders);

    Name mName;
    Texture* mTexture;
    float mUMin = 0.0f;
    float mVMin = 0.0f;
    float mUMax = 1.0f;
    float mVMax = 1.0f;
    int16_t mOffsetX = 0;
    int16_t mOffsetY = 0;
    bool mAtlasFrame = false;
    uint32_t mScriptRefs = 0;
    luaScriptMemory::Charge mScriptMemory;
};
