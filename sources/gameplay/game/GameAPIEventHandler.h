#pragma once

#include <cstdint>

namespace gameAPI {
class Building;
}

// The loaded star base's outbound interface to the scripts: each method calls the method of the same name on
// the handler table held under a registry reference, the table passed first.
class GameAPIEventHandler {
public:
    GameAPIEventHandler() = default;
    GameAPIEventHandler(const GameAPIEventHandler&) = delete;
    GameAPIEventHandler& operator=(const GameAPIEventHandler&) = delete;

    void setLuaRef(int32_t ref) { mLuaRef = ref; }
    int32_t getLuaRef() const { return mLuaRef; }

    void onUpgradeComplete(uint32_t uid);
    void onUpgradeCancel(uint32_t uid);
    void onSpawnAdditionalDron(int32_t droneUID);
    void onAdditionalDroneGainedTarget(int32_t droneUID, uint32_t targetUID);
    // Builds the building's map object first, then passes its UID.
    void onBuildingCreated(gameAPI::Building* building);
    void onBuildingExpired(uint32_t uid);
    void onMercenariesCooldownExpired(uint32_t uid);
    void onMineBoostStarted(uint32_t uid);
    void onMineBoostFinished(uint32_t uid);
    void onChangeResourcesCount();
    // reason "not specified" when null.
    void onCrystalsChange(int32_t count, const char* reason);
    void onBuyMiniboost(int32_t kind, int32_t target);
    void onMiniBoostFinished(int32_t kind, int32_t target);
    void onRemoveAdditionalDrone(int32_t droneUID);
    void onDronesStateChanged();
    void onExpChanged();
    void onRankChanged();
    // Army and technologies.
    void onStarshipUpgradeStart(uint32_t uid, int32_t shipIndex);
    void onStarshipUpgradeComplete(uint32_t uid, int32_t shipIndex);
    void onUnitAddedToProduction(uint32_t uid, int32_t unitType, int32_t count);
    void onProductionTroopsStart(uint32_t uid);
    void onProductionTroopCompete(uint32_t uid);
    void onProductionTroopsFinish(uint32_t uid);
    void onUnitUpgradeStarted(uint32_t uid, int32_t unitType);
    void onTechAddedToProduction(uint32_t uid, int32_t techType, int32_t count);
    void onProductionTechsStart(uint32_t uid);
    void onProductionTechsCompete(uint32_t uid);
    void onProductionTechsFinish(uint32_t uid);
    void onTechUpgradeStarted(uint32_t uid, int32_t techType);
    void onNetworkError(const char* tag, const char* errorName, const char* errorText, int32_t code);
    void onChangeAccountInfo();

private:
    int32_t mLuaRef = -1;
};
