#include "sources/gameAPI/protocol/ActionScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::protocol::Action;

Action createProtocolAction(const char* name) { return Action(name); }

// Scripts get no result from sending.
void go(Action* action) { action->go(); }

}  // namespace

namespace action_export {

void registerAll() {
    luaExportClass<Action>({
        {"addParamInt", luaMethod<&Action::addParamInt>},
        {"addParamBool", luaMethod<&Action::addParamBool>},
        {"addParamString", luaMethod<&Action::addParamString>},
        {"go", luaMethod<&go>},
    });
    luaExportFunctions({{"createProtocolAction", luaFunction<&createProtocolAction>}});
}

}  // namespace action_export
