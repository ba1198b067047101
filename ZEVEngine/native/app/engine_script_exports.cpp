/*
 * Makes the engine available to the Lua scripts by calling the export functions of its modules one
 * after another: files and materials, sprites, UI, game sprites and sounds, services, rendering
 * and the platform. The work is done once, on the first call.
 */
#include "ZEVEngine/native/app/engine_script_exports.h"

#include "ZEVEngine/native/game/GameSound/GameSoundScriptExport.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/graphics/RenderScriptExport.h"
#include "ZEVEngine/native/graphics/MaterialScriptExport.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
#include "ZEVEngine/native/ui/lua/UIScriptExport.h"

namespace luaZevEngineExport {

void registerAll() {
    static bool registered = false;
    if (registered) return;
    // Set before the exports run, so a nested call returns at once. The flag lasts as long as the
    // process and is not cleared, so a call after an engine restart registers nothing again.
    registered = true;
    engine_export::exportPlist();
    engine_export::exportFiles();
    engine_export::exportTime();
    engine_export::exportResourceLoader();
    engine_export::exportMaterials();
    sprite_export::exportClass();
    sprite_export::exportAnimClass();
    ui_export::registerAll();
    game_sprite_export::exportShakerFunctions();
    game_sprite_export::exportFunctions();
    game_sprite_export::exportClasses();
    game_sprite_export::exportTemplateFunctions();
    game_sound_export::exportClass();
    game_sound_export::exportFunctions();
    engine_export::exportPerformanceAndNotifications();
    render_export::exportDebugDrawFunctions();
    engine_export::exportServerResponses();
    engine_export::exportChat();
    engine_export::exportLocalization();
    engine_export::exportVideoConstants();
    render_export::exportClass();
    render_export::exportFunctions();
    engine_export::exportPlatform();
}

}  // namespace luaZevEngineExport
