/*
 * Passes events of a star base on to the Lua scripts through one handler table. While the scene is
 * built, game.cpp creates the handler, stores the reference to the table the scripts return and
 * makes the handler the base's listener; when they return no table, the reference keeps its
 * initial -1. The calls carry plain numbers and strings, never a C++ pointer, so a building
 * reaches the scripts as its UID. onBuildingCreated alone does scene work before it calls out.
 */
#include "sources/gameplay/game/GameAPIEventHandler.h"

#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameplay/game/game.h"

void GameAPIEventHandler::onUpgradeComplete(uint32_t uid) { callLuaObjProc(mLuaRef, "onUpgradeComplete", uid); }
void GameAPIEventHandler::onUpgradeCancel(uint32_t uid) { callLuaObjProc(mLuaRef, "onUpgradeCancel", uid); }

// The quoted name is the key for the script's method, so its spelling has to match the script
// side; renaming the C++ method alone leaves the scripts unaffected.
void GameAPIEventHandler::onSpawnAdditionalDron(int32_t droneUID) {
    callLuaObjProc(mLuaRef, "onSpawnAdditionalDron", droneUID);
}

void GameAPIEventHandler::onAdditionalDroneGainedTarget(int32_t droneUID, uint32_t targetUID) {
    callLuaObjProc(mLuaRef, "onAdditionalDroneGainedTarget", droneUID, targetUID);
}

void GameAPIEventHandler::onBuildingCreated(gameAPI::Building* building) {
    if (!building) return;
    // The UID is copied first because createBuildingObject ends a building that cannot be placed
    // and runs scripts on the way; the pointer is not used after that call.
    const uint32_t uid = static_cast<uint32_t>(building->getUID());
    // A building that could not be placed is not announced. Buildings stood while a base loads go
    // to createBuildingObject directly and do not pass through here.
    if (!game::createBuildingObject(building)) return;
    callLuaObjProc(mLuaRef, "onBuildingCreated", uid);
}

void GameAPIEventHandler::onBuildingExpired(uint32_t uid) { callLuaObjProc(mLuaRef, "onBuildingExpired", uid); }

void GameAPIEventHandler::onMercenariesCooldownExpired(uint32_t uid) {
    callLuaObjProc(mLuaRef, "onMercenariesCooldownExpired", uid);
}

// Also called while a base loads, for a mine whose boost is already running, so the scripts cannot
// take it as the moment the boost began.
void GameAPIEventHandler::onMineBoostStarted(uint32_t uid) { callLuaObjProc(mLuaRef, "onMineBoostStarted", uid); }
void GameAPIEventHandler::onMineBoostFinished(uint32_t uid) { callLuaObjProc(mLuaRef, "onMineBoostFinished", uid); }

void GameAPIEventHandler::onChangeResourcesCount() { callLuaObjProc(mLuaRef, "onChangeResourcesCount"); }

void GameAPIEventHandler::onCrystalsChange(int32_t count, const char* reason) {
    callLuaObjProc(mLuaRef, "onCrystalsChange", count, reason ? reason : "not specified");
}

void GameAPIEventHandler::onBuyMiniboost(int32_t kind, int32_t target) {
    callLuaObjProc(mLuaRef, "onBuyMiniboost", kind, target);
}

void GameAPIEventHandler::onMiniBoostFinished(int32_t kind, int32_t target) {
    callLuaObjProc(mLuaRef, "onMiniBoostFinished", kind, target);
}

void GameAPIEventHandler::onRemoveAdditionalDrone(int32_t droneUID) {
    callLuaObjProc(mLuaRef, "onRemoveAdditionalDrone", droneUID);
}

void GameAPIEventHandler::onDronesStateChanged() { callLuaObjProc(mLuaRef, "onDronesStateChanged"); }
void GameAPIEventHandler::onExpChanged() { callLuaObjProc(mLuaRef, "onExpChanged"); }
void GameAPIEventHandler::onRankChanged() { callLuaObjProc(mLuaRef, "onRankChanged"); }

void GameAPIEventHandler::onNetworkError(const char* tag, const char* errorName, const char* errorText, int32_t code) {
    callLuaObjProc(mLuaRef, "onNetworkError", tag, errorName, errorText, code);
}

void GameAPIEventHandler::onStarshipUpgradeStart(uint32_t uid, int32_t shipIndex) {
    callLuaObjProc(mLuaRef, "onStarshipUpgradeStart", uid, shipIndex);
}
void GameAPIEventHandler::onStarshipUpgradeComplete(uint32_t uid, int32_t shipIndex) {
    callLuaObjProc(mLuaRef, "onStarshipUpgradeComplete", uid, shipIndex);
}
// Arguments are positional after the table: uid 7, type 2 and count 5 arrive as (table, 7, 2, 5),
// so reordering them here breaks the script method.
void GameAPIEventHandler::onUnitAddedToProduction(uint32_t uid, int32_t unitType, int32_t count) {
    callLuaObjProc(mLuaRef, "onUnitAddedToProduction", uid, unitType, count);
}
void GameAPIEventHandler::onProductionTroopsStart(uint32_t uid) { callLuaObjProc(mLuaRef, "onProductionTroopsStart", uid); }
void GameAPIEventHandler::onProductionTroopCompete(uint32_t uid) {
    callLuaObjProc(mLuaRef, "onProductionTroopCompete", uid);
}
void GameAPIEventHandler::onProductionTroopsFinish(uint32_t uid) {
    callLuaObjProc(mLuaRef, "onProductionTroopsFinish", uid);
}
void GameAPIEventHandler::onUnitUpgradeStarted(uint32_t uid, int32_t unitType) {
    callLuaObjProc(mLuaRef, "onUnitUpgradeStarted", uid, unitType);
}
void GameAPIEventHandler::onTechAddedToProduction(uint32_t uid, int32_t techType, int32_t count) {
    callLuaObjProc(mLuaRef, "onTechAddedToProduction", uid, techType, count);
}
void GameAPIEventHandler::onProductionTechsStart(uint32_t uid) { callLuaObjProc(mLuaRef, "onProductionTechsStart", uid); }
void GameAPIEventHandler::onProductionTechsCompete(uint32_t uid) {
    callLuaObjProc(mLuaRef, "onProductionTechsCompete", uid);
}
void GameAPIEventHandler::onProductionTechsFinish(uint32_t uid) { callLuaObjProc(mLuaRef, "onProductionTechsFinish", uid); }
void GameAPIEventHandler::onTechUpgradeStarted(uint32_t uid, int32_t techType) {
    callLuaObjProc(mLuaRef, "onTechUpgradeStarted", uid, techType);
}
// Signals a change without its values, as onExpChanged and onRankChanged do; the script has to
// read the new state itself.
void GameAPIEventHandler::onChangeAccountInfo() { callLuaObjProc(mLuaRef, "onChangeAccountInfo"); }
