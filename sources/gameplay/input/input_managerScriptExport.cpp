/*
 * Publishes part of the input manager to scripts under input_ names, so that they can select
 * objects, choose what a touch spawns or uses, and steer the pre-builder.
 */
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

namespace input_manager {

namespace {

// Scripts get a function without arguments for clearing the selection, which selectObject does on
// null.
void unselectObject() { selectObject(nullptr); }

}  // namespace

void exportScriptFunctions() {
    // The names are what scripts call, so renaming one breaks its callers without a compile error.
    luaExportFunctions({
        {"input_getSelectedObject", luaFunction<&getSelectedObject>},
        {"input_selectObject", luaFunction<&selectObject>},
        {"input_unselectObject", luaFunction<&unselectObject>},
        {"input_setSpawnType", luaFunction<&setSpawnType>},
        {"input_setTechType", luaFunction<&setTechType>},
        {"input_selectScrollElem", luaFunction<&selectScrollElem>},
        {"input_editorIsBuilderMode", luaFunction<&isBuilderMode>},
        {"input_editorIsPrebuilderMode", luaFunction<&isPrebuilderMode>},
        {"input_editorSetPrebuilderMode", luaFunction<&setPrebuilderMode>},
    });
}

}  // namespace input_manager
