/*
 * Keeps a base's technologies: their levels, a store of produced items, a production queue and a
 * running research. A technology starts at level 0, opens at level 1 once the building's level
 * allows it, and can be queued from then on. Queuing charges the base and removing refunds it,
 * each with an action sent through the protocol. Prices and storage places take the level from
 * getBaseTechLevel, which asks the base's first centre. Queue and research are process objects
 * held by plain pointers, which forgetProcess clears when a process goes.
 */
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/processes/ProductionTechProcess.h"
#include "sources/gameAPI/logic/processes/UpgradeTechProcess.h"
#include "sources/gameAPI/logic/processes/production_queue_progress.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

// Codes that addStarBaseAction sends for removing, finishing and speeding up; the code for adding
// is kept inside addTechToProduction.
constexpr int32_t kProductionRemove = 22;
constexpr int32_t kProductionFinishNow = 23;
constexpr int32_t kProductionForce = 24;

// A key of a level of the "tech_facility" document; asserted when the level or the key is missing.
plist::Elem facilityValue(int32_t level, const char* key) {
    plist::Elem params = gameAPI::config_reader::document(ctTechFacility).getElem("tech_facility").getElemByIndex(level);
    ZEV_ASSERT(params.isValid());
    plist::Elem speedAttr = params.getElem(key);
    ZEV_ASSERT(speedAttr.isValid());
    return speedAttr;
}

// The shared check for calls that add something, so a count of 0 is refused and reported just like
// an unknown type.
bool validType(int32_t techType, int32_t count) {
    if (techType >= 0 && techType < techs::numTechTypes && count > 0) return true;
    __zev_assert(__FILE__, __LINE__, "techType < numTechTypes && count > 0");
    return false;
}

// Reports a missing queue and returns false, leaving the caller to choose its neutral answer.
bool hasProcess(const gameAPI::ProductionTechProcess* process) {
    if (process) return true;
    __zev_assert(__FILE__, __LINE__, "mProductionTechProcess");
    return false;
}

// Packs the queue's state for the shared progress helpers. getGroup is called only for an index
// within the queue; otherwise both times are 0.
production_queue_progress::Current currentGroup(const gameAPI::ProductionTechProcess& process) {
    const int32_t index = process.getCurrentGroupIndex();
    const bool listed = index >= 0 && index < process.getNumGroups();
    return {process.getNumGroups(), index, listed ? process.getGroup(index).unitTime : 0,
            listed ? process.getGroup(index).passed : 0.0f};
}

}  // namespace

namespace gameAPI {

// Lists the technologies whose first researcher is the tech centre, all at level 0. Later code
// changes the levels but does not add entries, so a technology left out here stays unknown to
// findLevel. Filling stops when the list has no room.
TechCenter::TechCenter(int32_t uid, StarBase* starBase) : Building(uid, starBase) {
    for (int32_t techType = 0; techType < techs::numTechTypes; ++techType) {
        if (techs::getTechResearcher(techType, 0) != btTechCenter) continue;
        if (!mTechLevels.add(TechLevel{techType, 0})) break;
    }
}

// Clears whichever pointer matches the ending process, so that later null tests hold. Without this
// the members would point at a deleted object.
void TechCenter::forgetProcess(const Process* process) {
    Building::forgetProcess(process);
    if (process == mProductionTechProcess) mProductionTechProcess = nullptr;
    if (process == mUpgradeTechProcess) mUpgradeTechProcess = nullptr;
}

// A running research answers for its own drone ahead of the building's. This relies on
// isTechUpgrading being true only while mUpgradeTechProcess is set, as does droneUID, and the two
// must choose the same source.
bool TechCenter::hasDrone() const { return isTechUpgrading() ? mUpgradeTechProcess->hasDrone() : Building::hasDrone(); }

int32_t TechCenter::droneUID() const {
    return isTechUpgrading() ? mUpgradeTechProcess->getDroneUID() : Building::droneUID();
}

int32_t TechCenter::getInfo_capacity(int32_t level) {
    // The table is static, so it is set up on the first call and shared by all centres. A level it
    // has no value for falls through to the document lookup, which asserts when the level or key
    // is missing.
    static config_reader::LevelTable table(ctTechFacility, "capacity", 1, [](int32_t) { return "tech_facility"; });
    if (const auto capacity = table.value(0, level)) return *capacity;
    return facilityValue(level, "capacity").getInt(1);
}
float TechCenter::getInfo_productionSpeedCoef(int32_t level) { return facilityValue(level, "speed").getFloat(1.0f); }

// The base class goes first, then the technologies and capacity are brought in line with mLevel.
void TechCenter::updateLevelParams() {
    Building::updateLevelParams();
    // Opens technologies the building has become high enough for: one that needs a centre of level
    // 3 stays at 0 in a level 2 centre and becomes 1 at level 3. Entries already above 0 are
    // untouched, so researched levels survive repeated calls.
    for (TechLevel& entry : mTechLevels)
        if (entry.level == 0 && techs::getTechResearcherLevel(entry.techType, 0) <= mLevel) entry.level = 1;
    mCapacity = getInfo_capacity(mLevel);
}

// Levels.

int32_t TechCenter::findLevel(int32_t techType) const {
    for (uint32_t i = 0; i < mTechLevels.size(); ++i)
        if (mTechLevels[i].techType == techType) return static_cast<int32_t>(i);
    return -1;
}

// An unknown technology gives -1, distinct from 0 for one that is known but not yet open. Callers
// that test for level <= 0 cover both.
int32_t TechCenter::getTechLevel(int32_t techType) const {
    const int32_t index = findLevel(techType);
    if (index < 0) {
        __zev_assert(__FILE__, __LINE__, "!\"Unknown tech type!\"");
        return -1;
    }
    return mTechLevels[static_cast<uint32_t>(index)].level;
}

bool TechCenter::setTechLevel(int32_t techType, int32_t level) {
    const int32_t index = findLevel(techType);
    if (index < 0) {
        __zev_assert(__FILE__, __LINE__, "!\"Unknown tech type!\"");
        return false;
    }
    // Level 0 and the maximum itself are both accepted; anything outside is refused and the old
    // level stays.
    if (level < 0 || level > techs::getTechMaxLevel(techType)) {
        __zev_assert(__FILE__, __LINE__, "level >= 0 && level <= maxLevel");
        return false;
    }
    mTechLevels[static_cast<uint32_t>(index)].level = level;
    return true;
}

// Gives the level that counts for the whole base, taken from the first building of the type that
// researches the technology. Without such a building the level is 0, which makes production refuse
// the technology.
int32_t TechCenter::getBaseTechLevel(int32_t techType, const StarBase* starBase) {
    if (!starBase) {
        ZEV_ASSERT(starBase);
        return 0;
    }
    const StarBase::BuildingList* centres = starBase->getBuildingsOfType(techs::getTechResearcher(techType, 0));
    if (!centres || centres->empty()) return 0;
    // The cast is unchecked, so techType must be one whose researcher at level 0 is the tech
    // centre.
    return static_cast<const TechCenter*>(centres->front())->getTechLevel(techType);
}

// Store.

int32_t TechCenter::getStoredTechIndex(int32_t techType) const {
    // An invalid type is asserted, while a valid type that is simply not in the store gives -1
    // quietly.
    if (techType < 0 || techType >= techs::numTechTypes) {
        __zev_assert(__FILE__, __LINE__, "techType < techs::numTechTypes");
        return -1;
    }
    for (uint32_t i = 0; i < mStoredTechs.size(); ++i)
        if (mStoredTechs[i].techType == techType) return static_cast<int32_t>(i);
    return -1;
}

int32_t TechCenter::getStoredTechType(int32_t index) const {
    if (index < 0 || index >= getNumStoredTechGroups()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mStoredTechs.size()");
        // numTechTypes is one past the last valid type and means that there is no such group.
        return techs::numTechTypes;
    }
    return mStoredTechs[static_cast<uint32_t>(index)].techType;
}

int32_t TechCenter::getStoredTechCount(int32_t index) const {
    if (index < 0 || index >= getNumStoredTechGroups()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mStoredTechs.size()");
        return 0;
    }
    return mStoredTechs[static_cast<uint32_t>(index)].count;
}

// Keeps one group per type: adding 2 to a stored 3 makes the same group 5. Free space is not
// looked at here; canAddTechToStore is the separate question for that.
bool TechCenter::addTechToStore(int32_t techType, int32_t count) {
    if (!validType(techType, count)) return false;
    int32_t index = getStoredTechIndex(techType);
    if (index < 0) {
        // A new group starts at 0 and gets its count from the shared line below. When the list is
        // full the call fails and the store is unchanged.
        if (!mStoredTechs.add(StoredTech{techType, 0})) return false;
        index = getNumStoredTechGroups() - 1;
    }
    mStoredTechs[static_cast<uint32_t>(index)].count += count;
    return true;
}

bool TechCenter::removeTechFromStore(int32_t techType, int32_t count) {
    if (techType < 0 || techType >= techs::numTechTypes || count <= 0) {
        ZEV_ASSERT(techType < techs::numTechTypes && count >= 0);
        return false;
    }
    const int32_t index = getStoredTechIndex(techType);
    if (index < 0) return false;
    StoredTech& entry = mStoredTechs[static_cast<uint32_t>(index)];
    // Removal is all or nothing: asking for 5 out of 3 is refused and the 3 remain.
    if (entry.count < count) {
        __zev_assert(__FILE__, __LINE__, "mStoredTechs[i].count >= count");
        return false;
    }
    entry.count -= count;
    // Empty groups are not kept, so every stored group has something in it. Group indices obtained
    // earlier may no longer fit after this.
    if (entry.count == 0) mStoredTechs.removeAt(static_cast<uint32_t>(index));
    return true;
}

bool TechCenter::hasTechInStore(int32_t techType, int32_t count) const {
    if (techType < 0 || techType >= techs::numTechTypes || count < 0) {
        ZEV_ASSERT(techType < techs::numTechTypes && count >= 0);
        return false;
    }
    // A count of 0 is answered with false but not asserted, unlike a negative one.
    if (count <= 0) return false;
    const int32_t index = getStoredTechIndex(techType);
    return index >= 0 && mStoredTechs[static_cast<uint32_t>(index)].count >= count;
}

// Places are worked out from the present technology levels at each call rather than stored, so a
// level change takes effect at once. Three items of 2 places and one of 5 take 11.
int32_t TechCenter::getStoredTechsSpaceSize() const {
    int32_t space = 0;
    for (const StoredTech& entry : mStoredTechs)
        space += entry.count * techs::getTechPlacesCount(entry.techType, getBaseTechLevel(entry.techType, mStarBase));
    return space;
}

bool TechCenter::canAddTechToStore(int32_t techType, int32_t count) const {
    // An exact fit is accepted: 2 items of 3 places need at least 6 free.
    return getTotalFreeSpace() >= count * techs::getTechPlacesCount(techType, getBaseTechLevel(techType, mStarBase));
}

// Production.

bool TechCenter::canAddTechToProduction(int32_t techType, int32_t count) const {
    if (!validType(techType, count)) return false;
    const int32_t level = getBaseTechLevel(techType, mStarBase);
    // Covers a base without a centre, a technology not yet opened and an unknown one, which give
    // 0, 0 and -1.
    if (level <= 0) return false;
    return mStarBase->hasResource(techs::getTechResourceType(techType, level),
                                  count * mStarBase->getTechProductionCost(techType, level));
}

bool TechCenter::addTechToProduction(int32_t techType, int32_t count) {
    if (!canAddTechToProduction(techType, count)) return false;
    // The queue is created with the first order and reused by later ones; the member is set before
    // the check, so a failed creation leaves it null.
    if (!mProductionTechProcess) {
        mProductionTechProcess =
            static_cast<ProductionTechProcess*>(mStarBase->createProcess(Process::tProductionTech, this));
        if (!hasProcess(mProductionTechProcess)) return false;
    }
    // The level is read once and used for both resource and cost in the charge, so the two belong
    // to the same price.
    const int32_t level = getBaseTechLevel(techType, mStarBase);
    if (level <= 0) {
        __zev_assert(__FILE__, __LINE__, "techLevel > 0");
        return false;
    }
    // Queuing comes before the action and the charge, so a refusal by the queue sends and costs
    // nothing.
    if (!mProductionTechProcess->addToQueue(techType, count)) return false;
    payments::Operation payment(*mStarBase, "tech production add");
    constexpr int32_t kProductionAdd = 21;
    // The type is converted to its protocol number, and no building uid goes along, unlike in the
    // finish and speed-up actions.
    const ActionParam params[] = {ActionParam::makeInt("technology_type", techs::toProto(techType)),
                                  ActionParam::makeInt("value", count)};
    protocol::addStarBaseAction(kProductionAdd, params, 2);
    payment.complete();
    // Sent, the technologies are paid for; a centre that the payment's call ends is told of no more.
    mStarBase->runWhileObjectStands(
        *this,
        [&] {
            mStarBase->addResource(techs::getTechResourceType(techType, level),
                                   -count * mStarBase->getTechProductionCost(techType, level));
        },
        [&] {
            // Having a listener is optional; it is told after the charge and only while this
            // centre still stands.
            if (GameAPIEventHandler* listener = mStarBase->getListener())
                listener->onTechAddedToProduction(static_cast<uint32_t>(mUID), techType, count);
        });
    return true;
}

bool TechCenter::removeTechFromProduction(int32_t techType, int32_t count) {
    // The queue must give the items up first; otherwise there is neither an action nor a refund.
    if (!hasProcess(mProductionTechProcess) || !mProductionTechProcess->removeFromQueue(techType, count)) return false;
    const ActionParam params[] = {ActionParam::makeInt("technology_type", techs::toProto(techType)),
                                  ActionParam::makeInt("value", count)};
    payments::Operation payment(*mStarBase, "tech production remove");
    protocol::addStarBaseAction(kProductionRemove, params, 2);
    payment.complete();
    // The refund is priced at the level the technology has now: 4 items at a cost of 25 return
    // 100.
    const int32_t level = getBaseTechLevel(techType, mStarBase);
    mStarBase->addResource(techs::getTechResourceType(techType, level),
                           count * mStarBase->getTechProductionCost(techType, level));
    return true;
}

// Cancels group by group through removeTechFromProduction, so each group has its own action and
// refund. An empty queue gives true, a missing one false.
bool TechCenter::cancelTechProduction() {
    if (!hasProcess(mProductionTechProcess)) return false;
    bool result = true;
    // Each removal takes one whole group; the bound keeps a refused removal from looping.
    for (uint32_t i = 0; i < ProductionTechProcess::kMaxGroups && mProductionTechProcess &&
                         mProductionTechProcess->getNumGroups() > 0;
         ++i) {
        const ProductionTechProcess::Group& group = mProductionTechProcess->getGroup(0);
        // The removal is the left operand so that it runs on every pass, even after one has
        // failed. Type and count are read from the group before the queue changes.
        result = removeTechFromProduction(group.techType, group.count) && result;
    }
    if (!result) __zev_assert(__FILE__, __LINE__, "res");
    return result;
}

bool TechCenter::canFinishProduction() const { return canFinishProcess(mProductionTechProcess); }

int32_t TechCenter::getNumCrystalsForFinishProduction() const {
    return getNumCrystalsForFinishProcess(mProductionTechProcess);
}

bool TechCenter::finishProduction() {
    payments::Operation payment(*mStarBase, "tech production finish");
    // If the process cannot be finished, the method leaves before touching the player's counter or
    // adding the action, and the operation is not completed.
    if (!finishProcessForCrystals(mProductionTechProcess)) return false;
    PlayerInfo& player = mStarBase->getPlayerInfo();
    // The same player counter as for unit production; it goes down by one per finish and stops at
    // 0.
    if (player.getForceUnitCounter() > 0) player.setForceUnitCounter(player.getForceUnitCounter() - 1);
    const ActionParam param = ActionParam::makeInt("objUID", mUID);
    protocol::addStarBaseAction(kProductionFinishNow, &param, 1);
    payment.complete();
    return true;
}

bool TechCenter::speedUpTechProduction(int32_t seconds) {
    if (!mProductionTechProcess) return false;
    // Limits the speed-up to the time left, rounded up: with 7.2 seconds left, a request for 30
    // uses 8. The process and the action are given the same number.
    const int32_t used =
        std::min(seconds, static_cast<int32_t>(std::ceil(mProductionTechProcess->getRemainedTime())));
    if (!forceProcess(mProductionTechProcess, used)) return false;
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID), ActionParam::makeInt("count_seconds", used)};
    protocol::addStarBaseAction(kProductionForce, params, 2);
    return true;
}

void TechCenter::recalcProductionTime() {
    if (mProductionTechProcess) mProductionTechProcess->recalcProductionTime();
}

bool TechCenter::hasProduction() const {
    // A process without a current group does not count as production.
    return mProductionTechProcess && mProductionTechProcess->getCurrentGroupIndex() >= 0;
}

float TechCenter::getProductionTotalTime() const {
    return hasProcess(mProductionTechProcess) ? mProductionTechProcess->getQueueTotalTime() : 0;
}

float TechCenter::getProductionRemainedTime() const {
    return hasProcess(mProductionTechProcess) ? mProductionTechProcess->getRemainedTime() : 0;
}

int32_t TechCenter::getProductionRemainedTimeForCrystalsCost() const {
    if (!hasProcess(mProductionTechProcess)) return 0;
    // Whole seconds are passed on with the fraction dropped, so 59.8 is priced as 59.
    return mStarBase->getTechProductionTimeForCrystals(static_cast<int32_t>(mProductionTechProcess->getRemainedTime()));
}

int32_t TechCenter::getProductionCurrentTechRemainedTime() const {
    if (!hasProcess(mProductionTechProcess)) return 0;
    return production_queue_progress::remainedTime(currentGroup(*mProductionTechProcess));
}

int32_t TechCenter::getProductionCurrentTechPercent() const {
    if (!hasProcess(mProductionTechProcess)) return 0;
    return production_queue_progress::percent(currentGroup(*mProductionTechProcess), "currentTechIndex >= 0");
}

// numTechTypes means no technology: with an assertion when the queue is missing, silently when it
// has no current group.
int32_t TechCenter::getProductionCurrentTechType() const {
    if (!hasProcess(mProductionTechProcess)) return techs::numTechTypes;
    const int32_t index = mProductionTechProcess->getCurrentGroupIndex();
    return index < 0 ? techs::numTechTypes : mProductionTechProcess->getGroup(index).techType;
}

int32_t TechCenter::getProductionNumTechGroups() const {
    return mProductionTechProcess ? mProductionTechProcess->getNumGroups() : 0;
}

// Tests the process before the index, so the three group queries below can use the pointer as soon
// as this returns true.
bool TechCenter::validGroup(int32_t index) const {
    if (!hasProcess(mProductionTechProcess)) return false;
    if (index >= 0 && index < mProductionTechProcess->getNumGroups()) return true;
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mProductionQueue.size()");
    return false;
}

int32_t TechCenter::getProductionTechType(int32_t index) const {
    return validGroup(index) ? mProductionTechProcess->getGroup(index).techType : techs::numTechTypes;
}

int32_t TechCenter::getProductionTechCount(int32_t index) const {
    return validGroup(index) ? mProductionTechProcess->getGroup(index).count : 0;
}

int32_t TechCenter::getProductionTechCountMax(int32_t index) const {
    return validGroup(index) ? mProductionTechProcess->getGroup(index).maxCount : 0;
}

// A missing queue gives 0, while an empty queue, a bad index or a group without items gives -1, so
// callers can tell the cases apart.
int32_t TechCenter::getProductionTechGroupRemainedTime(int32_t index) const {
    if (!hasProcess(mProductionTechProcess)) return 0;
    if (mProductionTechProcess->getNumGroups() == 0) {
        __zev_assert(__FILE__, __LINE__, "!mProductionQueue.empty()");
        return -1;
    }
    if (!validGroup(index)) return -1;
    const ProductionTechProcess::Group& group = mProductionTechProcess->getGroup(index);
    if (group.count <= 0) {
        __zev_assert(__FILE__, __LINE__, "mProductionQueue[index].count > 0");
        return -1;
    }
    const int32_t unitTime = mStarBase->getTechProductionTime(group.techType, getBaseTechLevel(group.techType, mStarBase));
    // Adds the current item's remaining time to the full time of every item in the group, takes
    // off 1 and stops at 0: with 20 seconds left and 3 items of 30 seconds, 20 + 90 - 1 gives 109.
    return std::max(getProductionCurrentTechRemainedTime() + group.count * unitTime - 1, 0);
}

// Loading.

bool TechCenter::loadRecords(const game_logic::builds::Build& info) {
    for (const auto& record : info.technology_levels()) {
        const int32_t techType = techs::fromProto(static_cast<int32_t>(record.type()));
        // A type that has no counterpart here is skipped rather than failing the whole load.
        if (techType < 0 || techType >= techs::numTechTypes) continue;
        const int32_t level = static_cast<int32_t>(record.level());
        // A level is accepted only up to the maximum and only if the tech centre is the one that
        // researches it; anything else fails the load.
        if (level > techs::getTechMaxLevel(techType) || techs::getTechResearcher(techType, level) != btTechCenter) {
            __zev_assert(__FILE__, __LINE__, "res");
            return false;
        }
        const int32_t index = findLevel(techType);
        // The constructor lists technologies by their researcher at level 0, so one researched
        // here only at a later level has no entry and is refused.
        if (index < 0) {
            __zev_assert(__FILE__, __LINE__, "setupRes");
            return false;
        }
        mTechLevels[static_cast<uint32_t>(index)].level = level;
    }
    // For a base that cannot be changed the levels are enough; store, production and research are
    // left out and the load counts as successful.
    if (!mStarBase->canChange()) return true;
    for (const auto& record : info.technologies())
        if (!addTechToStore(techs::fromProto(static_cast<int32_t>(record.type())), static_cast<int32_t>(record.count())))
            return false;
    // A queue without tasks would end at the first step: it takes no place in the base's process list.
    if (info.production_technology_tasks_size() > 0) {
        auto* production =
            static_cast<ProductionTechProcess*>(Process::create(Process::tProductionTech, mStarBase, this));
        // The process record is optional even when there are tasks, so the loader is given null in
        // its place.
        const bool res = production && production->loadProductionQueue(info.has_production_technology_process()
                                                                           ? &info.production_technology_process()
                                                                           : nullptr,
                                                                       info);
        if (!res) {
            __zev_assert(__FILE__, __LINE__, "res");
            lifetime::end(production);
            return false;
        }
        // The member is set only after the queue has loaded, so a failed process is ended without
        // the centre ever pointing at it.
        mProductionTechProcess = production;
    }
    // No research record is the normal idle state and ends the load with success.
    if (!info.has_research_technology_process()) return true;
    auto* research = static_cast<UpgradeTechProcess*>(Process::create(Process::tUpgradeTech, mStarBase, this));
    const bool res = research && research->load(info.research_technology_process());
    if (!res) {
        __zev_assert(__FILE__, __LINE__, "res");
        lifetime::end(research);
        return false;
    }
    // As with the queue, the pointer is taken over only once loading has succeeded.
    mUpgradeTechProcess = research;
    return true;
}

// The base part must load first, and its failure stops everything. Capacity is then set from
// mLevel even if a record was refused, so it is in place whatever the result.
bool TechCenter::load(const game_logic::builds::Build* info) {
    if (!Building::load(info)) return false;
    const bool result = loadRecords(*info);
    mCapacity = getInfo_capacity(mLevel);
    return result;
}

}  // namespace gameAPI
