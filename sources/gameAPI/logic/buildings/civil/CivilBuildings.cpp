/*
 * Keeps the amounts held by storages and mines, bounded by a capacity that is looked up in the
 * mining config by building type and level. Loading runs from the base building through the
 * storage to the mine and stops at the first step that fails; a mine then gets its mining process.
 * Hourly production comes from the same config entry as the capacity.
 */
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"

#include <algorithm>

#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/processes/MiningProcess.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"

namespace {

plist::Elem miningEntry(const gameAPI::Building& building) {
    using namespace gameAPI::config_reader;
    plist::Elem levels = entry(document(ctMining), gameAPI::Building::getTypeName(building.getBuildingType()));
    return entryAt(levels, building.getLevel());
}

}  // namespace

namespace gameAPI {

bool BaseStorage::load(const game_logic::builds::Build* info) {
    if (!Building::load(info)) return false;
    for (const auto& resource : info->resources()) {
        const resources::ResourceType type = resources::fromProto(resource.type());
        if (type < resources::numResourceTypes && canStoreResource(type))
            mResources[type] = static_cast<float>(resource.count());
    }
    return true;
}

float BaseStorage::getResourceAmount(resources::ResourceType type) const {
    if (mDestroyed || type < 0 || type >= resources::numResourceTypes) return 0;
    return mResources[type];
}

float BaseStorage::addResource(resources::ResourceType type, float amount) {
    if (type < 0 || type >= resources::numResourceTypes || !canStoreResource(type)) return 0;
    // The floor of 0 matters when more is stored than the capacity allows: a negative room would
    // turn an addition into a removal. With capacity 1000 and 900 stored, adding 250 stores and
    // returns 100.
    const float room = std::max(0.0f, static_cast<float>(getCapacity()) - mResources[type]);
    const float added = std::min(amount, room);
    mResources[type] += added;
    return added;
}

int32_t BaseStorage::getCapacity() const { return config_reader::getInt(miningEntry(*this), "capacity", 0); }

bool BaseMine::load(const game_logic::builds::Build* info) {
    if (!BaseStorage::load(info)) return false;
    // A repeated load keeps the process already there. Once forgetProcess has cleared the pointer,
    // the next load creates a new one.
    if (!mMiningProcess) mMiningProcess = static_cast<MiningProcess*>(Process::create(Process::tMining, mStarBase, this));
    return true;
}

void BaseMine::forgetProcess(const Process* process) {
    if (process == mMiningProcess) mMiningProcess = nullptr;
    BaseStorage::forgetProcess(process);
}

int32_t BaseMine::getProductionPerHour() const { return config_reader::getInt(miningEntry(*this), "rph", 0); }

}  // namespace gameAPI
