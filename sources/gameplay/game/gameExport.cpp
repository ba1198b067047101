#include "sources/gameplay/game/gameExport.h"

#include "sources/gameplay/game/TextureModeScriptExport.h"

namespace game_export {

void registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    texture_mode_export::exportFunctions();
}

}  // namespace game_export
