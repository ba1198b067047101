/*
 * Exposes the configured level entries of totems to Lua as static methods of the BaseTotem script
 * class. Each wrapper forwards a building type and level to the matching BaseTotem query.
 */
#include "sources/gameAPI/logic/buildings/totems/BaseTotemScriptExport.h"

namespace {

using gameAPI::BaseTotem;
using gameAPI::Building;

using Type = Building::BuildingType;

// Returns the building group as a plain integer; numBuildingGroups means the totem has no target
// group.
int32_t targetType(Type type, int32_t level) { return BaseTotem::getInfo_targetType(type, level); }
int32_t targetProperty(Type type, int32_t level) { return BaseTotem::getInfo_targetProperty(type, level); }
float actionRadius(Type type, int32_t level) { return BaseTotem::getInfo_actionRadius(type, level); }
int32_t actionValue(Type type, int32_t level) { return BaseTotem::getInfo_actionValue(type, level); }

}  // namespace

namespace base_totem_export {

// The script names match the C++ queries, so renaming one here breaks scripts that call it.
void exportClass() {
    luaExportClass<BaseTotem>({
        {"getInfo_targetType", luaStaticMethod<BaseTotem, &targetType>},
        {"getInfo_targetProperty", luaStaticMethod<BaseTotem, &targetProperty>},
        {"getInfo_actionRadius", luaStaticMethod<BaseTotem, &actionRadius>},
        {"getInfo_actionValue", luaStaticMethod<BaseTotem, &actionValue>},
    });
}

}  // namespace base_totem_export
