/*
 * Offers Lua the unlock states of whichever player getCurrentUnlocks selects, resolved anew on
 * each call.
 */
#include "sources/gameAPI/logic/Unlocks/UnlocksHelperScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"

namespace {

int32_t getState(uint32_t type) { return getCurrentUnlocks().getState(static_cast<int32_t>(type)); }
// TUTORIAL counts as unlocked as well as OPENED, since only LOCKED and NOTLOADED are treated as
// locked.
bool isUnlockedState(uint32_t type) { return !getCurrentUnlocks().isStateLocked(static_cast<int32_t>(type)); }
void openState(uint32_t type) { getCurrentUnlocks().openState(static_cast<int32_t>(type)); }

}  // namespace

namespace unlocks_helper_export {

void registerAll() {
    // Scripts depend on these quoted names.
    luaExportClass<UnlocksHelper>({
        {"getState", luaStaticMethod<UnlocksHelper, &getState>},
        {"isUnlockedState", luaStaticMethod<UnlocksHelper, &isUnlockedState>},
        {"openState", luaStaticMethod<UnlocksHelper, &openState>},
    });
}

}  // namespace unlocks_helper_export
