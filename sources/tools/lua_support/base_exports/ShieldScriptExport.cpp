/*
 * Registers the script class Shield, which offers only static readers: duration, reload time and
 * crystal cost of a shield type, and its name. Each function forwards the type unchanged to
 * Shield, so any range check is left to that class.
 */
#include "sources/tools/lua_support/base_exports/ShieldScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::Shield;

int32_t getInfo_shieldDurationDays(Shield::Type type) { return Shield::getInfo_shieldDurationDays(type); }
int32_t getInfo_shieldReloadDays(Shield::Type type) { return Shield::getInfo_shieldReloadDays(type); }
int32_t getInfo_shieldCrystalCost(Shield::Type type) { return Shield::getInfo_shieldCrystalCost(type); }
const char* getTypeName(Shield::Type type) { return Shield::getTypeName(type); }

}  // namespace

namespace shield_export {

// No row takes a shield object; scripts call all four on the class and pass the type.
void exportClass() {
    luaExportClass<Shield>({
        {"getInfo_shieldDurationDays", luaStaticMethod<Shield, &getInfo_shieldDurationDays>},
        {"getInfo_shieldReloadDays", luaStaticMethod<Shield, &getInfo_shieldReloadDays>},
        {"getInfo_shieldCrystalCost", luaStaticMethod<Shield, &getInfo_shieldCrystalCost>},
        {"getTypeName", luaStaticMethod<Shield, &getTypeName>},
    });
}

}  // namespace shield_export
