/*
 * Runs the script export routines of the sprite, UI, game sprite, sound and render modules in one
 * fixed sequence; later calls do nothing.
 */
#include "ZEVEngine/native/lua/luaZevEngineExport.h"

#include "ZEVEngine/native/game/GameSound/GameSoundScriptExport.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/graphics/RenderScriptExport.h"
#include "ZEVEngine/native/ui/lua/UIScriptExport.h"

namespace luaZevEngineExport {

void registerAll() {
    static bool registered = false;
    if (registered) return;
    // Set before the exports run, so a call made from inside one of them returns at once instead
    // of starting the sequence again.
    registered = true;
    sprite_export::exportClass();
    ui_export::registerAll();
    game_sprite_export::exportShakerFunctions();
    game_sprite_export::exportFunctions();
    game_sprite_export::exportClasses();
    game_sprite_export::exportTemplateFunctions();
    game_sound_export::exportClass();
    game_sound_export::exportFunctions();
    render_export::exportDebugDrawFunctions();
    render_export::exportClass();
    render_export::exportFunctions();
}

}  // namespace luaZevEngineExport
