/*
 * Answers two base-editor questions for the scripts, a placed object's position and a building of
 * a group, from the loaded star base.
 */
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorBuildInfo.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/tools/lua_support/base_exports/StarBaseHelperRows.h"

namespace star_base_helper_rows {

// Looks the base up itself, so (0, 0) also stands for no loaded base.
Vec2 editorGetPosition(bool isDecoration, int32_t uid) {
    const StarBase* base = gameAPI::profile::getStarBase();
    return base ? base->editorGetPosition(isDecoration, uid) : Vec2(0.0f, 0.0f);
}

// Needs a non-null b, which OnBase ensures for the functions it calls.
ForeignObject<gameAPI::StarBaseEditor::BuildInfo, kBuildInfo> editorGetGroupBuilding(
    StarBase* b, gameAPI::StarBaseEditor::BuildGroup group, int32_t index) {
    return {const_cast<gameAPI::StarBaseEditor::BuildInfo*>(b->editorGetGroupBuilding(group, index))};
}

}  // namespace star_base_helper_rows
