/*
 * Publishes the read methods of LockedBox to Lua as the script class LockedBox. The setters of the
 * seen and user-action flags are not in the table, so scripts cannot change a box through it.
 */
#include "sources/gameAPI/logic/locked_boxes/LockedBoxScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace locked_box_export {

void registerAll() {
    luaExportClass<LockedBox>({
        {"getUID", luaMethod<&LockedBox::getUID>},
        {"getTier", luaMethod<&LockedBox::getTier>},
        {"isPlayerSeen", luaMethod<&LockedBox::isPlayerSeen>},
        {"isRequireUserAction", luaMethod<&LockedBox::isRequireUserAction>},
        {"getNumItems", luaMethod<&LockedBox::getNumItems>},
        {"getGuaranteeItemTier", luaMethod<&LockedBox::getGuaranteeItemTier>},
        {"getSellPrice", luaMethod<&LockedBox::getSellPrice>},
    });
}

}  // namespace locked_box_export
