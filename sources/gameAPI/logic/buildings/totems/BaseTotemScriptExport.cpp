#include "sources/gameAPI/logic/buildings/totems/BaseTotemScriptExport.h"

namespace {

using gameAPI::BaseTotem;
using gameAPI::Building;

Building::BuildingType buildingType(int32_t type) { return static_cast<Building::BuildingType>(type); }

int32_t targetType(int32_t type, int32_t level) { return BaseTotem::getInfo_targetType(buildingType(type), level); }
int32_t targetProperty(int32_t type, int32_t level) {
    return BaseTotem::getInfo_targetProperty(buildingType(type), level);
}
float actionRadius(int32_t type, int32_t level) { return BaseTotem::getInfo_actionRadius(buildingType(type), level); }
int32_t actionValue(int32_t type, int32_t level) { return BaseTotem::getInfo_actionValue(buildingType(type), level); }

}  // namespace

namespace base_totem_export {

void exportClass() {
    luaExportClass<BaseTotem>({
        {"getInfo_targetType", luaStaticMethod<BaseTotem, &targetType>},
        {"getInfo_targetProperty", luaStaticMethod<BaseTotem, &targetProperty>},
        {"getInfo_actionRadius", luaStaticMethod<BaseTotem, &actionRadius>},
        {"getInfo_actionValue", luaStaticMethod<BaseTotem, &actionValue>},
    });
}

}  // namespace base_totem_export
