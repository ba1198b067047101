/*
 * Turns a quest's profile message and its entry in the "quests" document into a live task,
 * measures its progress against the star base, and hands out its reward. load() takes the saved
 * state from the message and loadConfiguration() adds the target and rewards. After that
 * updateProgress() or the manual setters lead to complete() or fail(), and both notify the base's
 * listener. claimReward() is the last stage. Listener calls can end the base, so messages are
 * queued before them and little may follow them.
 */
#include "sources/gameAPI/logic/Quests/Quest.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/quests.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {
namespace {

// Action numbers handed to addStarBaseAction. kSetProgressAction serves both
// setProgressForManual() and setCompleteManual().
constexpr int32_t kSetProgressAction = 52;
constexpr int32_t kClaimRewardAction = 53;
constexpr int32_t kSetIsFailAction = 54;
// The position is the ActionType value, so this list and the enum must keep the same order:
// "train" at index 3 is atUnitProduction, "client_manual" at index 9 is atManual.
constexpr const char* kActionNames[Quest::numActionTypes] = {
    "build",    "upgrade",  "research", "train", "join_corp", "corp_war", "corp_win", "extend_star_port_capacity",
    "enter_league", "client_manual"};

// Limits a name to its first 31 bytes. The quest's own name and the name in a start condition both
// pass through here, so long names still compare equal to each other.
std::string cut(const std::string& text) { return text.substr(0, Quest::kMaxName); }

// An unknown name comes back as numActionTypes, the array's length, which loadConfiguration()
// treats as a failed load.
int32_t actionTypeByName(const char* name) {
    const int32_t type = indexOfName(kActionNames, name);
    if (type == Quest::numActionTypes) {
        ZEV_ASSERT(!"Unknown action type!");
        ZEV_ASSERT(!"Unknown quest action type!");
    }
    return type;
}

// The quest's entry in the "quests" document: the group's element whose "name" is the quest's.
plist::Elem findEntry(const std::string& group, const std::string& name) {
    // Both names are checked again after the asserts, so an empty one gives an invalid element
    // even where an assert does not stop the program.
    ZEV_ASSERT(!name.empty() && "name && *name");
    ZEV_ASSERT(!group.empty() && "group && *group");
    if (name.empty() || group.empty()) return plist::Elem();
    const plist::Elem allQuests = config_reader::document(ctQuests).getElem(group.c_str());
    if (!allQuests.isValid()) {
        __zev_assert(__FILE__, __LINE__, "allQuests.isValid()");
        return plist::Elem();
    }
    // The first entry with the name wins. The name searched for was cut to 31 bytes while the
    // document's is compared whole, so a longer name in the document is not found.
    for (int32_t i = 0; i < allQuests.getNumElems(); ++i) {
        const plist::Elem entry = allQuests.getElemByIndex(i);
        if (name == entry.getElem("name").getString("")) return entry;
    }
    return plist::Elem();
}

// A missing key reads as 0, which for rewards means nothing is granted.
int32_t intOf(const plist::Elem& entry, const char* key) { return entry.getElem(key).getInt(0); }

}  // namespace

// QuestList::load() fills a local quest and copies it into its group, so each field must be listed
// here; one left out would silently take its default from the header. The listener base starts
// fresh instead of being copied.
Quest::Quest(const Quest& other)
    : event::Listener(),
      lifetime::LiveObject(other),
      mStarBase(other.mStarBase),
      mIsActive(other.mIsActive),
      mName(other.mName),
      mGroup(other.mGroup),
      mActionType(other.mActionType),
      mTargetBuildingType(other.mTargetBuildingType),
      mTargetUnitType(other.mTargetUnitType),
      mTargetLevel(other.mTargetLevel),
      mTargetCount(other.mTargetCount),
      mProgress(other.mProgress),
      mRewardTitan(other.mRewardTitan),
      mRewardEnergy(other.mRewardEnergy),
      mRewardCrystals(other.mRewardCrystals),
      mRewardIsModule(other.mRewardIsModule),
      mRewardModuleType(other.mRewardModuleType),
      mRewardModuleLevel(other.mRewardModuleLevel),
      mRewardModuleTier(other.mRewardModuleTier),
      mActionCompleted(other.mActionCompleted),
      mActionFailed(other.mActionFailed),
      mRewardClaimed(other.mRewardClaimed),
      // A copy is not subscribed to the original's download.
      mContentState(other.mContentState == csDownloading ? csNotLoaded : other.mContentState),
      mTargetStarPortCapacity(other.mTargetStarPortCapacity),
      mDownloadable(other.mDownloadable),
      mStartCondition(other.mStartCondition) {}

// leaveBase() may already have run through QuestList, so everything in it has to bear being
// repeated.
Quest::~Quest() { leaveBase(); }

void Quest::leaveBase() {
    // Its handles answer gone from now on.
    endLife();
    // The state does not tell whether the info request or the download itself is pending, so the
    // subscriptions of both stages are dropped.
    if (mContentState == csDownloading) {
        event::unsubscribe(EVENT_CONTENT_REQUEST_COMPLETE, this);
        endDownloadEvents();
    }
}

// Progress and flags come from the message, targets and rewards from the document. After a false
// result the quest is only partly filled and should be dropped, as QuestList::load() does.
bool Quest::load(const game_logic::quests::Quest* info, StarBase* starBase) {
    if (!info || !starBase) {
        __zev_assert(__FILE__, __LINE__, "info && starBase");
        return false;
    }
    mStarBase = starBase;
    mName = cut(info->name());
    mGroup = cut(info->group());
    mProgress = info->progress();
    mActionFailed = info->action_failed();
    // A failed quest also counts as completed, the same pairing that fail() sets. Code that looks
    // for open quests therefore needs to test only mActionCompleted.
    mActionCompleted = info->action_completed() || mActionFailed;
    mRewardClaimed = info->reward_claimed();
    mTargetStarPortCapacity = 0;
    return loadConfiguration();
}

bool Quest::loadConfiguration() {
    const plist::Elem entry = findEntry(mGroup, mName);
    if (!entry.isValid()) return false;
    mActionType = actionTypeByName(entry.getElem("action").getString(""));
    const char* target = entry.getElem("target").getString("");
    // What "target" means depends on the action: a building name, a unit name, or nothing for the
    // other types. A building or unit name that is not recognised refuses the whole quest.
    switch (mActionType) {
        case numActionTypes: return false;
        case atBuildingBuild:
        case atBuildingUpgrade:
            mTargetBuildingType = Building::getTypeByName(target);
            if (mTargetBuildingType == Building::numBuildingTypes) return false;
            break;
        case atUnitResearch:
        case atUnitProduction:
            mTargetUnitType = units::getUnitType(target);
            if (mTargetUnitType == units::numUnitTypes) return false;
            break;
        case atStarPortCapacity:
            mTargetStarPortCapacity = intOf(entry, "star_port_capacity");
            if (mTargetStarPortCapacity <= 0) ZEV_ASSERT(mTargetStarPortCapacity > 0);
            break;
        default: break;
    }
    mTargetLevel = intOf(entry, "level");
    mTargetCount = intOf(entry, "amount");
    mRewardTitan = intOf(entry, "reward_titan");
    mRewardEnergy = intOf(entry, "reward_energy");
    mRewardCrystals = intOf(entry, "reward_crystals");
    // Only the first element of the list is used. Without one, mRewardIsModule stays false and the
    // module fields keep their defaults.
    const plist::Elem modules = entry.getElem("reward_modules");
    if (modules.isValid() && modules.getNumElems() > 0) {
        const plist::Elem module = modules.getElemByIndex(0);
        mRewardIsModule = true;
        mRewardModuleType = Module::getTypeByName(module.getElem("module_type").getString(""));
        mRewardModuleLevel = intOf(module, "module_level");
        mRewardModuleTier = Module::getTierByName(module.getElem("module_tier").getString(""));
    }
    // When "downloadable_new" is present it decides alone, even when it is false and
    // "downloadable" is true.
    const plist::Elem downloadableNew = entry.getElem("downloadable_new");
    mDownloadable = (downloadableNew.isValid() ? downloadableNew : entry.getElem("downloadable")).getBool(false);
    // An empty mStartCondition means the quest waits for no other, which is how
    // QuestList::startConditionHolds() reads it.
    const plist::Elem startCondition = entry.getElem("start_condition");
    if (startCondition.isValid()) mStartCondition = cut(startCondition.getElem("quest_name").getString(""));
    return true;
}

// Must not be called on a completed quest. Building and star port counts are taken afresh from the
// base, so they can also fall; the counted types at the end only compare what addProgress() or
// setProgressForManual() has gathered. A target count of 0 is met at the first call.
void Quest::updateProgress() {
    if (mActionCompleted || !mStarBase) {
        __zev_assert(__FILE__, __LINE__, "!mActionCompleted && mStarBase");
        return;
    }
    switch (mActionType) {
        case atBuildingBuild:
        case atBuildingUpgrade: {
            // A build quest accepts level 1 and ignores mTargetLevel. With buildings of levels 2,
            // 4 and 5, mTargetLevel 4 and mTargetCount 3, an upgrade quest gets progress 2 and
            // stays open, while a build quest gets 3 and completes.
            const int32_t level = mActionType == atBuildingBuild ? 1 : mTargetLevel;
            const StarBase::BuildingList* buildings = mStarBase->getBuildingsOfType(mTargetBuildingType);
            mProgress = buildings ? static_cast<int32_t>(std::count_if(
                                        buildings->begin(), buildings->end(),
                                        [level](const Building* b) { return b->getLevel() >= level; }))
                                  : 0;
            if (mProgress >= mTargetCount) complete();
            break;
        }
        case atUnitResearch:
            // Research is a yes or no matter: progress becomes 1 when the level is reached, and
            // mTargetCount plays no part.
            if (BaseUnitResearch::getUnitCurrentLevel(mTargetUnitType, mStarBase) >= mTargetLevel) {
                mProgress = 1;
                complete();
            }
            break;
        case atJoinCorp:
            // A non-empty corporation id completes the quest, whatever mProgress holds.
            if (*mStarBase->getCorporationInfo().getId()) complete();
            break;
        case atStarPortCapacity: {
            // Counts the ports that are large enough on their own; capacities are not summed. With
            // a threshold of 200, ports of 150, 200 and 260 give progress 2.
            mProgress = 0;
            for (int32_t i = 0; i < mStarBase->getStarportsCount(); ++i) {
                const auto* port = static_cast<const StarPort*>(mStarBase->getStarportAtIndex(i));
                if (port && port->getTotalCapacity() >= mTargetStarPortCapacity) ++mProgress;
            }
            if (mProgress >= mTargetCount) complete();
            break;
        }
        case atUnitProduction:
        case atCorpWar:
        case atCorpWin:
        case atManual:
            if (mProgress >= mTargetCount) complete();
            break;
        default: break;
    }
}

// The guard keeps the listener from being told twice about the same quest.
void Quest::complete() {
    if (mActionCompleted) {
        ZEV_ASSERT(!mActionCompleted);
        return;
    }
    mActionCompleted = true;
    mActionFailed = false;
    notifyCompleted();
}

// Sets both flags, so the quest is closed to further progress while canClaimReward() refuses it.
void Quest::fail() {
    mActionCompleted = true;
    mActionFailed = true;
    notifyCompleted();
}

// Failure is announced through the same call as success, with only the name, so the listener has
// to look at isActionFailed() to tell them apart. The call may end the base, so it stays the last
// step of complete() and fail().
void Quest::notifyCompleted() {
    if (GameAPIEventHandler* listener = mStarBase ? mStarBase->getListener() : nullptr)
        listener->onQuestCompleted(mName.c_str());
}

// The mode check refuses a claim while the star base is in any mode other than the player's own.
bool Quest::canClaimReward() const {
    return mActionCompleted && !mActionFailed && !mRewardClaimed && mStarBase &&
           mStarBase->getMode() == gameAPI::modeOwn;
}

// Returns true once the claim has begun, even if the base ends before the remaining steps run.
bool Quest::claimReward() {
    const bool can = canClaimReward();
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    // Claimed before the grants tell the scripts, which may claim again or end the base: what was granted then
    // went with it, and the server, asked nothing, still holds the reward.
    mRewardClaimed = true;
    mIsActive = false;
    payments::Operation payment(*mStarBase, "quest reward claim");
    // Each grant is a separate step because any of them can reach the scripts; the next step runs
    // only while the base and this quest still stand.
    mStarBase->runWhileObjectStands(
        *this,
        [this] {
            if (mRewardTitan > 0) mStarBase->addResource(resources::rtTitan, mRewardTitan);
        },
        [this] {
            if (mRewardEnergy > 0) mStarBase->addResource(resources::rtEnergy, mRewardEnergy);
        },
        [this] {
            if (mRewardCrystals > 0) mStarBase->addCrystals(mRewardCrystals, "quest");
        },
        [this, &payment] {
            // The claim passes the quest's name under "quest_id", whereas the progress and fail
            // actions pass the same string under "quest_name".
            const protocol::ActionParam id = protocol::ActionParam::makeString("quest_id", mName.c_str());
            protocol::addStarBaseAction(kClaimRewardAction, &id, 1);
            payment.complete();
            // The archive is removed only after the claim is queued, so a claim cut short leaves
            // the content in place.
            const std::string archive = contentName();
            if (mDownloadable && content::hasContentFile(archive.c_str())) content::remove(archive.c_str());
            mContentState = csNotLoaded;
        },
        [this] {
            if (GameAPIEventHandler* listener = mStarBase->getListener())
                listener->onQuestRewardClaimed(mName.c_str());
        });
    return true;
}

void Quest::setProgressForManual(int32_t value) {
    if (mActionType != atManual) {
        ZEV_ASSERT(mActionType == atManual);
        return;
    }
    // A completed quest is refused before anything changes, so no progress message is sent for it.
    if (mActionCompleted) {
        ZEV_ASSERT(!mActionCompleted);
        return;
    }
    if (value == mProgress) return;
    // The inner max keeps the upper bound from dropping below 0, which std::clamp requires. With a
    // target of 5, a value of 9 becomes 5 and -2 becomes 0.
    mProgress = std::clamp(value, 0, std::max(mTargetCount, 0));
    const protocol::ActionParam params[] = {protocol::ActionParam::makeString("quest_name", mName.c_str()),
                                            protocol::ActionParam::makeInt("progress", mProgress)};
    // Queued before updateProgress(), which may complete the quest and let the listener end the
    // base. The message carries the clamped value.
    protocol::addStarBaseAction(kSetProgressAction, params, 2);
    updateProgress();
}

// Works for any action type, unlike setProgressForManual(). The target count is reported as the
// progress reached.
void Quest::setCompleteManual() {
    if (mActionCompleted) {
        ZEV_ASSERT(!mActionCompleted);
        return;
    }
    const protocol::ActionParam params[] = {protocol::ActionParam::makeString("quest_name", mName.c_str()),
                                            protocol::ActionParam::makeInt("progress", mTargetCount)};
    protocol::addStarBaseAction(kSetProgressAction, params, 2);
    complete();
}

void Quest::setFailedManual() {
    // A group's quests are failed one by one, and each one's call may end the base.
    if (hasEnded()) return;
    if (mActionCompleted) {
        ZEV_ASSERT(!mActionCompleted);
        return;
    }
    const protocol::ActionParam name = protocol::ActionParam::makeString("quest_name", mName.c_str());
    // Queued before fail(), because the listener called there may end the base.
    protocol::addStarBaseAction(kSetIsFailAction, &name, 1);
    fail();
}

}  // namespace gameAPI
