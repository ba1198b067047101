/*
 * Registers the layout editor's script classes: the build group entries with their getters, and
 * StarBaseEditor, of which scripts get only the group look-up.
 */
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditorScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace star_base_editor_export {

void registerAll() {
    using gameAPI::StarBaseEditor;
    using BuildInfo = StarBaseEditor::BuildInfo;
    luaExportClass<BuildInfo>({
        {"isDecor", luaMethod<&BuildInfo::isDecoration>},
        {"getUid", luaMethod<&BuildInfo::getUid>},
        {"getType", luaMethod<&BuildInfo::getType>},
        {"getLevel", luaMethod<&BuildInfo::getLevel>},
        {"isUpgrade", luaMethod<&BuildInfo::isUpgrade>},
    });
    // A static method, so a script can ask for a building type's group without an editor object.
    luaExportClass<StarBaseEditor>({
        {"getBuildGroup", luaStaticMethod<StarBaseEditor, &StarBaseEditor::getBuildGroup>},
    });
}

}  // namespace star_base_editor_export
