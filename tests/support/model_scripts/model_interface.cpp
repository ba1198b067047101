#include "tests/support/model_scripts/model_interface.h"

#include "ZEVEngine/native/app/engine_script_exports.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"
#include "sources/gameAPI/logic/Tutorial/TutorialScriptExport.h"
#include "sources/gameAPI/model_export.h"
#include "sources/gameAPI/protocol/news/NewsScriptExport.h"

namespace support {

// The engine's rows, then the model's own runs and rows in the order the game's interface registers them.
void registerModelInterface() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    luaZevEngineExport::registerAll();
    model_export::registerAdvisorsAndShops();
    model_export::registerMatchLogsAndRewards();
    model_export::registerOffersToRecruiting();
    tutorial_export::exportModuleHelperClass();
    news_export::registerAll();
    gameAPI::getOfferForAdvisor();
    model_export::registerExtras();
}

}  // namespace support
