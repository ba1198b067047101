/*
 * Registers the scripts' general helpers as Lua functions and constants. Small adapters sit
 * between Lua and the engine: they reorder or convert arguments, replace missing sizes with limits
 * and check script input before it reaches the engine. Sprites made for scripts pass through
 * luaScriptMemory::makeForScript together with the function that destroys them. The only state is
 * the text of the last frame-group load, which one function writes and another reads back.
 */
#include "sources/tools/ToolsScriptExport.h"

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/graphics/2d/placed_sprites.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "ZEVEngine/native/ui/lua/UIScriptExport.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/tools/anim_frames.h"
#include "sources/tools/rich_text.h"

namespace {

// Map sprites live on the layers 1000 to 6000.
constexpr int32_t kGameLayerOffset = 1000;
// Taken with the offset above, script layers up to 5000 stay within this limit, since 5000 becomes
// 6000.
constexpr int32_t kMaxGameLayer = 6000;
constexpr int32_t kTextSpriteAlignment = 1;
constexpr int32_t kTextBoxLimit = 2048;

// Lives outside the functions because getAnimFramesError hands out a pointer into it. The text
// belongs to the latest createAnimFramesGroup call, so read it before making the next group.
game_tools::AnimFramesError gAnimFramesError;

// Scripts give the angle first, the helper wants the range first.
int32_t rotationToIntRange(float angle, int32_t range) { return game_tools::rotationToIntRange(range, angle); }
double getServerTime() { return static_cast<double>(game_tools::getServerTime()); }
// The sum is made in 64 bits, so a layer close to the 32-bit maximum cannot overflow. Layer 5
// becomes 1005; the result is not cut to kMaxGameLayer.
int64_t toGameLayer(int32_t layer) { return int64_t{layer} + kGameLayerOffset; }
int32_t maxGameLayer() { return kMaxGameLayer; }

// Accepts null. It is both the script function and the destroyer given to makeForScript, so both
// ways end a sprite alike.
void destroySprite(Sprite* sprite) {
    if (sprite) sprite->destroy();
}

// A sprite a script makes comes from the scripts' share of its pool and holds its pool slot on the script memory
// account; a text sprite its text's material and image as well.
Sprite* createSprite(const char* materialName, int32_t layer, Vec2 position) {
    return luaScriptMemory::makeForScript(
        Sprite::scriptShare(), "tools_createSprite",
        [&] {
            Sprite* sprite = placed_sprites::createSprite(materialName, layer, position.x, position.y, 0, 0, true);
            if (!sprite) __zev_assert(__FILE__, __LINE__, "sp");
            return sprite;
        },
        &destroySprite);
}


// The unnamed integer after the colour is ignored, but it holds its place in the argument list:
// removing it would shift maxHeight and centredLines for existing script calls.
Sprite* createTextSprite(const char* text, int32_t maxWidth, int32_t layer, Vec2 position, int32_t spriteFlags,
                         const char* fontName, int32_t fontSize, uint32_t color, int32_t, int32_t maxHeight,
                         bool centredLines) {
    // The two limits differ in their test: a width of exactly 0 becomes 2048 and a negative width
    // is passed on, while any height of 0 or below becomes 2048.
    const placed_sprites::TextValues values{.maxWidth = maxWidth == 0 ? kTextBoxLimit : maxWidth,
                                            .maxHeight = maxHeight <= 0 ? kTextBoxLimit : maxHeight,
                                            .flags = centredLines ? 1u : 0u};
    // Beside the destroyer, a size function is handed over here, because a text sprite also has a
    // material and image of its own to account for.
    return luaScriptMemory::makeForScript(
        Sprite::scriptShare(), "tools_createTextSprite",
        [&] {
            return placed_sprites::createText(text, values, layer, position.x, position.y,
                                              static_cast<uint16_t>(spriteFlags), fontName, fontSize, color,
                                              kTextSpriteAlignment);
        },
        &destroySprite, &sprite_export::ownMaterialSpriteBytes);
}

const char* getDataDir() { return app::getInitParams()->dataPath; }

// (0, 0) while no renderer runs.
Vec2 getScreenSize() {
    Vec2 size(0.0f, 0.0f);
    if (Render* render = render::getRender()) render->getScreenSize(size.x, size.y);
    return size;
}

// Only relative paths without ".." in a real storage: the path comes from scripts.
bool removeFile(file::StorageType storage, const char* path) {
    // The check comes before the file is touched. False therefore means either a refused path or a
    // removal that failed.
    if (!engine_export::isScriptPath("tools_removeFile", path, storage)) return false;
    return file::remove(storage, path);
}

const char* getAnimFramesError() { return gAnimFramesError.c_str(); }

// Missing materials are allowed here, so a gap ends the list with a line in the error text and no
// assertion. The result is the group index for createAnimSprite, or -1.
int32_t createAnimFramesGroup(const char* pattern, int32_t first, int32_t last, bool pingPong) {
    gAnimFramesError.clear();
    return game_tools::_loadAnimFrames(pattern, first, last, pingPong, true, gAnimFramesError);
}

AnimSprite* createAnimSprite(int32_t framesGroup, int32_t layer, Vec2 position) {
    return luaScriptMemory::makeForScript(
        AnimSprite::scriptShare(), "createAnimSprite",
        [&] { return placed_sprites::createAnimSprite(framesGroup, layer, position.x, position.y, 0, 0); },
        [](AnimSprite* made) { made->destroy(); });
}

// Does nothing for a null sprite or for one without colour matrix shader data.
void adjustSpriteColor(Sprite* sprite, float hue, float saturation, float brightness) {
    if (!sprite) return;
    if (SSISpriteColorMatrix* matrix = sprite->getColorMatrixShaderInfo())
        matrix->adjustColor(hue, saturation, brightness);
}

// An index outside the documents gets the configuration module's assertion and an empty element. The document is
// lent until a newer version or the shutdown frees it.
ScriptElem getConfig(int32_t index) {
    return engine_export::lendUntilFreed(config::get(static_cast<ConfigType>(index)));
}

const char* getPlatform() { return getPlatformName(); }
const char* getPlatformFullName() { return getTabletPlatformName(); }
// Passes the flag unchanged to the platform's idle timer and returns that call's answer.
bool enableDeviceBGMode(bool enabled) { return platform::setIdleTimerEnabled(enabled); }

// Seconds since local midnight: 13:05:09 gives 46800 + 300 + 9 = 47109. All three parts come from
// one reading of the clock, so they cannot straddle a change of minute.
int32_t getLocalTimeOfDaySeconds() {
    const zev_time::TimeDate now = zev_time::getTimeDate();
    return now.hour * 3600 + now.minute * 60 + now.second;
}
int32_t getDayOfWeek() { return zev_time::getTimeDate().wday; }

void fillTextString(UIElement* element, const char* text, float progress, int32_t count) {
    rich_text::fillText(element, text, progress, count);
}

// Any two objects or nils: equal when they name the same program object.
int arePointersEqual(lua_State* L) {
    // This function reads the Lua stack itself, so it is registered without the luaFunction
    // wrapper. The returned 1 is the number of results it leaves on the stack.
    lua_pushboolean(L, luaToAnyObject(L, 1) == luaToAnyObject(L, 2));
    return 1;
}

// Tells whether at least one image file for the icon is in the data storage; it does not tell
// which one.
bool isIconFileExists(const char* name) {
    if (!name) return false;
    const bool retina = TextureLoader::isRetinaEnabled();
    const char* const endings[] = {".webp", retina ? "@2x.pvrtc" : nullptr, retina ? "@2x.webp" : nullptr, ".png",
                                   retina ? "@2x.png" : nullptr};
    for (const char* ending : endings) {
        if (!ending) continue;
        // The path is built anew in each round because append changes it.
        SimpleString<288> path(name);
        path.append(ending);
        if (file::isExists(file::stData, path.c_str())) return true;
    }
    return false;
}

// A null object detaches the current listener. With an object, the object makes the link itself
// through listenTo, so any bookkeeping belongs there.
void setGameLuaObjectAsListener(GameSprite* sprite, GameLuaObject* object) {
    if (!sprite) return;
    if (object)
        object->listenTo(sprite);
    else
        sprite->setListener(nullptr);
}

}  // namespace

namespace tools_export {

// The strings are the names scripts call by, so changing one breaks the scripts that use it.
void exportTimeAndSpriteFunctions() {
    luaExportFunctions({
        {"rotationToIntRange", luaFunction<&rotationToIntRange>},
        {"tools_getServerTime", luaFunction<&getServerTime>},
        {"tools_parseConfigTimeStr", luaFunction<&game_tools::parseTimeStr>},
        {"toGameLayer", luaFunction<&toGameLayer>},
        {"maxGameLayer", luaFunction<&maxGameLayer>},
        {"tools_createSprite", luaFunction<&createSprite>},
        {"tools_createTextSprite", luaFunction<&createTextSprite>},
        {"tools_destroySprite", luaFunction<&destroySprite>},
        {"tools_getDataDir", luaFunction<&getDataDir>},
        {"tools_getScreenSize", luaFunction<&getScreenSize>},
        {"tools_removeFile", luaFunction<&removeFile>},
    });
}

void exportAnimationFunctions() {
    // The text lives outside Lua, so without this a repeated registration would still show
    // messages from an earlier load.
    gAnimFramesError.clear();
    luaExportFunctions({
        {"getCreateAnimFramesGroupError", luaFunction<&getAnimFramesError>},
        {"createAnimFramesGroup", luaFunction<&createAnimFramesGroup>},
        {"createAnimSprite", luaFunction<&createAnimSprite>},
        {"adjustSpriteColor", luaFunction<&adjustSpriteColor>},
    });
}

void exportConfigConstants() {
    // These values are the indices scripts hand to config_get, where getConfig casts them back to
    // ConfigType.
    luaExportConstants(nullptr, {
        {"ctConfig", ctConfig},
        {"ctPurchases", ctPurchases},
        {"ctModules", ctModules},
        {"ctCorporations", ctCorporations},
        {"ctCorporationBonuses", ctCorporationBonuses},
        {"ctPlayerSettings", ctPlayerSettings},
        {"ctAd", ctAd},
        {"ctAttack", ctAttack},
        {"ctRatings", ctRatings},
        {"ctRevenge", ctRevenge},
        {"ctCorporateWars", ctCorporateWars},
    });
}

void exportQueryFunctions() {
    // The two platform names read different sources: tools_getPlatform uses getPlatformName, and
    // tools_getPlatformName uses getTabletPlatformName.
    luaExportFunctions({
        {"config_get", luaFunction<&getConfig>},
        {"tools_getPlatform", luaFunction<&getPlatform>},
        {"tools_getPlatformName", luaFunction<&getPlatformFullName>},
        {"platform_enableDeviceBGMode", luaFunction<&enableDeviceBGMode>},
        {"tools_getLocalTimeOfDaySeconds", luaFunction<&getLocalTimeOfDaySeconds>},
        {"tools_getDayOfWeek", luaFunction<&getDayOfWeek>},
        {"textLengthWithoutTags", luaFunction<&rich_text::visibleLength>},
        {"tools_fillTextString", luaFunction<&fillTextString>},
        {"tools_arePointersEaqual", &arePointersEqual},
        {"tools_isIconFileExists", luaFunction<&isIconFileExists>},
        {"gamesprite_setGameLuaObjectAsListener", luaFunction<&setGameLuaObjectAsListener>},
    });
}

}  // namespace tools_export
