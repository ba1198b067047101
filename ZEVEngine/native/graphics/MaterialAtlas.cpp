/*
 * Loads and unloads atlases: one texture cut into named materials by a property list. A first load
 * goes from image to texture to property list to one material per usable frame, while a load of a
 * name that already has a texture only adds references. Each successful load leaves one texture
 * reference and one on each frame material, and the texture's own load count decides whether an
 * unload may take them back. The script variants keep a second count on top of that. Failures
 * become events, fired at once on the main thread or queued until deliverPendingAtlasFailures
 * runs.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

// Failures met on another thread, posted by the main thread's next update.
std::mutex gPendingLock;
// Guarded by gPendingLock; appended to by postFailure and emptied by deliverPendingAtlasFailures.
std::vector<AtlasLoadFailedEvent> gPendingFailures;

void postFailure(int32_t kind, const char* text) {
    AtlasLoadFailedEvent failure{kind, {}};
    failure.text.format("%s", text ? text : "");
    if (task::isMainThread()) {
        // Fired directly, so on the main thread the handlers run before loadAtlas returns.
        event::fire(EVENT_ATLAS_LOAD_FAILED, &failure);
        return;
    }
    std::lock_guard lock(gPendingLock);
    gPendingFailures.push_back(failure);
}

// The keys of the frames' sizes and the atlas size, decided by the first frame.
struct AtlasFormat {
    const char* widthKey;
    const char* heightKey;
    int32_t width;
    int32_t height;
};

bool readFormat(const plist::Elem& root, const plist::Elem& first, AtlasFormat& out) {
    if (!first.getElem("x") || !first.getElem("y")) return false;
    // Two layouts are accepted: "width"/"height" frames with the atlas size under "texture", or
    // "w"/"h" frames with it under "meta". If a frame has both pairs of keys, the first layout
    // wins.
    if (first.getElem("width") && first.getElem("height")) {
        out = {"width", "height", root.getElemByPath("texture.width").getInt(0),
               root.getElemByPath("texture.height").getInt(0)};
    } else {
        if (!first.getElem("w") || !first.getElem("h")) return false;
        out = {"w", "h", root.getElemByPath("meta.width").getInt(0), root.getElemByPath("meta.height").getInt(0)};
    }
    // A size below 1 would put every frame's coordinates at infinity.
    return out.width >= 1 && out.height >= 1;
}

// Clamps, because a plain conversion to 16 bits would not keep the value: 40000 becomes 32767.
int16_t toOffset(long value) { return int16_t(value < SHRT_MIN ? SHRT_MIN : value > SHRT_MAX ? SHRT_MAX : value); }

struct FrameName {
    Material::Name material;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
};

// The material name and offset of a frame: "prefix(x,y)suffix" names prefix + suffix with offset (x, y); else the
// frame's "offsetX"/"offsetY" when present. False when the prefix is too long.
bool readFrameName(const plist::Elem& frame, FrameName& out) {
    const char* name = frame.getName();
    if (!name) name = "";
    // The search starts at the second character, so an opening bracket at the very start does not
    // produce an empty prefix.
    const char* open = *name ? std::strchr(name + 1, '(') : nullptr;
    const char* close = open ? std::strchr(open, ')') : nullptr;
    if (open && close) {
        if (size_t(open - name) > Material::Name::capacity()) return false;
        out.material.assign(name, uint32_t(open - name));
        // The suffix as far as the name has room.
        for (const char* p = close + 1; *p && out.material.length() < Material::Name::capacity(); ++p) {
            out.material += *p;
        }
        char* end = nullptr;
        // "btn(12,-4).png" gives the material "btn.png" with offset (12, -4); strtol stops at the
        // comma and at the bracket.
        const long x = std::strtol(open + 1, &end, 10);
        const char* comma = std::strchr(open, ',');
        // Without a comma inside the brackets the name is still used, with both offsets left at 0.
        if (!comma || comma > close) {
            ZEV_ASSERT(0);
            return true;
        }
        out.offsetX = toOffset(x);
        out.offsetY = toOffset(std::strtol(comma + 1, &end, 10));
        return true;
    }
    if (std::strlen(name) > Material::Name::capacity())
        __zev_assert(__FILE__, __LINE__, "strlen(texName) < ARR_SZ(materialName)");
    // A longer name is cut to the capacity here, while a bracketed name with too long a prefix is
    // refused above.
    out.material.assign(name, uint32_t(std::min<size_t>(std::strlen(name), Material::Name::capacity())));
    if (frame.getElem("offsetX") && frame.getElem("offsetY")) {
        out.offsetX = toOffset(frame.getElem("offsetX").getInt(0));
        out.offsetY = toOffset(frame.getElem("offsetY").getInt(0));
    }
    return true;
}

// The property list beside the atlas image: its extension replaced by (or ".plist" appended), "@2x.plist" for a
// retina atlas.
file::PathText plistPathOf(const char* name, const char* folder, bool retina) {
    file::PathText path;
    path.format("%s/%s", folder, name);
    const char* dot = path.length() > 1 ? findLastDot(path.c_str() + 1) : "";
    if (*dot == '.') {
        // Copied out first, since dot points into the path that replace is about to change.
        const SimpleString<64> extension(dot);
        path.replace(extension, ".plist");
    } else {
        path += ".plist";
    }
    if (retina) path.replace(".plist", "@2x.plist");
    return path;
}

}  // namespace

bool Material::loadAtlas(const char* name, const char* folder, file::StorageType storage) {
    if (!name) name = "";
    if (!folder) folder = "";
    // Only the name is compared: the same name with another folder or storage gets the texture
    // already loaded.
    if (Texture* loaded = Texture::get(name)) {
        addFrameReferences(loaded);
        loaded->addRef();
        loaded->countAtlasLoad();
        return true;
    }
    TextureLoader* loader = TextureLoader::loadFile(name, folder, storage);
    if (!loader || loader->getError() != tleOK) {
        postFailure(AtlasLoadFailedEvent::kImage, name);
        ZEV_LOG_ERROR("Couldn't load atlas texture with name '%s'. Error is '%s'.\n", name,
                      loader ? TextureLoader::getErrorName(loader->getError()) : "null");
        if (loader) loader->release();
        return false;
    }
    // Taken from the loader now, because it is released before the failure text and the property
    // list path need them.
    const bool retina = loader->isRetina();
    const uint32_t imageWidth = loader->getWidth();
    const uint32_t imageHeight = loader->getHeight();
    Texture* texture = Texture::createFromLoader(loader, name);
    loader->release();
    if (!texture || texture->getError() != teOK) {
        // The error number is -1 when there is no texture at all.
        SimpleString<128> text;
        text.format("%s, err:%d, sz:%dx%d", name, texture ? int(texture->getError()) : -1, int(imageWidth),
                    int(imageHeight));
        postFailure(AtlasLoadFailedEvent::kTexture, text);
        ZEV_LOG_ERROR("Couldn't create atlas texture with name %s from data. Error is '%s'.\n", name,
                      texture ? Texture::getErrorName(texture->getError()) : "null");
        if (texture) texture->release();
        return false;
    }
    const file::PathText plistPath = plistPathOf(name, folder, retina);
    plist::Element* document = loadPlistFromFile(plistPath, storage);
    if (!document) {
        postFailure(AtlasLoadFailedEvent::kPlist, plistPath);
        // No material exists yet at this point, so releasing the texture undoes the whole load.
        texture->release();
        ZEV_LOG_ERROR("Couldn't load atlas info at path: %s\n", plistPath.c_str());
        return false;
    }
    const plist::Elem root(document);
    const plist::Elem frames = root.getElem("frames");
    AtlasFormat format{};
    bool wrongFormat = false;
    for (int32_t i = 0; i < frames.getNumElems(); ++i) {
        const plist::Elem frame = frames.getElemByIndex(i);
        // The layout is settled on the first frame, before any material is made, so a wrong format
        // leaves only the texture to release. With no frames the check never runs, and the load
        // succeeds without materials.
        if (i == 0 && !readFormat(root, frame, format)) {
            wrongFormat = true;
            break;
        }
        FrameName frameName;
        if (!readFrameName(frame, frameName)) {
            postFailure(AtlasLoadFailedEvent::kNameTooLong, frame.getName());
            ZEV_LOG_ERROR("Material name '%s' in atlas '%s' is too long!\n", frame.getName(), name);
            // A frame that cannot be used is reported and skipped; the rest of the atlas still
            // loads.
            continue;
        }
        // Two frames with the same material name share one material: create returns the first
        // without a new reference, it passes the texture test, and the later frame's rectangle
        // replaces the earlier one.
        Material* material = create(texture, frameName.material);
        // A name already taken by a material of another texture is not this atlas's to change.
        if (!material || material->mTexture != texture) {
            postFailure(AtlasLoadFailedEvent::kMaterial, frameName.material);
            continue;
        }
        const float x = float(frame.getElem("x").getInt(0));
        const float y = float(frame.getElem("y").getInt(0));
        const float width = float(frame.getElem(format.widthKey).getInt(0));
        const float height = float(frame.getElem(format.heightKey).getInt(0));
        // In a 512 wide atlas, x = 128 and width 64 give u from 0.25 to 0.375. readFormat has made
        // sure that the divisors are at least 1.
        const float uMin = x / float(format.width);
        const float vMin = y / float(format.height);
        material->setUV(uMin, vMin, uMin + width / float(format.width), vMin + height / float(format.height));
        // Retina offsets are halved, rounding toward zero: 5 becomes 2 and -5 becomes -2.
        const int16_t divisor = retina ? 2 : 1;
        material->setOffset(int16_t(frameName.offsetX / divisor), int16_t(frameName.offsetY / divisor));
        // addFrameReferences and releaseFrames pick frames by this flag, so it is set only once
        // the material is known to belong to this texture.
        material->mAtlasFrame = true;
    }
    // Released after the loop, which reads names and numbers from it, and before the format check,
    // so both endings free it.
    plist::releaseElement(document);
    if (wrongFormat) {
        postFailure(AtlasLoadFailedEvent::kWrongFormat, name);
        texture->release();
        ZEV_LOG_ERROR("Plist info file for atlas '%s' has wrong format!\n", name);
        return false;
    }
    // The reference from creating the texture is kept as this load's own; unloadAtlas releases it.
    texture->countAtlasLoad();
    return true;
}

bool Material::unloadAtlas(const char* name) {
    Texture* texture = Texture::get(name);
    // A texture not loaded as an atlas (or unloaded as often as loaded) holds no reference of an atlas to give.
    if (!texture || !texture->uncountAtlasLoad()) {
        ZEV_LOG_WARNING("Couldn't find atlas for unload with name %s\n", name ? name : "");
        return false;
    }
    int32_t otherHolders = 0;
    const bool destroyed = releaseFrames(texture, otherHolders);
    // Once a frame is destroyed no other load remains, so the texture should have this load's
    // reference plus one per remaining material. The sum does not hold earlier: after the first of
    // two unloads of a 3-frame atlas there are 2 + 3 references here, not 1 + 3.
    if (destroyed) ZEV_ASSERT(texture->getRefCount() == 1 + otherHolders);
    texture->release();
    return true;
}

namespace {

// The end verb of an atlas the scripts loaded: every load of theirs is unloaded, as their unloads would.
bool unloadScriptAtlasLoads(lifetime::Registered& registered) {
    auto& texture = static_cast<Texture&>(registered);
    // Copied, because the texture's own name goes away if an unload destroys the texture.
    const Texture::Name name(texture.getName());
    uint32_t loads = texture.takeScriptAtlasLoads();
    if (loads == 0) return false;
    // The texture may go with the last unload: it is named, not held.
    while (loads-- > 0) Material::unloadAtlas(name.c_str());
    return true;
}

}  // namespace

bool Material::loadAtlasForScripts(const char* name, const char* folder) {
    if (!loadAtlas(name, folder, file::stData)) return false;
    Texture* texture = Texture::get(name ? name : "");
    // Listed only when the scripts' count reaches 1, so further loads do not list the texture
    // again.
    if (texture && texture->countScriptAtlasLoad() == 1)
        texture->enlist("atlas loaded by scripts", &unloadScriptAtlasLoads);
    return true;
}

bool Material::unloadAtlasForScripts(const char* name) {
    Texture* texture = Texture::get(name ? name : "");
    // Only a loaded atlas without script loads is refused here. An unknown name, or a texture not
    // loaded as an atlas, goes on to unloadAtlas, which logs and returns false.
    if (texture && texture->isAtlasLoaded() && !texture->uncountScriptAtlasLoad()) {
        ZEV_LOG_ERROR("Material.unloadAtlas: scripts hold no load of atlas '%s'\n", texture->getName());
        return false;
    }
    return unloadAtlas(name);
}

void Material::deliverPendingAtlasFailures() {
    std::vector<AtlasLoadFailedEvent> failures;
    {
        std::lock_guard lock(gPendingLock);
        // Swapped out under the lock and fired after it is let go, so other threads can queue
        // failures while handlers run. Those wait for the next call.
        failures.swap(gPendingFailures);
    }
    for (AtlasLoadFailedEvent& failure : failures) event::fire(EVENT_ATLAS_LOAD_FAILED, &failure);
}
