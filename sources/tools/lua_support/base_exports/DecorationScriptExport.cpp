/*
 * Registers the script class Decoration, with methods on a placed decoration and static lookups by
 * type or name. Members whose signature already suits the binding are bound directly, while the
 * others go through the small functions here, which fix the argument and result types. A new row
 * needs such a function only when the types have to change.
 */
#include "sources/tools/lua_support/base_exports/DecorationScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::Decoration;
using DecorationType = Decoration::DecorationType;

uint32_t getUID(Decoration* d) { return static_cast<uint32_t>(d->getUID()); }
// The cast gives scripts the same DecorationType that getTypeName and the info readers take, so
// the result can be passed straight on to them.
DecorationType getDecorationType(Decoration* d) { return static_cast<DecorationType>(d->getDecorationType()); }
Vec2 getPosition(Decoration* d) { return d->getPosition(); }
bool setPosition(Decoration* d, Vec2 cell) { return d->setPosition(cell); }
Decoration* asDecoration(Decoration* d) { return d; }
// The script name differs from the member: this calls setPositionDeveloper, while the plain
// setPosition row calls setPosition.
bool dev_setPosition(Decoration* d, Vec2 cell) { return d->setPositionDeveloper(cell); }
// The lookup result is cast without a range check, so whatever Decoration returns for an unknown
// name reaches the script as a DecorationType.
DecorationType getTypeByName(const char* name) { return static_cast<DecorationType>(Decoration::getTypeByName(name)); }
const char* getTypeName(DecorationType type) { return Decoration::getTypeName(type); }
int32_t getInfo_maxCount(DecorationType type, int32_t headquartersLevel) {
    return Decoration::getInfo_maxCount(type, headquartersLevel);
}
int32_t getInfo_costCrystalsCount(DecorationType type) { return Decoration::getInfo_costCrystalsCount(type); }

}  // namespace

namespace decoration_export {

// The row "tutor_sell" runs Decoration::remove and not Decoration::sell, so a change to sell does
// not carry over to it by itself.
void exportClass() {
    luaExportClass<Decoration>({
        {"getUID", luaMethod<&getUID>},
        {"getDecorationType", luaMethod<&getDecorationType>},
        {"getPosition", luaMethod<&getPosition>},
        {"setPosition", luaMethod<&setPosition>},
        {"canSell", luaMethod<&Decoration::canSell>},
        {"sell", luaMethod<&Decoration::sell>},
        {"tutor_sell", luaMethod<&Decoration::remove>},
        {"asDecoration", luaMethod<&asDecoration>},
        {"dev_setPosition", luaMethod<&dev_setPosition>},
        {"getTypeByName", luaStaticMethod<Decoration, &getTypeByName>},
        {"getTypeName", luaStaticMethod<Decoration, &getTypeName>},
        {"getInfo_maxCount", luaStaticMethod<Decoration, &getInfo_maxCount>},
        {"getInfo_costCrystalsCount", luaStaticMethod<Decoration, &getInfo_costCrystalsCount>},
    });
}

}  // namespace decoration_export
