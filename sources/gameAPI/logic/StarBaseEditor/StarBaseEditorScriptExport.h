#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"

ZEV_LUA_CLASS(gameAPI::StarBaseEditor::BuildInfo, "StarBaseEditor_BuildInfo");
ZEV_LUA_CLASS(gameAPI::StarBaseEditor, "StarBaseEditor");

namespace star_base_editor_export {

// The script classes StarBaseEditor_BuildInfo and StarBaseEditor.
void registerAll();

}  // namespace star_base_editor_export
