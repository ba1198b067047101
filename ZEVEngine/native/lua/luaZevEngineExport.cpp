#include "ZEVEngine/native/lua/luaZevEngineExport.h"

#include "ZEVEngine/native/game/GameSound/GameSoundScriptExport.h"

namespace luaZevEngineExport {

void registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    game_sound_export::exportClass();
    game_sound_export::exportFunctions();
}

}  // namespace luaZevEngineExport
