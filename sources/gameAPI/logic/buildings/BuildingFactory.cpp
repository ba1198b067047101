/*
 * Creates buildings for a star base, either from stored protocol data or as a new purchase. Both
 * ways pass through Building::create, which constructs the class of the type and registers it with
 * the base. A purchase first checks the count limit, the headquarters level and the funds, then
 * queues the action, starts the construction, sets the position and finally tells the listener.
 * Scripts can run during the last steps and end the building, so callers have to expect null even
 * after the checks have passed.
 */
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/buildings/totems/Totems.h"
#include "sources/gameAPI/logic/processes/LimitedTimeProcess.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/map_coords.h"

namespace {

using gameAPI::Building;
using gameAPI::StarBase;

Building* construct(Building::BuildingType type, int32_t uid, StarBase* s) {
    using namespace gameAPI;
    // Being inside the enum's range is not enough: btScienceFacility and btExperimentalLab have no
    // case, so they reach the assertion and give null.
    switch (type) {
        case Building::btHeadquarters: return new Headquarters(uid, s);
        case Building::btDronPod: return new DronPod(uid, s);
        case Building::btTitanMine: return new TitanMine(uid, s);
        case Building::btEnergyGenerator: return new EnergyGenerator(uid, s);
        case Building::btAtomicCavalry: return new AtomicCavalry(uid, s);
        case Building::btTitanStorage: return new TitanStorage(uid, s);
        case Building::btEnergyStorage: return new EnergyStorage(uid, s);
        case Building::btShellSquadron: return new ShellSquadron(uid, s);
        case Building::btCommandCenter: return new CommandCenter(uid, s);
        case Building::btStarPort: return new StarPort(uid, s);
        case Building::btAcademy: return new Academy(uid, s);
        case Building::btMachineShop: return new MachineShop(uid, s);
        case Building::btHeavyVehicleFactory: return new HeavyVehicleFactory(uid, s);
        case Building::btCorporateHQ: return new CorporateHQ(uid, s);
        case Building::btGattlingTower: return new GattlingTower(uid, s);
        case Building::btRocketLauncher: return new RocketLauncher(uid, s);
        case Building::btMultiRocket: return new MultiRocket(uid, s);
        case Building::btAntiAircraftTower: return new AntiAircraftTower(uid, s);
        case Building::btTeslaTower: return new TeslaTower(uid, s);
        case Building::btPlasmaTower: return new PlasmaTower(uid, s);
        case Building::btWall: return new Wall(uid, s);
        case Building::btTechForceZeta: return new TechForceZeta(uid, s);
        case Building::btTitanMine_am: return new TitanMine_am(uid, s);
        case Building::btEnergyGenerator_am: return new EnergyGenerator_am(uid, s);
        case Building::btGattlingTower_am: return new GattlingTower_am(uid, s);
        case Building::btRocketLauncher_am: return new RocketLauncher_am(uid, s);
        case Building::btMultiRocket_am: return new MultiRocket_am(uid, s);
        case Building::btAntiAircraftTower_am: return new AntiAircraftTower_am(uid, s);
        case Building::btTeslaTower_am: return new TeslaTower_am(uid, s);
        case Building::btPlasmaTower_am: return new PlasmaTower_am(uid, s);
        case Building::btAmplifyingTower: return new AmplifyingTower(uid, s);
        case Building::btHelicopterPlatform: return new HelicopterPlatform(uid, s);
        case Building::btTechCenter: return new TechCenter(uid, s);
        case Building::btHeroPad: return new HeroPad(uid, s);
        default: break;
    }
    __zev_assert(__FILE__, __LINE__, "Unknown building type!");
    return nullptr;
}

// Refuses the new building with the assertion unless in developer mode.
Building* refuse(const StarBase* starBase, const char* reason) {
    // Developer mode only silences the assertion; the building is refused either way.
    if (!starBase->isDeveloper()) __zev_assert(__FILE__, __LINE__, reason);
    return nullptr;
}

// Only checks the funds and takes nothing. The first branch that applies decides alone: crystals,
// then antimatter, then the ordinary resource.
bool canPay(StarBase* starBase, Building::BuildingType type) {
    using gameAPI::resources::rtAntimatter;
    // Counted while the new building is not yet on the base; counting it as well would select the
    // next price row.
    const int32_t owned = starBase->getBuildingsCount(type);
    // An epic base skips the crystal and antimatter branches, so each type there is judged by the
    // resource check at the end.
    if (!starBase->isEpicBase()) {
        // For a type with crystal prices the configured resource cost is not looked at.
        if (Building::getInfo_needCrystalsForBuild(type)) {
            if (starBase->hasCrystals(Building::getInfo_getNumCrystalsForBuildNew(type, owned))) return true;
            __zev_assert(__FILE__, __LINE__, "Can't build! Not enough crystals!");
            return false;
        }
        if (Building::getInfo_upgradeCostResource(type, 0) == rtAntimatter) {
            if (starBase->hasResource(rtAntimatter, Building::getInfo_upgradeCost(type, 0))) return true;
            __zev_assert(__FILE__, __LINE__, "Can't build! Not enough antimatter!");
            return false;
        }
    }
    // The amount is asked of the star base here, whereas the antimatter branch reads the
    // configured cost directly.
    if (starBase->hasResource(Building::getInfo_upgradeCostResource(type, 0), starBase->getBuildingUpgradeCost(type, 0)))
        return true;
    __zev_assert(__FILE__, __LINE__, "Can't build! Not enough resources!");
    return false;
}

}  // namespace

namespace gameAPI {

Building* Building::create(BuildingType type, int32_t uid, StarBase* starBase) {
    if (type < 0 || type >= numBuildingTypes) {
        __zev_assert(__FILE__, __LINE__, "type < numBuildingTypes");
        return nullptr;
    }
    if (!starBase) {
        ZEV_ASSERT(starBase);
        return nullptr;
    }
    // A base that a script ended takes no new building: it would stand outside every list, owned by nobody.
    if (starBase->hasEnded()) return nullptr;
    Building* building = construct(type, uid, starBase);
    // The building is listed from here on, so a later failure has to end it through lifetime::end,
    // which also lets it leave the list.
    if (building) starBase->addBuilding(building);
    return building;
}

Building* Building::createFromProto(const game_logic::builds::Build* info, StarBase* starBase) {
    if (!starBase || !info) {
        ZEV_ASSERT(starBase && info);
        return nullptr;
    }
    // Protocol types count from 1 and the enum from 0, so 3 becomes 2, btTitanMine, and an unset 0
    // becomes -1 and is refused below.
    const int32_t buildingType = static_cast<int32_t>(info->type()) - 1;
    if (buildingType < 0 || buildingType >= numBuildingTypes) {
        __zev_assert(__FILE__, __LINE__, "buildingType < numBuildingTypes");
        return nullptr;
    }
    Building* building = create(static_cast<BuildingType>(buildingType), static_cast<int32_t>(info->uid()), starBase);
    // The building is already registered when it loads, so one that fails halfway must be ended
    // rather than just dropped.
    if (building && !building->load(info)) {
        lifetime::end(building);
        return nullptr;
    }
    return building;
}

Building* Building::createNew(BuildingType type, StarBase* starBase, const Vec2& position) {
    if (!starBase) {
        ZEV_ASSERT(starBase);
        return nullptr;
    }
    if (starBase->hasEnded()) return nullptr;
    // Comes before the developer-dependent refusals, so it asserts in developer mode too.
    if (type == btHeadquarters) {
        __zev_assert(__FILE__, __LINE__, "Nobody can create or remove headquaters!");
        return nullptr;
    }
    const int32_t hqLevel = starBase->getHeadquartersLevel();
    // With a limit of 3, the third building passes (2 owned) and the fourth is refused (3 owned).
    // Epic bases have no count limit but still need the headquarters level below.
    if (!starBase->isEpicBase() && starBase->getBuildingsCount(type) >= getInfo_maxCount(type, hqLevel))
        return refuse(starBase, "Can't build! Too many buildings of this type!");
    if (hqLevel < getInfo_hqMinLevel(type, 0)) return refuse(starBase, "Can't build! Headquarters level is too small!");
    // Applies to developers as well, although the developer path below starts no paid upgrade.
    if (!canPay(starBase, type)) return nullptr;

    Building* building = create(type, 0, starBase);
    if (!building) return nullptr;
    // The UID is read back from the building, as 0 was passed in, and the action has to name the
    // building; that is why creation comes before queuing.
    const int32_t uid = building->getUID();
    // The coordinates come from the argument, because the building's own position is set only
    // further down.
    const protocol::ActionParam params[] = {
        protocol::ActionParam::makeInt("objUID", uid),
        protocol::ActionParam::makeInt("type", toProto(type)),
        protocol::ActionParam::makeInt("x", mapCoordToProto(position.x)),
        protocol::ActionParam::makeInt("y", mapCoordToProto(position.y)),
    };
    constexpr int32_t kAddBuilding = 0;
    protocol::addStarBaseAction(kAddBuilding, params, 4);

    // A developer's building stands finished at level 1 at once, with no construction process,
    // drone or payment.
    if (starBase->isDeveloper()) {
        building->setLevel(1);
    } else {
        // Construction is the upgrade from level 0 to 1, so it uses the same checks, payment and
        // process as later upgrades.
        building->setLevel(0);
        // The argument true also counts rented drones whose time is over as free; startUpgrade
        // below gets the same value, so both judge alike.
        const bool canStart = building->canUpgrade(true);
        ZEV_ASSERT(building->canUpgrade(true));
        if (!canStart) {
            lifetime::end(building);
            return nullptr;
        }
        building->startUpgrade(true);
        // A construction of no duration completed at once, and a script that heard it removed the building.
        // By hand: the check is the answer (null for what the callback ended); no step follows it.
        if (building->hasEnded()) return nullptr;
    }
    // Done after the construction step, which may have ended the building, so the time process is
    // created only for one that still stands.
    if (isLimitedTimeType(type)) {
        building->mLimitedTimeProcess =
            static_cast<LimitedTimeProcess*>(Process::create(Process::tLimitedTime, starBase, building));
    }
    // Assigned directly, since setPosition would queue a position action on top of the add action
    // that already carries the coordinates.
    building->mPosition = position;
    // Told last, so that the listener finds the level, the processes and the position in place.
    if (GameAPIEventHandler* listener = starBase->getListener()) {
        listener->onBuildingCreated(building);
        // Its map object could not be placed, or its scene's callbacks removed it: the building is gone.
        // By hand: the check is the answer (null for what the callback ended); no step follows it.
        if (building->hasEnded()) return nullptr;
    }
    return building;
}

}  // namespace gameAPI
