/*
 * Runs the daily missions from load to claim: entries come from the profile or a server answer,
 * gain progress through onAction(), and return to waiting when claimed or skipped. update() counts
 * the waiting entries down and sends one request once an entry is due; onEvent() takes the answer
 * and replaces the whole list through the same load() the profile uses. Listeners are told by
 * mission level, because an index can change with a reload. Their calls may end the base, so state
 * is set before they are told.
 */
#include "sources/gameAPI/logic/Missions/Missions.h"

#include <algorithm>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/missions.pb.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {
namespace {

constexpr const char* kRequestPath = "/proto_gs_api/star_base/owner/update_missions";
constexpr int32_t kClaimRewardAction = 77;
constexpr int32_t kSkipAction = 78;
constexpr int32_t kPlayerSeeAction = 79;

// Seconds a waiting entry of the level waits for its next mission.
int32_t levelUpdateTime(int32_t level) {
    // Indexed by level - 1, so level 2 reads "middle".
    static const char* const kLevelNames[] = {"simple", "middle", "hard"};
    const bool known = level >= 1 && level <= 3;
    if (!known) ZEV_ASSERT(!"unhandled level");
    const plist::Elem entry = config_reader::document(ctMissions).getElem(known ? kLevelNames[level - 1] : "");
    return game_tools::parseTimeStr(config_reader::getString(entry, "update_time", "24h"));
}

// counter + step, kept within 0 .. required.
int32_t advanced(int32_t counter, int64_t step, int32_t required) {
    // The sum is made in 64 bits, so a large step can't overflow before the clamp. With required
    // 10, 8 + 5 gives 10, and 3 - 5 gives 0. required must not be negative, as clamp needs ordered
    // bounds.
    return static_cast<int32_t>(std::clamp<int64_t>(counter + step, 0, required));
}

}  // namespace

Missions::Missions(StarBase* starBase) : mStarBase(starBase) {}

Missions::~Missions() { leaveBase(); }

void Missions::leaveBase() {
    // Its handles answer gone from now on.
    endLife();
    // Without this the event bus would keep a pointer to a dead listener. With no request pending
    // it does nothing, so the destructor may repeat it.
    cancelRequest();
}

bool Missions::loadFromProfile(const game_logic::profile_data::ProfileData& info) {
    return load(info.missions());
}

bool Missions::load(const google::protobuf::RepeatedPtrField<game_logic::missions::MissionLevel>& levels) {
    if (!mStarBase) {
        __zev_assert(__FILE__, __LINE__, "data && mStarBase");
        mIsValid = false;
        return false;
    }
    // The old entries stay in place here, but the cleared flag stops update() and onAction() from
    // using them.
    if (mStarBase->getTutorial().isActive()) {
        mIsValid = false;
        return false;
    }
    mEntries.clear();
    for (const auto& level : levels) {
        // Levels beyond the array's four places are dropped in the order the message lists them.
        if (!mEntries.canAdd()) break;
        loadEntry(level, *mEntries.add());
    }
    // Indexes handed to scripts follow the level order from here on; entries of equal level keep
    // the message's order. A finished mission was already reported from loadEntry(), before this
    // sort.
    std::stable_sort(mEntries.begin(), mEntries.end(),
                     [](const Entry& a, const Entry& b) { return a.level < b.level; });
    // An empty list is not valid, yet the load still returns true.
    mIsValid = !mEntries.empty();
    if (mIsValid)
        if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onMissionsLoaded();
    return true;
}

void Missions::loadEntry(const game_logic::missions::MissionLevel& level, Entry& entry) {
    // Starts from the defaults, so a field the message lacks, such as the optional target, can't
    // carry over from an earlier mission.
    entry = Entry();
    entry.level = static_cast<int32_t>(level.level());
    entry.isNew = level.is_new();
    entry.reward = static_cast<int32_t>(level.reward());
    if (!level.has_mission()) {
        entry.state = msInactive;
        // Turns a point in server time into seconds left: 5000 at server time 4400 gives 600. A
        // time already past gives a value below zero, which update() treats as due.
        entry.updateCounter = static_cast<int32_t>(level.next_mission_time() - game_tools::getServerTime());
        return;
    }
    const auto& mission = level.mission();
    entry.type = static_cast<int32_t>(mission.mission_type());
    if (entry.type < dmAttackAlienBase || entry.type >= dmTypes) ZEV_ASSERT(!"unhandled daily mission type");
    entry.required = static_cast<int32_t>(mission.required_count());
    // Kept within 0 .. required: 12 of 10 is stored as 10.
    entry.counter = std::min(entry.required, std::max(static_cast<int32_t>(mission.counter()), 0));
    if (mission.has_optional_target()) entry.optionalTarget = static_cast<int32_t>(mission.optional_target());
    // A mission that requires nothing becomes 1 of 1 and so loads as complete.
    if (entry.required == 0) entry.counter = entry.required = 1;
    // Without an old counter the two are made equal, so setMissionsSeen() finds no unseen progress
    // in this entry.
    entry.oldCounter = mission.has_old_counter()
                           ? static_cast<int32_t>(std::min(mission.old_counter(), static_cast<uint32_t>(entry.required)))
                           : entry.counter;
    if (entry.required > entry.counter) {
        entry.state = msActive;
        return;
    }
    entry.state = msComplete;
    notifyComplete(entry.level);
}

void Missions::update(float seconds) {
    if (!mIsValid || mEntries.empty()) return;
    // Runs before the entries are walked, so a due entry can ask in the very step the delay runs
    // out.
    if (mRetryWait > 0) mRetryWait = static_cast<int32_t>(static_cast<float>(mRetryWait) - seconds);
    for (Entry& entry : mEntries) {
        if (entry.state != msInactive) continue;
        // The answer replaces the whole list, so one due entry is enough to end the walk. While a
        // request is pending, requestMissions() returns at once, which lets this be reached step
        // after step.
        if (entry.updateCounter <= 0) {
            // After a failed answer the next try waits for the retry delay.
            if (mRetryWait <= 0) requestMissions();
            return;
        }
        entry.updateCounter = static_cast<int32_t>(static_cast<float>(entry.updateCounter) - seconds);
    }
}

Missions::Progress Missions::onAction(int32_t kind, int32_t value) {
    Progress progress;
    if (!mIsValid || mEntries.empty()) return progress;
    for (uint32_t index = 0; index < mEntries.size(); ++index) {
        // Progress may come after a call that ended the base (a quest's, a duel reward's), and an entry's call
        // may end it: an ended record counts nothing and asks for nothing.
        // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
        if (hasEnded()) return progress;
        Entry& entry = mEntries[index];
        if (entry.type != kind || entry.state != msActive) continue;
        // Kept whole for undo(), and used below to tell whether the counter moved.
        const Entry before = entry;
        switch (kind) {
            case dmCollectTitan:
            case dmCollectEnergy: entry.counter = advanced(entry.counter, value, entry.required); break;
            case dmWarGamesPositionUpperOrEqual:
                // The value is a place, where lower is better: with target 10, place 3 counts one
                // step and place 12 none.
                if (value <= entry.optionalTarget) entry.counter = advanced(entry.counter, 1, entry.required);
                break;
            // A victory is not counted here; the refreshed list from the server brings the new
            // counter.
            case dmDuelVictory: requestMissions(); break;
            case dmDuelParticipate: entry.counter = advanced(entry.counter, 1, entry.required); break;
            case dmAnyBuildingBuildOrUpgrade:
                // The value is a building type here; walls and helicopter platforms do not count.
                if (value != Building::btWall && value != Building::btHelicopterPlatform)
                    entry.counter = advanced(entry.counter, 1, entry.required);
                break;
            default: break;
        }
        const bool completes = entry.counter == entry.required;
        // Recorded before the listeners are told, so the caller gets the change even if one of
        // them ends the base. An entry adds at most one change, so the list, sized like the
        // entries, can't overflow.
        if (completes || entry.counter != before.counter) progress.changes.add({index, before, entry.counter});
        if (completes) {
            entry.state = msComplete;
            notifyComplete(entry.level);
        }
        if (entry.counter != before.counter) {
            // Keeps the count from before this report: a move from 3 to 5 leaves old 3 and counter
            // 5, and the difference marks the progress as unseen until setMissionsSeen().
            entry.oldCounter = before.counter;
            notifyChanged(entry.level);
        }
    }
    return progress;
}

void Missions::undo(const Progress& progress) {
    if (hasEnded()) return;
    for (const Progress::Change& change : progress.changes) {
        // The list may have been reloaded shorter since the report.
        if (change.index >= mEntries.size()) continue;
        Entry& entry = mEntries[change.index];
        // The level shows that the index still names the same entry, and the counter that nothing
        // has moved it since. If the report went from 3 to 5 and the entry now stands at 6, it is
        // left alone.
        if (entry.level != change.before.level || entry.counter != change.counted) continue;
        // Just the fields onAction() writes are put back, so an isNew flag cleared in between
        // stays cleared.
        entry.counter = change.before.counter;
        entry.oldCounter = change.before.oldCounter;
        entry.state = change.before.state;
    }
}

void Missions::setMissionsSeen() {
    bool changed = false;
    for (Entry& entry : mEntries) {
        // Must be tested before the two lines below erase the difference. One action then covers
        // all entries, and a repeated call sends nothing.
        changed = changed || entry.isNew || entry.counter != entry.oldCounter;
        entry.isNew = false;
        entry.oldCounter = entry.counter;
    }
    if (changed) protocol::addStarBaseAction(kPlayerSeeAction, nullptr, 0);
}

void Missions::claimReward(uint32_t index) {
    if (index >= mEntries.size()) return;
    Entry& entry = mEntries[index];
    // restart() sets the reward to 0 and the state to inactive, so a second claim of the same
    // entry stops here.
    if (entry.state != msComplete || entry.reward == 0) {
        ZEV_ASSERT(false);
        return;
    }
    // Copied because restart() zeroes the reward, and the later steps run after calls that may
    // have replaced the entry.
    const int32_t level = entry.level;
    const int32_t reward = entry.reward;
    // Restarted before the grant tells the scripts, which may claim again or end the base: the grant then went
    // with it, and the server, asked nothing, still holds the reward.
    restart(entry);
    payments::Operation payment(*mStarBase, "mission reward claim");
    // The steps run in order: crystals, claim action with the payment's completion, then the
    // notice.
    mStarBase->runWhileObjectStands(
        *this, [this, reward] { mStarBase->addCrystals(reward, "reward_for_mission"); },
        [level, &payment] {
            const protocol::ActionParam param = protocol::ActionParam::makeInt("mission_level", level);
            protocol::addStarBaseAction(kClaimRewardAction, &param, 1);
            payment.complete();
        },
        [this, level] { notifyChanged(level); });
}

void Missions::abortMission(uint32_t index) {
    if (index >= mEntries.size()) return;
    Entry& entry = mEntries[index];
    // Waiting and completed missions can't be skipped; a completed one has to be claimed.
    if (entry.state != msActive) {
        ZEV_ASSERT(false);
        return;
    }
    restart(entry);
    const protocol::ActionParam level = protocol::ActionParam::makeInt("mission_level", entry.level);
    protocol::addStarBaseAction(kSkipAction, &level, 1);
    notifyChanged(entry.level);
}

// Puts the entry back to waiting, with the level's configured time as its countdown until an
// answer brings the server's own. The level is kept, since the countdown and the callers' notices
// need it.
void Missions::restart(Entry& entry) {
    entry.state = msInactive;
    entry.updateCounter = levelUpdateTime(entry.level);
    entry.counter = entry.required = entry.optionalTarget = entry.reward = 0;
}

void Missions::requestMissions() {
    // One request at a time; the handle doubles as the busy flag.
    if (mMissionsRequestHandle != GS_HANDLE_INVALID) return;
    // Queued claims and skips go out ahead of the request, so that the answer can take them into
    // account.
    protocol::flushActions(false);
    mMissionsRequestHandle = GSProtocol::makeRequest(kRequestPath, KeyValues(), profile::getGameAPIQueue());
    if (mMissionsRequestHandle == GS_HANDLE_INVALID) {
        ZEV_ASSERT(mMissionsRequestHandle != 0);
        ZEV_LOG_ERROR("requestMissions():error in request \"%s\".\n", kRequestPath);
        return;
    }
    // Subscribed just while a request is pending; onEvent() and cancelRequest() undo it together
    // with the handle.
    event::subscribe(EVENT_GS_REQUEST_FINISHED, this);
}

void Missions::cancelRequest() {
    GSRequest* pending = mMissionsRequestHandle;
    // Cleared before the cancel, so an event raised by the cancel would not match in onEvent().
    mMissionsRequestHandle = GS_HANDLE_INVALID;
    if (!pending) return;
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    GSProtocol::cancelRequest(pending);
}

void Missions::onEvent(unsigned char event, void* data) {
    auto* response = static_cast<GSProtocol::Response*>(data);
    // The event is raised for other requests too, so the answer is matched by its handle.
    if (event != EVENT_GS_REQUEST_FINISHED || !response || response->request != mMissionsRequestHandle ||
        mMissionsRequestHandle == GS_HANDLE_INVALID)
        return;
    // Released before anything is loaded, so that a listener called from load() can lead to a new
    // request.
    mMissionsRequestHandle = GS_HANDLE_INVALID;
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    const int32_t retryDelay = static_cast<int32_t>(settings::getCount(settings::siMissionsRetrySeconds));
    if (response->status != GSProtocol::Response::sCompleted || response->errorCode != 0) {
        ZEV_LOG_INFO("onEvent(EVENT_GS_REQUEST_FINISHED):response isn't completed, response is "
                     "mMissionsRequestHandle.\n");
        // The entry that asked is still due, so without this delay update() would ask again in its
        // next step.
        mRetryWait = retryDelay;
        return;
    }
    game_logic::missions::Missions answer;
    if (!answer.ParseFromArray(response->data, static_cast<int>(response->dataSize))) {
        // A broken answer leaves the missions as they were.
        ZEV_LOG_ERROR("onEvent(EVENT_GS_REQUEST_FINISHED):the missions answer can't be parsed, the missions are "
                      "kept.\n");
        mRetryWait = retryDelay;
        return;
    }
    mRetryWait = 0;
    load(answer.mission_levels());
}

// The star base is tested because the constructor accepts null.
void Missions::notifyComplete(int32_t level) {
    if (GameAPIEventHandler* listener = mStarBase ? mStarBase->getListener() : nullptr)
        listener->onMissionComplete(level);
}

void Missions::notifyChanged(int32_t level) {
    if (GameAPIEventHandler* listener = mStarBase ? mStarBase->getListener() : nullptr)
        listener->onMissionStateChanged(level);
}

}  // namespace gameAPI
