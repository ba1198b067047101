#include "sources/gameAPI/protocol/ActionScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::protocol::Action;

Action createProtocolAction(const char* name) { return Action(name); }

// A long text the action keeps holds its bytes on the script memory account with the action; refused, the
// parameter is not added.
void addParamString(Action* action, const char* name, const char* text) {
    luaScriptMemory::Charge& charge = action->scriptMemory();
    const size_t bytes = action->getNumParams() < gameAPI::protocol::kMaxActionParams ? Action::longTextBytes(text) : 0;
    if (bytes && !luaScriptMemory::holdForScript(charge, charge.getBytes() + bytes, "Action:addParamString")) return;
    action->addParamString(name, text);
}

// Scripts get no result from sending.
void go(Action* action) { action->go(); }

}  // namespace

namespace action_export {

void registerAll() {
    luaExportClass<Action>({
        {"addParamInt", luaMethod<&Action::addParamInt>},
        {"addParamBool", luaMethod<&Action::addParamBool>},
        {"addParamString", luaMethod<&addParamString>},
        {"go", luaMethod<&go>},
    });
    luaExportFunctions({{"createProtocolAction", luaFunction<&createProtocolAction>}});
}

}  // namespace action_export
