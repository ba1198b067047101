/*
 * Registers the client's script functions once, in a fixed order. The game's registration receives
 * the popup queue and page class exports as callbacks and decides when to run them; the remaining
 * page and root functions follow.
 */
#include "sources/root/client_export.h"

#include "sources/gameplay/game/gameExport.h"
#include "sources/pages/PageScriptExport.h"
#include "sources/pages/popupQueueScriptExport.h"
#include "sources/root/root_script_export.h"

namespace client_export {

void registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    game_export::registerAll({.popupQueueFunctions = &popup_queue_export::registerAll,
                              .pageClassAndPublisher = &page_export::exportPageClassAndPublisher});

    // The pages' own functions.
    page_export::registerAll();

    // The root's own functions.
    root::exportScriptFunctions();
}

}  // namespace client_export
