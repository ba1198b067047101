/*
 * Registers the border's rebuild, setup, show, hide and always-visible functions with Lua; its
 * init, shutdown and cell queries are not among the exported names.
 */
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/border/starbase_border.h"

namespace starbase_border {

void exportScriptFunctions() {
    luaExportFunctions({
        {"starbase_border_recreate", luaFunction<&recreate>},
        {"starbase_border_setup", luaFunction<&setup>},
        {"starbase_border_show", luaFunction<&show>},
        {"starbase_border_hide", luaFunction<&hide>},
        {"starbase_border_dev_setAlwaysVisible", luaFunction<&setAlwaysVisible>},
    });
}

}  // namespace starbase_border
