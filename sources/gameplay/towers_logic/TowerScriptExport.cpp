/*
 * Gives Lua its view of the six tower logics and creates them for script objects. At export each
 * class collects its method rows in a fixed order: the rows all towers share, then its own, then
 * the garbage-collection hook. Only then is the finished class appended to the export list. The
 * creation functions at the end are independent of that and each pass on to one common template,
 * fixing only the class.
 */
#include "sources/gameplay/towers_logic/TowerScriptExport.h"

#include <vector>

#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

namespace {

using towers_logic::TowerLogicBase;

// A free function whose first parameter stands for the object, so its row passes the script's
// tower and UID on to the method unchanged.
void setGameAPIUID(TowerLogicBase* tower, uint32_t uid) { tower->setGameAPIUID(uid); }

// The rows every tower class shares, in their order, exported for the class T.
template <class T>
std::vector<luaL_Reg> sharedRows() {
    // Each row names a method of a base class but is instantiated for T, since the scripts hold an
    // object of class T and the tower base has no script class of its own in these exports.
    // Virtual methods such as createSprites are still dispatched through the member pointer, so an
    // override in a kind is the one that runs. The row names are string literals, so they stay
    // valid after this vector is gone.
    return {
        {"pause", luaMethod<&TowerLogicBase::pause, T>},
        {"isActive", luaMethod<&TowerLogicBase::isActive, T>},
        {"setDestroyed", luaMethod<&TowerLogicBase::setDestroyed, T>},
        {"isPointInside", luaMethod<&TowerLogicBase::isPointInside, T>},
        {"setAttackRange", luaMethod<&TowerLogicBase::setAttackRange, T>},
        {"setDeadZone", luaMethod<&TowerLogicBase::setDeadZone, T>},
        {"setDPS", luaMethod<&TowerLogicBase::setDPS, T>},
        {"getDPS", luaMethod<&TowerLogicBase::getDPS, T>},
        {"configureAttackSound", luaMethod<&TowerLogicBase::configureAttackSound, T>},
        {"configureAnimation", luaMethod<&TowerLogicBase::configureAnimation, T>},
        {"setSpriteNames", luaMethod<&TowerLogicBase::setSpriteNames, T>},
        {"createSprites", luaMethod<&TowerLogicBase::createSprites, T>},
        {"destroySprites", luaMethod<&TowerLogicBase::destroySprites, T>},
        {"getSprite", luaMethod<&TowerLogicBase::getSprite, T>},
        {"getShadowSprite", luaMethod<&TowerLogicBase::getShadowSprite, T>},
        {"setCanRotate", luaMethod<&TowerLogicBase::setCanRotate, T>},
        {"setAttackCycleTime", luaMethod<&TowerLogicBase::setAttackCycleTime, T>},
        {"setTargetType", luaMethod<&TowerLogicBase::setTargetType, T>},
        {"getRotation", luaMethod<&TowerLogicBase::getRotation, T>},
        {"setVisible", luaMethod<&TowerLogicBase::setVisible, T>},
        {"setGameAPIUID", luaMethod<&setGameAPIUID, T>},
        {"updateSpritePosition", luaMethod<&TowerLogicBase::updateSpritePosition, T>},
        {"getDirection", luaMethod<&TowerLogicBase::getDirection, T>},
        {"asBuildingUpdateLogic", luaMethod<&TowerLogicBase::asBuildingUpdateLogic, T>},
        {"setNeedExternalUpdate", luaMethod<&BuildingUpdateLogic::setNeedExternalUpdate, T>},
        {"getTargetsAvg", luaMethod<&TowerLogicBase::getTargetsAvg, T>},
        {"clearTarget", luaMethod<&TowerLogicBase::clearTarget, T>},
    };
}

// T appears in no parameter, so callers must name it. The list may be empty; the class then gets
// just the shared rows and the collection hook.
template <class T>
void exportTowerClass(std::initializer_list<luaL_Reg> ownRows) {
    // Taken by reference, so the rows go into the class's own export record and not into a copy.
    LuaClassExport& cls = luaClassExport<T>();
    for (const luaL_Reg& row : sharedRows<T>()) cls.methods.addMethod(row.name, row.func);
    // Added after the shared rows, which keeps the order the same for all kinds: shared, own,
    // collection hook.
    for (const luaL_Reg& row : ownRows) cls.methods.addMethod(row.name, row.func);
    cls.methods.addMethod("__gc", luaGc<T>);
    // Comes last, when the method list of the class is complete.
    luaZevDetail::appendClass(cls);
}

}  // namespace

namespace tower_export {

using namespace towers_logic;

// A new tower kind needs its call here, its class declaration in the header and a factory below; a
// method that all kinds should offer belongs in the shared rows instead.
void exportClasses() {
    // This kind has no rows beyond the shared ones.
    exportTowerClass<GatlingUpdateLogic>({});
    // The appearing rows are exported for this kind alone. The building base answers hasAppeared
    // with true, so a tower without an appearing phase can be a target from the start.
    exportTowerClass<PlasmaUpdateLogic>({
        {"setAppeared", luaMethod<&PlasmaUpdateLogic::setAppeared>},
        {"hasAppeared", luaMethod<&PlasmaUpdateLogic::hasAppeared>},
        {"setAppearDelay", luaMethod<&PlasmaUpdateLogic::setAppearDelay>},
        {"setBulletSpeed", luaMethod<&PlasmaUpdateLogic::setBulletSpeed>},
        {"startAppearTowerSprite", luaMethod<&PlasmaUpdateLogic::startAppearTowerSprite>},
    });
    // Own rows need no second template argument, because their methods are named through the
    // exported class itself.
    exportTowerClass<TeslaUpdateLogic>({
        {"setLightningsDelays", luaMethod<&TeslaUpdateLogic::setLightningsDelays>},
        {"setAdditionalAttackRange", luaMethod<&TeslaUpdateLogic::setAdditionalAttackRange>},
    });
    exportTowerClass<RocketLauncherUpdateLogic>({
        {"setBulletSpeed", luaMethod<&RocketLauncherUpdateLogic::setBulletSpeed>},
        {"setShootingAnimationTotalTime", luaMethod<&RocketLauncherUpdateLogic::setShootingAnimationTotalTime>},
    });
    exportTowerClass<MultiRocketUpdateLogic>({
        {"setTimeToTarget", luaMethod<&MultiRocketUpdateLogic::setTimeToTarget>},
        {"setShootingAnimationTotalTime", luaMethod<&MultiRocketUpdateLogic::setShootingAnimationTotalTime>},
        {"setSplashRange", luaMethod<&MultiRocketUpdateLogic::setSplashRange>},
        {"setPrepareForAttackState", luaMethod<&MultiRocketUpdateLogic::setPrepareForAttackState>},
    });
    exportTowerClass<AntiAirUpdateLogic>({
        {"setBulletSpeed", luaMethod<&AntiAirUpdateLogic::setBulletSpeed>},
        {"setShootingAnimationTotalTime", luaMethod<&AntiAirUpdateLogic::setShootingAnimationTotalTime>},
        {"setSplashRange", luaMethod<&AntiAirUpdateLogic::setSplashRange>},
    });
}

// The object goes to the template as it is, without a check here; the same holds for the five
// factories that follow.
GatlingUpdateLogic* createGatlingUpdateLogic(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<GatlingUpdateLogic>(object);
}

PlasmaUpdateLogic* createPlasmaUpdateLogic(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<PlasmaUpdateLogic>(object);
}

TeslaUpdateLogic* createTeslaUpdateLogic(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<TeslaUpdateLogic>(object);
}

RocketLauncherUpdateLogic* createRocketLauncherUpdateLogic(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<RocketLauncherUpdateLogic>(object);
}

MultiRocketUpdateLogic* createMultiRocketUpdateLogic(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<MultiRocketUpdateLogic>(object);
}

AntiAirUpdateLogic* createAntiAirUpdateLogic(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<AntiAirUpdateLogic>(object);
}

}  // namespace tower_export
