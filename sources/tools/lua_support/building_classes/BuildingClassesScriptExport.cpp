/*
 * Forwards three registrations to the units that own them, so that exportAll in the header can
 * place them among the building classes without including those units' headers.
 */
#include "sources/tools/lua_support/building_classes/BuildingClassesScriptExport.h"

#include "sources/gameAPI/logic/buildings/totems/BaseTotemScriptExport.h"
#include "sources/gameplay/placement_rects/WallsHelperScriptExport.h"
#include "sources/tools/lua_support/type_names/TypeNamesScriptExport.h"

namespace building_classes_export {

void exportWallsHelper() { walls_helper_export::exportClass(); }
void exportBaseTotem() { base_totem_export::exportClass(); }
void exportHeroPadFunction() { type_names_export::exportHeroPadFunction(); }

}  // namespace building_classes_export
