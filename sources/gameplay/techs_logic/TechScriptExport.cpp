/*
 * Exposes the technology logics to Lua and builds them for game objects. For each kind,
 * exportTechClass joins the shared rows, the kind's own rows and a garbage collection row, then
 * appends the class to the export list. The base class is exported separately with a table of its
 * own. The create functions at the end all go through attach, which makes the logic of the asked
 * type for the given object.
 */
#include "sources/gameplay/techs_logic/TechScriptExport.h"

#include <vector>

#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

namespace {

using techs_logic::AirStrikeUpdateLogic;
using techs_logic::DurtyBombUpdateLogic;
using techs_logic::EarthquakeUpdateLogic;
using techs_logic::EmpStrikeUpdateLogic;
using techs_logic::HackingUpdateLogic;
using techs_logic::TeleportUpdateLogic;

// The rows every technology class shares, in their order, exported for the class T.
template <class T>
std::vector<luaL_Reg> sharedRows() {
    // The pointers name base methods, yet a call on a virtual one such as setLevel, start or
    // getTechType still reaches the override of the object's class. The second argument T ties
    // each row to the exported class instead of the base.
    return {
        {"setUID", luaMethod<&TechUpdateLogic::setUID, T>},
        {"setType", luaMethod<&TechUpdateLogic::setType, T>},
        {"setLevel", luaMethod<&TechUpdateLogic::setLevel, T>},
        {"getLevel", luaMethod<&TechUpdateLogic::getLevel, T>},
        {"start", luaMethod<&TechUpdateLogic::start, T>},
        {"end", luaMethod<&TechUpdateLogic::end, T>},
        {"forceEnd", luaMethod<&TechUpdateLogic::forceEnd, T>},
        {"setRange", luaMethod<&TechUpdateLogic::setRange, T>},
        {"setLiveTime", luaMethod<&TechUpdateLogic::setLiveTime, T>},
        {"getRange", luaMethod<&TechUpdateLogic::getRange, T>},
        {"getLiveTime", luaMethod<&TechUpdateLogic::getLiveTime, T>},
        {"getCenterPosition", luaMethod<&TechUpdateLogic::getCenterPosition, T>},
        {"getTechType", luaMethod<&TechUpdateLogic::getTechType, T>},
        {"setState", luaMethod<&TechUpdateLogic::setState, T>},
        {"setPosition", luaMethod<&TechUpdateLogic::setPosition, T>},
    };
}

// Rows are added in a fixed order: shared, own, then __gc. The class is appended only once its
// method table is full. The ownRows list needs to live only for this call, since its rows are
// passed on one by one.
template <class T>
void exportTechClass(std::initializer_list<luaL_Reg> ownRows) {
    LuaClassExport& cls = luaClassExport<T>();
    for (const luaL_Reg& row : sharedRows<T>()) cls.methods.addMethod(row.name, row.func);
    for (const luaL_Reg& row : ownRows) cls.methods.addMethod(row.name, row.func);
    cls.methods.addMethod("__gc", luaGc<T>);
    luaZevDetail::appendClass(cls);
}

// The one place where the factories meet scene_object_export, so a change in how logics are
// created is made here for all kinds.
template <class T>
T* attach(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<T>(object);
}

}  // namespace

namespace tech_export {

using namespace techs_logic;

// This table is written out by hand and differs from sharedRows: it lacks getLevel, forceEnd,
// getRange, getLiveTime and setPosition, and it alone has hasAliveTech. A method added to one
// table does not appear in the other.
void exportBaseClass() {
    luaExportClass<TechUpdateLogic>({
        {"setUID", luaMethod<&TechUpdateLogic::setUID>},
        {"setType", luaMethod<&TechUpdateLogic::setType>},
        {"setLevel", luaMethod<&TechUpdateLogic::setLevel>},
        {"start", luaMethod<&TechUpdateLogic::start>},
        {"end", luaMethod<&TechUpdateLogic::end>},
        {"setRange", luaMethod<&TechUpdateLogic::setRange>},
        {"setLiveTime", luaMethod<&TechUpdateLogic::setLiveTime>},
        {"getCenterPosition", luaMethod<&TechUpdateLogic::getCenterPosition>},
        {"getTechType", luaMethod<&TechUpdateLogic::getTechType>},
        {"setState", luaMethod<&TechUpdateLogic::setState>},
        {"hasAliveTech", luaStaticMethod<TechUpdateLogic, &TechUpdateLogic::hasAliveTech>},
    });
}

// Kinds that strike chosen buildings add addTarget; the aura kinds and the kinetic armour find
// their units by range and need no row of their own. The teleport's extra row is static, so
// scripts can ask about a place without having a teleport.
void exportClasses() {
    exportTechClass<KineticArmorUpdateLogic>({});
    exportTechClass<AirStrikeUpdateLogic>({{"addTarget", luaMethod<&AirStrikeUpdateLogic::addTarget>}});
    exportTechClass<EarthquakeUpdateLogic>({{"addTarget", luaMethod<&EarthquakeUpdateLogic::addTarget>}});
    exportTechClass<FuryUpdateLogic>({});
    exportTechClass<EmpStrikeUpdateLogic>({{"addTarget", luaMethod<&EmpStrikeUpdateLogic::addTarget>}});
    exportTechClass<NanoHealUpdateLogic>({});
    exportTechClass<TeleportUpdateLogic>({
        {"isCanPlaceTeleportHere",
         luaStaticMethod<TeleportUpdateLogic, &TeleportUpdateLogic::isCanPlaceTeleportHere>},
    });
    exportTechClass<EnergyShieldUpdateLogic>({});
    exportTechClass<DurtyBombUpdateLogic>({{"addTarget", luaMethod<&DurtyBombUpdateLogic::addTarget>}});
    exportTechClass<HackingUpdateLogic>({{"addTarget", luaMethod<&HackingUpdateLogic::addTarget>}});
}

// One plain function for each kind, so callers need neither the template nor the export code. A
// new kind needs its function here, a row in exportClasses and a class name in the header.
KineticArmorUpdateLogic* createKineticArmorUpdateLogic(GameLuaObject* o) { return attach<KineticArmorUpdateLogic>(o); }
AirStrikeUpdateLogic* createAirStrikeUpdateLogic(GameLuaObject* o) { return attach<AirStrikeUpdateLogic>(o); }
EarthquakeUpdateLogic* createEarthquakeUpdateLogic(GameLuaObject* o) { return attach<EarthquakeUpdateLogic>(o); }
FuryUpdateLogic* createFuryUpdateLogic(GameLuaObject* o) { return attach<FuryUpdateLogic>(o); }
EmpStrikeUpdateLogic* createEmpStrikeUpdateLogic(GameLuaObject* o) { return attach<EmpStrikeUpdateLogic>(o); }
NanoHealUpdateLogic* createNanoHealUpdateLogic(GameLuaObject* o) { return attach<NanoHealUpdateLogic>(o); }
TeleportUpdateLogic* createTeleportUpdateLogic(GameLuaObject* o) { return attach<TeleportUpdateLogic>(o); }
EnergyShieldUpdateLogic* createEnergyShieldUpdateLogic(GameLuaObject* o) { return attach<EnergyShieldUpdateLogic>(o); }
DurtyBombUpdateLogic* createDurtyBombUpdateLogic(GameLuaObject* o) { return attach<DurtyBombUpdateLogic>(o); }
HackingUpdateLogic* createHackingUpdateLogic(GameLuaObject* o) { return attach<HackingUpdateLogic>(o); }

}  // namespace tech_export
