/*
 * Gives scripts read access to the loaded star base's events through static functions, each of
 * which looks up the list anew and passes the index on unchanged.
 */
#include "sources/gameAPI/logic/Events/EventsScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Events/Events.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace events_export {
namespace {

// Null without a star base; callers then answer 0 or an empty text. Looked up on each call, so no
// pointer outlives a star base that is replaced.
const Events* loadedEvents() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getEvents() : nullptr;
}

int32_t getNum() {
    const Events* events = loadedEvents();
    return events ? events->getNum() : 0;
}
const char* getType(int32_t index) {
    const Events* events = loadedEvents();
    return events ? events->getType(index) : "";
}
uint32_t getTime(int32_t index) {
    const Events* events = loadedEvents();
    return events ? events->getTime(index) : 0;
}
const char* getAction(int32_t index) {
    const Events* events = loadedEvents();
    return events ? events->getAction(index) : "";
}

// Binds a function to EventsHelper at compile time, keeping the table below to name and function.
template <auto Fn>
constexpr auto row = luaStaticMethod<EventsHelper, Fn>;

}  // namespace

void exportClass() {
    luaExportClass<EventsHelper>({
        {"getNum", row<&getNum>},
        {"getType", row<&getType>},
        {"getTime", row<&getTime>},
        {"getAction", row<&getAction>},
    });
}

}  // namespace events_export
