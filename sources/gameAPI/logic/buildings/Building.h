#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameAPI/logic/BaseObject.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::builds {
class Build;
}

namespace gameAPI {

class Process;
class UpgradeProcess;
class LimitedTimeProcess;

// A building of a star base. The star base holds its buildings in one list per type; a building enters its
// list when it is created and leaves it when it is deleted.
class Building : public BaseObjectUID {
public:
    enum BuildingType : int32_t {
        btHeadquarters = 0,
        btDronPod,
        btTitanMine,
        btEnergyGenerator,
        btAtomicCavalry,
        btTitanStorage,
        btEnergyStorage,
        btShellSquadron,
        btCommandCenter,
        btStarPort,
        btAcademy,
        btMachineShop,
        btHeavyVehicleFactory,
        btScienceFacility,
        btExperimentalLab,
        btCorporateHQ,
        btGattlingTower,
        btRocketLauncher,
        btMultiRocket,
        btAntiAircraftTower,
        btTeslaTower,
        btPlasmaTower,
        btWall,
        btTechForceZeta,
        btTitanMine_am,
        btEnergyGenerator_am,
        btGattlingTower_am,
        btRocketLauncher_am,
        btMultiRocket_am,
        btAntiAircraftTower_am,
        btTeslaTower_am,
        btPlasmaTower_am,
        btAmplifyingTower,
        btHelicopterPlatform,
        btTechCenter,
        btHeroPad,
        numBuildingTypes,
    };

    enum BuildingGroup : int32_t {
        bgNone = 0,
        bgResource,
        bgTower,
        bgWall,
        bgTotem,
        bgPlatform,
        numBuildingGroups,
    };

    // Type table and configuration queries (by type; a type of 36 or more asserts).
    static const char* getTypeName(BuildingType type);
    static BuildingType getTypeByName(const char* name);
    static BuildingGroup getGroupByName(const char* name);
    static int32_t toProto(BuildingType type);
    static BuildingType fromProto(int32_t value);
    static BuildingType getPlainType(BuildingType type);
    static int32_t getFootprintSize(BuildingType type);

    static plist::Elem getLevelInfo(BuildingType type, int32_t level);
    static int32_t getInfo_maxLevel(BuildingType type);
    static int32_t getInfo_health(BuildingType type, int32_t level);
    static int32_t getInfo_healthWithBonuses(BuildingType type, int32_t level);
    static int32_t getInfo_upgradeCost(BuildingType type, int32_t level);
    static resources::ResourceType getInfo_upgradeCostResource(BuildingType type, int32_t level);
    static bool getInfo_needAntimatterForBuild(BuildingType type, int32_t level);
    static int32_t getInfo_getNumAntimatterForBuild(BuildingType type, int32_t level);
    static int32_t getInfo_buildTime(BuildingType type, int32_t level);
    static int32_t getInfo_hqMinLevel(BuildingType type, int32_t level);
    static int32_t getInfo_maxCount(BuildingType type, int32_t hqLevel);
    static bool getInfo_needCrystalsForBuild(BuildingType type);
    static int32_t getInfo_getNumCrystalsForBuildNew(BuildingType type, int32_t ownedCount);
    static bool isLimitedTimeType(BuildingType type);
    static int32_t getInfo_getBuildingLimitedTime(BuildingType type);

    // Factories: each registers the new building with the star base.
    static Building* create(BuildingType type, int32_t uid, StarBase* starBase);
    static Building* createFromProto(const game_logic::builds::Build* info, StarBase* starBase);
    static Building* createNew(BuildingType type, StarBase* starBase, const Vec2& position);
    // Where no scene places it: true when the placement check lets the building stand where it is, else destroys it.
    static bool keepIfPlaceable(Building* building);

    // Lets applyDamage work in any mode and state; set when the program starts.
    static void setIgnoreDamageRestrictions(bool ignore);
    static bool getIgnoreDamageRestrictions();

    ObjectType getObjectType() const override { return otBuilding; }
    bool hasDrone() const override;
    int32_t droneUID() const override;
    virtual BuildingType getBuildingType() const = 0;
    virtual BuildingGroup getBuildingGroup() const { return bgNone; }
    virtual bool isExcludedFromDestruction() const { return false; }
    virtual bool load(const game_logic::builds::Build* info);
    virtual void updateLevelParams();
    virtual void onAttackPrepare() {}
    virtual bool applyDamage(double damage);
    virtual bool onUpgradeProcessFinished(UpgradeProcess* process);
    virtual bool onLimitedTimeProcessFinished(LimitedTimeProcess* process);
    virtual bool removeSelf();
    virtual bool performUpgradeStart();

    int32_t getLevel() const { return mLevel; }
    int32_t getMaxLevel() const { return getInfo_maxLevel(getBuildingType()); }
    double getHealth() const { return mHealth; }
    int32_t getMaxHealth() const { return mMaxHealth; }
    int32_t getHealthPercent() const;
    const Vec2& getPosition() const { return mPosition; }

    bool setLevel(int32_t level);
    bool setHealth(int32_t health);
    bool setHealthPercent(float percent);
    void setCurrentHealth(double health) { mHealth = health; }
    bool setPosition(const Vec2& position);
    void placeAt(const Vec2& position) { mPosition = position; }

    bool isUpgrading() const;
    UpgradeProcess* getUpgradeProcess() const { return mUpgradeProcess; }
    LimitedTimeProcess* getLimitedTimeProcess() const { return mLimitedTimeProcess; }
    bool isLimitedTimeBuilding() const;
    int32_t getTotalLimitedTime() const;
    // Seconds left of the limited time; -1 without it.
    float getRemainedLimitedTime() const;
    // A process of the building has ended.
    virtual void forgetProcess(const Process* process);
    bool isDestroyed() const { return mDestroyed; }
    void setDestroyed(bool destroyed) { mDestroyed = destroyed; }
    // Whether the building stands in its star base's list (kept by the star base).
    bool isListed() const { return mListed; }
    void setListed(bool listed) { mListed = listed; }

    // Upgrades: one level at a time, paid at the start, run by an upgrade process that holds a drone.
    // countExpiredDrones also counts rented drones whose time is over as free.
    bool canUpgrade(bool countExpiredDrones) const;
    bool startUpgrade(bool countExpiredDrones = false);
    bool cancelUpgrade();
    bool canFinishUpgrade() const;
    // -1 when not upgrading.
    int32_t getNumCrystalsForFinishUpgrade() const;
    bool finishUpgrade();
    bool forceUpgrade(int32_t seconds);
    bool canUpgradeInstantly() const;
    int32_t getNumCrystalsForUpgradeInstantly() const;
    bool upgradeInstantly(bool notify);
    // Without price or action; false when not upgrading.
    bool finishUpgradeWithoutAction();
    bool cancelUpgradeWithoutAction();
    bool isHqLevelEnoughForUpgrade() const;
    bool needsDroneForUpgrade() const;
    // Seconds; -1 when not upgrading.
    int32_t getUpgradeTime() const;
    float getUpgradeRemainedTime() const;

    // Process operations shared by the buildings that run processes.
    bool canFinishProcess(const Process* process) const;
    int32_t getNumCrystalsForFinishProcess(const Process* process) const;
    bool finishProcessForCrystals(Process* process);
    bool forceProcess(Process* process, int32_t seconds);

    // Developer mode only.
    bool dev_incLevel();
    bool dev_decLevel();
    bool dev_setPosition(const Vec2& position);
    bool dev_finishUpgrade();

protected:
    Building(int32_t uid, StarBase* starBase);
    // Leaves its type's list and ends every process it owns, so that none of them reports to it later.
    void leaveBase() override;

    Vec2 mPosition{-1.0f, -1.0f};
    int32_t mLevel = 0;
    double mHealth = 0;
    UpgradeProcess* mUpgradeProcess = nullptr;
    LimitedTimeProcess* mLimitedTimeProcess = nullptr;
    int32_t mMaxHealth = 0;
    bool mDestroyed = false;
    bool mListed = false;
    // Its expiry is being told: a second removal or expiry is refused.
    bool mExpiring = false;

private:
    bool canUpgradeImpl(bool instantly) const;
    // A crystal-bought type at level 0 costs crystals.
    bool isBoughtForCrystals() const;
    int32_t getCrystalPriceForBuild() const;
    void payForUpgrade();
    void refundUpgrade();
    // Drops the upgrade and its process; a building whose construction ended is removed (answers false).
    bool dropUpgrade();
    // Level + 1 with experience, then `onUpgradeComplete` when notifying; answers whether the building stood
    // through them all.
    bool completeLevel(int32_t buildTime, bool notify);
    // The cancel's steps, with the action and the refund or without them.
    bool cancelUpgradeSteps(bool withAction);

    // Tells the listener, then ends the building (once).
    void expire();
    // Stores a position whose whole cell differs and queues the position action of the mode.
    bool moveTo(const Vec2& position, bool developer);
};

}  // namespace gameAPI
