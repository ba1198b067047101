/*
 * Registers the script class Garbage: queries on one object, the calls that start, cancel or
 * complete its removal, and static lookups between type and name. Most rows bind members of
 * Garbage directly. The functions here cover the rows whose types are converted or spelled out,
 * and each of them forwards without checks of its own.
 */
#include "sources/tools/lua_support/base_exports/GarbageScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::Garbage;

// Converted to unsigned 32 bits, the same form in which buildings and decorations give their UIDs
// to scripts.
uint32_t getUID(Garbage* g) { return static_cast<uint32_t>(g->getUID()); }
Vec2 getPosition(Garbage* g) { return g->getPosition(); }
gameAPI::resources::ResourceType getResourceType(Garbage* g) { return g->getResourceType(); }
// The cast here and the one in getTypeByName make both results a GarbageType, which is what
// getTypeName takes, so scripts can chain the calls.
Garbage::GarbageType getGarbageType(Garbage* g) { return static_cast<Garbage::GarbageType>(g->getGarbageType()); }
const char* getTypeName(Garbage::GarbageType type) { return Garbage::getTypeName(type); }
Garbage::GarbageType getTypeByName(const char* name) {
    return static_cast<Garbage::GarbageType>(Garbage::getTypeByName(name));
}
// Hands back the object it was called on, typed as Garbage*; no new garbage is made.
Garbage* asGarbage(Garbage* g) { return g; }
bool dev_setPosition(Garbage* g, Vec2 cell) { return g->dev_setPosition(cell); }

}  // namespace

namespace garbage_export {

// Rows with luaMethod need a garbage object from the script, while the two luaStaticMethod rows
// are called on the class. A member can be bound directly only while its signature is one the
// binding converts, so changing a type in Garbage may call for a function above.
void exportClass() {
    luaExportClass<Garbage>({
        {"getUID", luaMethod<&getUID>},
        {"getPosition", luaMethod<&getPosition>},
        {"canRemove", luaMethod<&Garbage::canRemove>},
        {"removeInstantly", luaMethod<&Garbage::removeInstantly>},
        {"startRemove", luaMethod<&Garbage::startRemove>},
        {"cancelRemove", luaMethod<&Garbage::cancelRemove>},
        {"getRemoveTime", luaMethod<&Garbage::getRemoveTime>},
        {"getRemoveRemainedTime", luaMethod<&Garbage::getRemoveRemainedTime>},
        {"hasDrone", luaMethod<&Garbage::hasDrone>},
        {"droneUID", luaMethod<&Garbage::droneUID>},
        {"isRemoving", luaMethod<&Garbage::isRemoving>},
        {"getResourceType", luaMethod<&getResourceType>},
        {"getResourceCount", luaMethod<&Garbage::getResourceCount>},
        {"getGarbageType", luaMethod<&getGarbageType>},
        {"getTypeName", luaStaticMethod<Garbage, &getTypeName>},
        {"getTypeByName", luaStaticMethod<Garbage, &getTypeByName>},
        {"hasFallen", luaMethod<&Garbage::hasFallen>},
        {"setFallen", luaMethod<&Garbage::setFallen>},
        {"getSprite", luaMethod<&Garbage::getSprite>},
        {"getDecal", luaMethod<&Garbage::getDecal>},
        {"getNumCrystals", luaMethod<&Garbage::getNumCrystals>},
        {"asGarbage", luaMethod<&asGarbage>},
        {"dev_setPosition", luaMethod<&dev_setPosition>},
    });
}

}  // namespace garbage_export
