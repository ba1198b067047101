/*
 * Fills the binder's function, class and enum registries with the script interface, whose row
 * order is simply the order of the calls below. The first registerAll runs every unit once, each
 * appending its rows, and notes in gRegistered where the two upper blocks belong. Later calls go
 * through registerLate alone, which appends a block that was absent and moves it back to its noted
 * place. The noted marks are plain indices, so they hold only while no other code inserts or
 * removes rows in front of them.
 */
#include "sources/gameplay/game/gameExport.h"

#include <array>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/app/engine_script_exports.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"
#include "sources/gameAPI/logic/Tutorial/TutorialScriptExport.h"
#include "sources/gameAPI/model_export.h"
#include "sources/gameAPI/protocol/news/NewsScriptExport.h"
#include "sources/gameplay/UnitPathScriptExport.h"
#include "sources/gameplay/attack/AttackInfoScriptExport.h"
#include "sources/gameplay/attack/AttackListener.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/effects/EffectScriptExport.h"
#include "sources/gameplay/game/TextureModeScriptExport.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/game/game_script_export.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/perf_manager/perf_managerScriptExport.h"
#include "sources/gameplay/techs_logic/TechScriptExport.h"
#include "sources/gameplay/towers_logic/TowerScriptExport.h"
#include "sources/gameplay/update_logic/UpdateLogicScriptExport.h"
#include "sources/tools/GameAccountScriptExport.h"
#include "sources/tools/SoundScriptExport.h"
#include "sources/tools/ToolsScriptExport.h"
#include "sources/tools/lua_support/base_exports/BuildingBasesScriptExport.h"
#include "sources/tools/lua_support/base_exports/DecorationScriptExport.h"
#include "sources/tools/lua_support/base_exports/GarbageScriptExport.h"
#include "sources/tools/lua_support/base_exports/ShieldScriptExport.h"
#include "sources/tools/lua_support/base_exports/StarBaseHelperScriptExport.h"
#include "sources/tools/lua_support/base_exports/StarBaseScriptExport.h"
#include "sources/tools/lua_support/building_classes/BuildingClassesScriptExport.h"
#include "sources/tools/lua_support/game_constants/gameConstants.h"
#include "sources/tools/lua_support/type_names/TypeNamesScriptExport.h"

namespace game_export {

namespace {

// Where each registry stands: "funcs", "classes", "enums".
using Marks = std::array<int, 3>;

// The index order is shared with Marks: 0 functions, 1 classes, 2 enums. marks and registerLate
// pair the two by index, so a change here must be made there too. The entries point at the
// binder's own registries, so moving rows through them changes the real interface.
std::array<LuaRegList*, 3> lists() {
    return {&luaZev::getFuncsList(), &luaZev::getClassesList(), &luaZev::getEnumsList()};
}

// Takes the current length of each registry, which is also the index its next appended row will
// get. With 100 functions, 20 classes and 5 enums the result is {100, 20, 5}.
Marks marks() {
    Marks at{};
    for (size_t i = 0; i < at.size(); ++i) at[i] = lists()[i]->size();
    return at;
}

// A place of the order where a floor above adds its rows.
struct UpperPlace {
    void (*rows)() = nullptr;  // null while left out
    Marks at{};                // where its rows begin in each registry
};

// Kept for the whole process. gameRows chooses between the full registration and the late one. Of
// the two places, popupQueue stands in front of pages in the registries, so rows added late to
// popupQueue shift pages, but not the other way round.
struct Registered {
    bool gameRows = false;
    UpperPlace popupQueue;
    UpperPlace pages;
};
Registered gRegistered;

// The marks are taken before the rows go in, and also when rows is null, so a block left out still
// has an exact place for registerLate. Storing the null keeps that place open.
void registerAt(UpperPlace& place, void (*rows)()) {
    place.at = marks();
    place.rows = rows;
    if (rows) rows();
}

// Rows that the first registration left out and a later call brings: registered now and moved to their place, so
// that the registries hold the whole interface in its order; the places after it move along.
void registerLate(UpperPlace& place, void (*rows)(), UpperPlace* next) {
    // A place takes rows once: a repeated call does nothing, and a different function offered for
    // a filled place is ignored as well.
    if (!rows || place.rows) return;
    // New rows land at the end of each registry, so the length before the call is the index where
    // the tail to be moved begins.
    const Marks before = marks();
    rows();
    const Marks after = marks();
    for (size_t i = 0; i < before.size(); ++i) {
        // Example for one registry: place at 100, next at 140, length 200, 5 new rows. The tail
        // from 200 moves to 100, the former rows 100 to 199 become 105 to 204, and next must
        // become 145. The place's own mark stays 100, because its rows now begin there.
        lists()[i]->moveTail(before[i], place.at[i]);
        if (next) next->at[i] += after[i] - before[i];
    }
    place.rows = rows;
}

}  // namespace

void registerAll(const UpperRows& upper) {
    // The game's own rows are already in and would be doubled by a second pass, so from here on
    // just the upper blocks are looked at.
    if (gRegistered.gameRows) {
        // pages is handed over as the follower because its mark has to grow by the rows inserted
        // in front of it. No recorded place stands behind pages, hence the null in the next call.
        registerLate(gRegistered.popupQueue, upper.popupQueueFunctions, &gRegistered.pages);
        registerLate(gRegistered.pages, upper.pageClassAndPublisher, nullptr);
        return;
    }
    luaZevEngineExport::registerAll();

    // Tools.
    tools_export::exportTimeAndSpriteFunctions();
    tools_export::exportAnimationFunctions();
    tools_export::exportConfigConstants();
    tools_export::exportQueryFunctions();

    // Map objects and their logics.
    scene_object_export::exportPositionClass();
    update_logic_export::exportUnitClasses();
    // The tech rows come in two parts: the base class here, ahead of the entity and building
    // classes, and the other classes after the towers. Joining them would change the row order.
    tech_export::exportBaseClass();
    update_logic_export::exportEntityAndBuildingClasses();
    tower_export::exportClasses();
    tech_export::exportClasses();
    // The object's create methods are defined in the update, tower and tech units, so they are
    // handed in as a table instead of being known to the object's own export. A new kind of logic
    // becomes reachable from a script object by adding its row here.
    scene_object_export::exportObjectClass({
        {"createDronUpdateLogic", luaMethod<&update_logic_export::createDronUpdateLogic>},
        {"createUnitUpdateLogic", luaMethod<&update_logic_export::createUnitUpdateLogic>},
        {"createHeroUpdateLogic", luaMethod<&update_logic_export::createHeroUpdateLogic>},
        {"createBuildingUpdateLogic", luaMethod<&update_logic_export::createBuildingUpdateLogic>},
        {"createTimedEventsUpdater", luaMethod<&update_logic_export::createTimedEventsUpdater>},
        {"createGatlingUpdateLogic", luaMethod<&tower_export::createGatlingUpdateLogic>},
        {"createPlasmaUpdateLogic", luaMethod<&tower_export::createPlasmaUpdateLogic>},
        {"createTeslaUpdateLogic", luaMethod<&tower_export::createTeslaUpdateLogic>},
        {"createRocketLauncherUpdateLogic", luaMethod<&tower_export::createRocketLauncherUpdateLogic>},
        {"createMultiRocketUpdateLogic", luaMethod<&tower_export::createMultiRocketUpdateLogic>},
        {"createAntiAirUpdateLogic", luaMethod<&tower_export::createAntiAirUpdateLogic>},
        {"createKineticArmorUpdateLogic", luaMethod<&tech_export::createKineticArmorUpdateLogic>},
        {"createAirStrikeUpdateLogic", luaMethod<&tech_export::createAirStrikeUpdateLogic>},
        {"createEarthquakeUpdateLogic", luaMethod<&tech_export::createEarthquakeUpdateLogic>},
        {"createFuryUpdateLogic", luaMethod<&tech_export::createFuryUpdateLogic>},
        {"createEmpStrikeUpdateLogic", luaMethod<&tech_export::createEmpStrikeUpdateLogic>},
        {"createNanoHealUpdateLogic", luaMethod<&tech_export::createNanoHealUpdateLogic>},
        {"createTeleportUpdateLogic", luaMethod<&tech_export::createTeleportUpdateLogic>},
        {"createEnergyShieldUpdateLogic", luaMethod<&tech_export::createEnergyShieldUpdateLogic>},
        {"createDurtyBombUpdateLogic", luaMethod<&tech_export::createDurtyBombUpdateLogic>},
        {"createHackingUpdateLogic", luaMethod<&tech_export::createHackingUpdateLogic>},
    });
    scene_object_export::exportMapFunctions();

    // The star base's own interface: constants, then classes and functions.
    game_constants::registerAll();
    star_base_export::exportClasses();
    star_base_helper_export::exportClass();
    type_names_export::exportFunctions();
    building_export::exportClass();
    building_bases_export::exportClasses();
    building_classes_export::exportAll();
    garbage_export::exportClass();
    decoration_export::exportClass();
    shield_export::exportClass();

    // Advisors, army lookups, shops, corporation and tutorial.
    model_export::registerAdvisorsAndShops();
    replay_listener::exportScriptFunctions();

    // Online features.
    model_export::registerMatchLogsAndRewards();
    attack_info_export::exportAll();
    model_export::registerOffersToRecruiting();
    // Runs even when the caller brings no popup rows, since it also takes the mark. Moving this
    // line moves the block's place for the early and the late registration alike.
    registerAt(gRegistered.popupQueue, upper.popupQueueFunctions);
    tutorial_export::exportModuleHelperClass();

    // Sound manager, paths, effects, game sounds and music.
    sound_export::exportSoundManagerClass();
    unit_path_export::exportAll();
    effect_export::exportAll();
    camerahlx::exportScriptInterface();
    starbase_border::exportScriptFunctions();
    sound_export::exportMusicManagerClass();

    // News, page and publisher.
    news_export::registerAll();
    // The second marked place. Its mark already counts the popup rows if they were given above; if
    // they come later, registerLate corrects it.
    registerAt(gRegistered.pages, upper.pageClassAndPublisher);

    // The game object's own state.
    game::setDownloadSizeCallbackEnabled(false);
    // The returned reference is not needed here; the scripts reach the same object through
    // "game_getOfferForAdvisor".
    gameAPI::getOfferForAdvisor();

    // Game session.
    game::exportSessionScriptInterface();

    // Units outside the game's interface proper.
    game::exportSessionExtras();
    game_account_export::exportFunctions();
    model_export::registerExtras();
    input_manager::exportScriptFunctions();
    perf_manager_export::exportFunctions();
    perf_manager_export::exportConstants();
    texture_mode_export::exportFunctions();
    // Set last, when both places have their marks, so that registerLate is never entered with a
    // place that was not measured.
    gRegistered.gameRows = true;
}

}  // namespace game_export
