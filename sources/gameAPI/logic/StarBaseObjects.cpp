/*
 * Keeps the base's buildings and processes and answers look-ups among them. Buildings are held in
 * one list per type, so a search by type is a plain index while a search by UID walks the lists.
 * Processes share one list of limited capacity, and in modeOwn each created process is also handed
 * to mDrones, which is told again when it stops or is removed. Ending a process can change the
 * list or end other processes, so the code that ends them checks its state again before going on.
 */
#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"

namespace {

using gameAPI::Building;

// Guards the index into mBuildings. It only reports, so each caller chooses its own answer for a
// bad type: null or -1.
bool validBuildingType(int32_t buildingType) {
    if (buildingType >= 0 && buildingType < Building::numBuildingTypes) return true;
    __zev_assert(__FILE__, __LINE__, "buildingType < Building::numBuildingTypes");
    return false;
}

}  // namespace

namespace gameAPI {

// The first match wins, so UIDs have to be unique across all building types.
Building* StarBase::getBuildingByUID(int32_t uid) const {
    for (const BuildingList& list : mBuildings)
        for (Building* building : list)
            if (building->getUID() == uid) return building;
    return nullptr;
}

// Points to the base's own list, which addBuilding and removeBuilding change, so do not add or
// remove buildings of that type while walking it.
const StarBase::BuildingList* StarBase::getBuildingsOfType(int32_t buildingType) const {
    return validBuildingType(buildingType) ? &mBuildings[buildingType] : nullptr;
}

// A bad type gives -1, which keeps it apart from 0 for a type with no buildings.
int32_t StarBase::getBuildingsCount(int32_t buildingType) const {
    return validBuildingType(buildingType) ? static_cast<int32_t>(mBuildings[buildingType].size()) : -1;
}

// The index follows the order of adding, and removing a building moves the later ones down by one,
// so an index should not be kept across changes.
Building* StarBase::getBuildingOfType(int32_t buildingType, int32_t index) const {
    if (!validBuildingType(buildingType)) return nullptr;
    const BuildingList& list = mBuildings[buildingType];
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        __zev_assert(__FILE__, __LINE__, "index < mBuildings[buildingType].size()");
        return nullptr;
    }
    return list[static_cast<size_t>(index)];
}

// Answers -1 after an assert when the base has no headquarters, so callers that compare levels
// have to expect a negative one.
int32_t StarBase::getHeadquartersLevel() const {
    const BuildingList& list = mBuildings[Building::btHeadquarters];
    if (list.empty()) {
        ZEV_ASSERT(!"Headquarters not found, wtf!?");
        return -1;
    }
    return list.front()->getLevel();
}

// Only the three research types are accepted and others assert. A valid type that is not built yet
// gives null quietly.
Building* StarBase::getUnitResearchBuildingOfType(int32_t buildingType) const {
    if (buildingType != Building::btAcademy && buildingType != Building::btMachineShop &&
        buildingType != Building::btHeavyVehicleFactory) {
        ZEV_ASSERT(buildingType == Building::btAcademy || buildingType == Building::btMachineShop ||
                   buildingType == Building::btHeavyVehicleFactory);
        return nullptr;
    }
    const BuildingList& list = mBuildings[buildingType];
    return list.empty() ? nullptr : list.front();
}

Building* StarBase::getCorporateHQ() const {
    const BuildingList& list = mBuildings[Building::btCorporateHQ];
    return list.empty() ? nullptr : list.front();
}

int32_t StarBase::getStarportsCount() const { return static_cast<int32_t>(mBuildings[Building::btStarPort].size()); }

Building* StarBase::getStarportAtIndex(int32_t index) const {
    // Sorting a copy leaves the base's list in its own order and makes the index depend on UIDs
    // alone: for ports 9, 4 and 7, index 0 is port 4.
    BuildingList ports = mBuildings[Building::btStarPort];
    if (index < 0 || static_cast<size_t>(index) >= ports.size()) return nullptr;
    std::sort(ports.begin(), ports.end(), [](const Building* a, const Building* b) { return a->getUID() < b->getUID(); });
    return ports[static_cast<size_t>(index)];
}

bool StarBase::hasMercenaryBuildings() const {
    return !mBuildings[Building::btAtomicCavalry].empty() || !mBuildings[Building::btShellSquadron].empty() ||
           !mBuildings[Building::btTechForceZeta].empty() || !mBuildings[Building::btHelicopterPlatform].empty();
}

// An index out of range is an ordinary question here and gives null without an assert.
Process* StarBase::getProcess(int32_t index) const {
    return index >= 0 && static_cast<uint32_t>(index) < mProcesses.size() ? mProcesses[static_cast<uint32_t>(index)]
                                                                           : nullptr;
}

void StarBase::addBuilding(Building* building) {
    if (!building || building->getBuildingType() >= Building::numBuildingTypes) {
        ZEV_ASSERT(building && building->getBuildingType() < Building::numBuildingTypes);
        return;
    }
    // A listed building already stands in its list.
    if (building->isListed()) {
        __zev_assert(__FILE__, __LINE__, "std::find(buildings.begin(), buildings.end(), building) == buildings.end()");
        return;
    }
    mBuildings[building->getBuildingType()].push_back(building);
    // The flag mirrors membership in the list, which lets the check above spot a repeated add
    // without a search. removeBuilding clears it.
    building->setListed(true);
}

void StarBase::removeBuilding(Building* building) {
    if (!building || building->getBuildingType() >= Building::numBuildingTypes) {
        ZEV_ASSERT(building && building->getBuildingType() < Building::numBuildingTypes);
        return;
    }
    // The current type picks the list to search, so a building must keep its type for as long as
    // it is listed.
    BuildingList& buildings = mBuildings[building->getBuildingType()];
    auto it = std::find(buildings.begin(), buildings.end(), building);
    ZEV_ASSERT(it != buildings.end());
    if (it == buildings.end()) return;
    buildings.erase(it);
    building->setListed(false);
}

// Refuses null, a process already in the list, and any process once the list is full; the list
// stays unchanged then.
bool StarBase::addProcess(Process* process) {
    const bool ok = process && mProcesses.indexOf(process) < 0 && mProcesses.canAdd();
    if (!ok) {
        __zev_assert(__FILE__, __LINE__, "process && mProcesses.find(process) < 0 && mProcesses.canAdd()");
        return false;
    }
    return mProcesses.add(process);
}

void StarBase::removeProcess(Process* process) {
    const int32_t index = mProcesses.indexOf(process);
    ZEV_ASSERT(index >= 0);
    if (index < 0) return;
    // The drone is released while the process is still listed. The flag is false for a removal and
    // true for a stop, as in onProcessStopped.
    if (mMode == modeOwn) mDrones->releaseDrone(process, false);
    mProcesses.removeAt(static_cast<uint32_t>(index));
}

void StarBase::onProcessStopped(Process* process) {
    if (mMode == modeOwn) mDrones->releaseDrone(process, true);
}

// True means that the process goes on; false covers null, one that had already ended and one that
// finished in this call.
bool StarBase::updateProcess(Process* process, float seconds) {
    if (!process || process->hasEnded()) return false;
    // What a finished process grants (its completion's experience, a removed pile's crystals) is the server's
    // by its clock.
    payments::Operation finished(*this, "work finished by time", payments::Kind::serverClock);
    if (process->update(seconds)) return true;
    // Its completion may have ended it already (with its owner): the end runs once.
    process->end();
    return false;
}

// Goes from the last entry down, because ending a process may shorten the list during the walk.
void StarBase::endProcessesOf(const BaseObjectUID* owner) {
    for (uint32_t i = mProcesses.size(); i-- > 0;) {
        // One end may take several entries away. If ending index 4 of 5 leaves two, indices 3 and
        // 2 are past the end and are skipped, and the walk resumes at 1.
        if (i >= mProcesses.size() || mProcesses[i]->getOwner() != owner) continue;
        mProcesses[i]->end();
    }
}

Building* StarBase::createBuilding(Building::BuildingType type, const Vec2& position) {
    if (!canChange()) {
        ZEV_ASSERT(canChange());
        return nullptr;
    }
    return Building::createNew(type, this, position);
}

// Null outside modeOwn or when the creation fails. The drone taken here is given back by
// onProcessStopped or removeProcess.
Process* StarBase::createProcess(Process::Type type, BaseObjectUID* owner) {
    if (mMode != modeOwn) return nullptr;
    Process* process = Process::create(type, this, owner);
    if (!process) return nullptr;
    process->attachDrone();
    mDrones->assignDrone(process);
    return process;
}

}  // namespace gameAPI
