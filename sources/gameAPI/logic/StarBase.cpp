/*
 * Builds a player's base from a profile record, steps it while it is in the game queue, and takes
 * it apart. The constructor creates the parts, then construct() loads them in a fixed order that
 * depends on the mode. update() measures the time and step() passes it to the parts, stopping as
 * soon as a script ends the base. All ways out meet in leave(), which acts once, silences the
 * listener, ends the objects and detaches the parts. Memory is freed later, at the graveyard's
 * sweep, so frames still running in an ended base can finish.
 */
#include "sources/gameAPI/logic/StarBase.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/background_run_time.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/logic/Achievements/Achievements.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/Duel/DuelInfo.h"
#include "sources/gameAPI/logic/Duel/DuelState.h"
#include "sources/gameAPI/logic/Events/Events.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogList.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewards.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/Recruiting/Recruiting.h"
#include "sources/gameAPI/logic/Revenge/Revenge.h"
#include "sources/gameAPI/logic/Settings/Settings.h"
#include "sources/gameAPI/logic/SinglePlayer/SinglePlayer.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"
#include "sources/gameAPI/logic/Surfaces/Surfaces.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/WarGames/WarGames.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/dev_modes/DevAttackGroups.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/guest/GuestInfo.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/shield/Shield.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace {

using gameAPI::StarBase;
using game_logic::builds::Build;

// Indexed by StarBaseMode, so the order must follow the enum. A mode added there without a name
// here would leave a null pointer at the end.
const char* const gModeNames[gameAPI::numStarBaseModes] = {"mode_own",    "mode_guest",     "mode_attack",
                                                      "mode_replay", "mode_developer", "mode_editor"};

// Drone pods first, then the headquarters, the command centre, star ports and amplifying towers.
int32_t loadRank(int32_t wireType) {
    // A lower rank is created earlier. Types not listed share rank 5 and are ordered by uid in
    // loadBuildings().
    switch (wireType) {
        case 2: return 0;
        case 1: return 1;
        case 9: return 2;
        case 10: return 3;
        case 33: return 4;
        default: return 5;
    }
}

constexpr int32_t kExtraBackgroundSeconds = 120;

// One hook for the whole program, not per base. leave() calls it when it is set; null means that
// nothing is called.
void (*gDestroyHook)() = nullptr;

// The array in the header is sized by its own constant, while the loops and bounds checks here use
// SOT_END. If they differed, the index could run past the array.
static_assert(StarBase::kSpecialOfferKinds == gameAPI::SpecialOffers::SOT_END);

}  // namespace

namespace gameAPI {

// Every part in this list exists before any record is read, so one part's load may reach another.
// The special offers are the exception: construct() creates them, so they stay null when there is
// no profile data.
StarBase::StarBase(game_logic::profile_data::ProfileData* profileData)
    : mPlayerInfo(std::make_unique<PlayerInfo>(this, true)),
      mShield(std::make_unique<Shield>(this)),
      mAttackInfo(std::make_unique<AttackInfo>(this)),
      mGuestInfo(std::make_unique<GuestInfo>(this)),
      mPremiumAdvisor(std::make_unique<PremiumAdvisor>(this)),
      mCorporationInfo(std::make_unique<CorporationInfo>(this)),
      mWarGames(std::make_unique<WarGames>(this)),
      mTutorial(std::make_unique<Tutorial>(this)),
      mSinglePlayer(std::make_unique<SinglePlayer>(this)),
      mEvents(std::make_unique<Events>(this)),
      mSettings(std::make_unique<Settings>(this)),
      mLastStepTicks(zev_time::getTicks()),
      mMiniBoosts(std::make_unique<MiniBoosts>(this)),
      mDrones(std::make_unique<Drones>(this)),
      mSurfaces(std::make_unique<Surfaces>(this)),
      mEditor(std::make_unique<StarBaseEditor>()),
      mDevAttackGroups(std::make_unique<DevAttackGroups>(this)),
      mHeroesInventory(std::make_unique<heroes::HeroesInventory>()),
      mInventory(std::make_unique<Inventory>(this)),
      mMatchLogList(std::make_unique<MatchLogList>(this)),
      mRevenge(std::make_unique<Revenge>(this)),
      mPlayerRewards(std::make_unique<PlayerRewards>(this)),
      mAchievements(std::make_unique<Achievements>(this)),
      mMissions(std::make_unique<Missions>(this)),
      mDailyRewards(std::make_unique<DailyRewards>(this)),
      mQuestList(std::make_unique<QuestList>(this)),
      mCorporateWars(std::make_unique<CorporateWars>(this)) {
    // The profile holds its current base: it lets go of it, and ends it unless it keeps it for reuse.
    enlist("base", [](lifetime::Registered& registered) {
        auto& base = static_cast<StarBase&>(registered);
        if (profile::getLoadedBase() == &base)
            profile::releaseStarBase();
        else
            base.end();
        // False when the profile has kept the base for reuse, since it then still stands.
        return base.hasEnded();
    });
    // Without data the base has its parts but nothing loaded, and keeps its default mode. It can
    // still be ended in the normal way.
    if (!profileData) {
        ZEV_ASSERT(profileData);
        return;
    }
    construct(*profileData);
}

// The order of the loads matters. The mode comes first because later steps branch on it, the
// editor comes before the buildings that ask it for positions, and the drones come after the
// buildings, whose processes they are attached to.
void StarBase::construct(game_logic::profile_data::ProfileData& info) {
    game_state::setGameSpeed(1.0f);
    mIsRevenge = profile::isRevenge();
    // Done before any record is loaded, since the unlocks are consulted further down. leave()
    // withdraws it again.
    Unlocks::setCurrentStarBase(this);
    loadMode(info);

    for (const int32_t role : info.access_roles()) {
        // Roles count from 1 in the profile and from 0 in the array, so role 1 sets entry 0. A
        // role out of range is asserted and skipped, and the others still count.
        if (role < 1 || role > numAccessRoles) {
            ZEV_ASSERT(role < numAccessRoles);
            continue;
        }
        mAccessRoles[role - 1] = true;
    }
    mPlayerId = info.player_id().c_str();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix: EpicBase12 passes and MyEpicBase does not.
    mIsEpicBase = info.player_id().rfind("EpicBase", 0) == 0;

    mPlayerInfo->load(info.player_info());
    const char* country = mPlayerInfo->getDetectedCountryCode();
    // A code that is not two letters long, or is ZZ, counts as undetected. The device's country
    // then takes its place, but only if it has two letters itself; otherwise the old value stays.
    if (std::strlen(country) != 2 || std::strcmp(country, "ZZ") == 0) {
        platform::DeviceText deviceCountry;
        if (platform::getDeviceInfo(platform::diCountryCode, deviceCountry) && deviceCountry.length() == 2)
            mPlayerInfo->setDetectedCountryCode(deviceCountry.c_str());
    }

    // Set before the garbage, decorations and buildings below are created, so the counter already
    // stands at the server's last uid when the first of them appears.
    BaseObjectUID::setLastUID(static_cast<int32_t>(info.star_base().last_object_uid()));
    mMiniBoosts->load(mMode, info, info.has_attack_mode_data() ? &info.attack_mode_data() : nullptr);

    if (info.has_advisers() && info.advisers().has_premium_adviser())
        mPremiumAdvisor->load(info.advisers().premium_adviser());
    mMissionsForMultiplayer = static_cast<int32_t>(info.num_missions_need_to_complete_for_multiplayer());
    if (info.has_corporation_info()) mCorporationInfo->load(info.corporation_info());
    mCorporateWars->load(info);

    // Must precede loadBuildings(), which asks the editor where each building was placed.
    if (mMode == modeEditor) loadEditor(info);
    loadHeroesAndModules(info);
    loadBuildings(info);
    loadGarbage(info);
    loadDecorations(info);
    loadReinforcements(info);
    mSurfaces->load(&info);
    mDevAttackGroups->load(info);

    mShield->load(&info);
    mTutorial->load(info);
    mSinglePlayer->load(info);
    mEvents->load(&info);
    mSettings->load(&info);
    mPlayerRewards->setPlayerSee(info);
    mAchievements->load(info);
    // Fields guarded by a has_ test keep their default when the profile lacks them, instead of
    // taking protobuf's default value.
    if (info.has_total_epic_attack()) mTotalEpicAttacks = static_cast<int32_t>(info.total_epic_attack());
    loadChat(info);
    mLastRatingsUpdateTime = static_cast<int32_t>(info.last_ratings_update_time());
    updateBackgroundRunTime();
    updateIdleTimer();
    mNeedShowRatePopup = info.show_rate_window();
    mWarGamesUnlocked = !getCurrentUnlocks().isStateLocked(Unlocks::RAID);
    // In an attack this status goes to the opponent's duel info and on an own base to the
    // player's; getCurrentDuelInfo() makes that choice from mMode.
    if (mMode == modeOwn || mMode == modeAttack)
        getCurrentDuelInfo().setCurrentDuelStatus(DuelState::fromProto(static_cast<int32_t>(info.duel_status())));
    if (info.has_video_ad_need_banner()) mVideoAdNeedBanner = info.video_ad_need_banner();
    if (info.has_shield_reset_needed()) mShieldResetNeeded = info.shield_reset_needed();
    // Created in every mode, so that getSpecialOffers() finds an object for each kind, but filled
    // from the profile only on an own base.
    for (int32_t kind = 0; kind < SpecialOffers::SOT_END; ++kind)
        mSpecialOffers[kind] = std::make_unique<SpecialOffers>(this, kind);
    if (mMode == modeOwn) {
        mDrones->load(info);
        // Needs both the drones loaded just above and the processes that came with the buildings.
        attachDrones();
        for (const std::unique_ptr<SpecialOffers>& offers : mSpecialOffers) offers->load(&info);
        mRevenge->load(info);
        // A running tutorial holds back the rewards, missions and daily rewards. Quests depend on
        // their unlock alone. The tutorial was loaded above, so the question can be answered here.
        if (!mTutorial->isActive()) mPlayerRewards->loadFromProfile(info);
        if (!getCurrentUnlocks().isStateLocked(Unlocks::QUESTS)) mQuestList->load(info);
        if (!mTutorial->isActive() && !getCurrentUnlocks().isStateLocked(Unlocks::MISSIONS))
            mMissions->loadFromProfile(info);
        if (!mTutorial->isActive() && !getCurrentUnlocks().isStateLocked(Unlocks::DAILY_REWARDS))
            mDailyRewards->loadFromProfile(info);
        recruiting::load(*this, info);
    }
}

// Null for a kind out of range, and for every kind on a base built without profile data. The base
// keeps ownership.
SpecialOffers* StarBase::getSpecialOffers(int32_t kind) const {
    return kind >= 0 && kind < SpecialOffers::SOT_END ? mSpecialOffers[kind].get() : nullptr;
}

PlayerInfo& StarBase::getOpponentInfo() { return mAttackInfo->getPlayerInfo(); }

DuelInfo& StarBase::getCurrentDuelInfo() {
    return (mMode == modeAttack ? mAttackInfo->getPlayerInfo() : *mPlayerInfo).getDuelInfo();
}

void StarBase::loadMode(game_logic::profile_data::ProfileData& info) {
    // The profile counts modes from 1, so 3 becomes 2, whose name in the table above is
    // mode_attack. An unknown mode is asserted and leaves mMode at its default.
    const int32_t mode = static_cast<int32_t>(info.mode()) - 1;
    if (mode < modeOwn || mode >= numStarBaseModes) {
        ZEV_ASSERT(!"Unknown star base mode!");
        return;
    }
    mMode = static_cast<StarBaseMode>(mode);
    switch (mMode) {
        case modeGuest:
            // A missing record only asserts. The accessor then gives protobuf's default instance,
            // so the load below still runs, on empty data.
            if (!info.has_guest_mode_data()) __zev_assert(__FILE__, __LINE__, "profileData->has_guest_mode_data()");
            mGuestInfo->load(&info.guest_mode_data());
            break;
        case modeAttack:
            if (!info.has_attack_mode_data()) __zev_assert(__FILE__, __LINE__, "profileData->has_attack_mode_data()");
            mAttackInfo->load(info.attack_mode_data());
            break;
        case modeReplay: {
            if (!info.has_replay_mode_data()) __zev_assert(__FILE__, __LINE__, "profileData->has_replay_mode_data()");
            const auto& replay = info.replay_mode_data();
            if (replay.has_match_type()) mReplayType = static_cast<int32_t>(replay.match_type());
            // A replay draws on two records: the attack data and the recorded log. The log is
            // handed over as bytes with a length, because it may contain zero bytes.
            mAttackInfo->loadReplay(info.attack_mode_data(), replay.attack_log().data(),
                                   static_cast<uint32_t>(replay.attack_log().size()));
            break;
        }
        default:
            break;
    }
}

void StarBase::loadBuildings(game_logic::profile_data::ProfileData& info) {
    // Mutable because the sort changes the order inside info itself; anything that reads the
    // builds after this sees the sorted order.
    auto* builds = info.mutable_star_base()->mutable_builds();
    // Sorts the records' pointers in place, without copying the records.
    std::stable_sort(builds->pointer_begin(), builds->pointer_end(), [](const Build* a, const Build* b) {
        const int32_t rankA = loadRank(a->type());
        const int32_t rankB = loadRank(b->type());
        // Equal ranks fall back to the uid, so the order does not depend on how the server listed
        // them. Type 1 with uid 7 and type 2 with uid 9 have ranks 1 and 0, so uid 9 is created
        // first.
        return rankA != rankB ? rankA < rankB : a->uid() < b->uid();
    });
    // Only in these cases may a building already be destroyed when the base loads. Elsewhere a
    // health near zero is not treated as destruction here.
    const bool countDestroyed = mIsEpicBase || mIsRevenge || mMode == modeReplay;
    const bool editorLayout = hasEditorLayout(info);
    for (const Build& build : *builds) {
        // The editor stands only what its layout has placed, where it placed it.
        Vec2 saved;
        if (editorLayout && !mEditor->getSavedPosition(false, static_cast<int32_t>(build.uid()), saved)) continue;
        // The result may be null for a record that gives no building, and every use below checks
        // for it.
        Building* building = Building::createFromProto(&build, this);
        if (building && editorLayout) building->placeAt(saved);
        if (!building || !countDestroyed || building->getHealth() >= 0.001) continue;
        // Counted in the attack before the building is marked, so the attack sees it while it is
        // not yet flagged as destroyed.
        mAttackInfo->onBuildingDestroyedAtLoad(building);
        building->setDestroyed(true);
    }
    // The totals come after the whole loop, once every building that will stand has been created.
    loadResourceTotals();
    if (mMode == modeOwn) restartProduction(info);
}

// False for an editor base without a preset. loadBuildings() then creates every building without
// asking the editor for a position.
bool StarBase::hasEditorLayout(const game_logic::profile_data::ProfileData& info) const {
    return mMode == modeEditor && info.star_base_presets_size() > 0;
}

void StarBase::loadEditor(const game_logic::profile_data::ProfileData& info) {
    const auto& record = info.star_base();
    if (info.star_base_presets_size() == 0) {
        ZEV_LOG_ERROR("Editor base without a layout preset: the editor stays empty\n");
        return;
    }
    // Only the first preset is read; any others in the profile are left alone.
    mEditor->load(record.builds(), record.decorations(), &info.star_base_presets(0));
}

void StarBase::loadChat(const game_logic::profile_data::ProfileData& info) {
    mChatBanEndTime = static_cast<int32_t>(info.timestamp_banned_in_chat());
    for (const std::string& player : info.ignored_players_in_chat()) {
        // The list has a fixed capacity, and names that no longer fit are dropped.
        if (!mIgnoredChatPlayers.canAdd()) break;
        // At most 63 characters are copied, which leaves room for the terminator in the
        // 64-character string. A longer name is cut, so a comparison with a full name must cut it
        // the same way.
        mIgnoredChatPlayers.add(SimpleString<64>(player.c_str(), static_cast<uint32_t>(std::min<size_t>(player.size(), 63))));
    }
}

// An attack asks for enough background time to cover its whole length plus a reserve. With a
// preview of 30 seconds and a battle of 180 it requests 330. The other modes leave the choice to
// background_run_time.
void StarBase::updateBackgroundRunTime() {
    if (mMode != modeAttack) {
        background_run_time::update();
        return;
    }
    plist::Elem attack = config_reader::document(ctAttack);
    const int32_t seconds = config_reader::getDuration(attack, "preview_time") +
                            config_reader::getDuration(attack, "battle_time") + kExtraBackgroundSeconds;
    app::setBGRunTime(seconds);
}

void StarBase::setDestroyHook(void (*hook)()) { gDestroyHook = hook; }

// A base that ended was left at its end; one destroyed without it (a local one) leaves now.
StarBase::~StarBase() { leave(); }

// Only the call that really ended the base buries it, so a repeated end() cannot queue the same
// object for freeing twice.
void StarBase::end() {
    if (leave()) graveyard::bury(this);
}

// The single teardown, shared by end() and the destructor. endLife() succeeds once, so later calls
// answer false and change nothing.
bool StarBase::leave() {
    if (!endLife()) return false;
    // A script may end the base from a callback of its own step: the queue's walk skips it from now on.
    if (inQueue()) vary::removeFromQueue(this);
    mStarted = false;
    // The teardown tells the scripts nothing.
    if (gDestroyHook) gDestroyHook();
    // Goes before the objects, so that whatever they report while ending finds no listener.
    endListener();
    // The objects end while the parts are still attached to the base; only afterwards does
    // leaveRecords() detach those.
    endObjects();
    leaveRecords();
    // Before the next base is built, which becomes the current one.
    Unlocks::setCurrentStarBase(nullptr);
    return true;
}

// Detaches the parts but does not free them. The base's own pointers keep them until it is
// destroyed, so a script that still holds one does not touch freed memory before the sweep.
void StarBase::leaveRecords() {
    for (lifetime::LiveObject* record : std::initializer_list<lifetime::LiveObject*>{
             mMiniBoosts.get(), mCorporationInfo.get(), mSurfaces.get(), mPremiumAdvisor.get()})
        record->endLife();
    mEditor->leaveBase();
    mHeroesInventory->leaveBase();
    mPlayerInfo->leaveBase();
    mAttackInfo->leaveBase();
    mWarGames->leaveBase();
    mTutorial->leaveBase();
    // The entries are null when construct() never ran, hence the test.
    for (const std::unique_ptr<SpecialOffers>& offers : mSpecialOffers)
        if (offers) offers->leaveBase();
    mInventory->leaveBase();
    mMatchLogList->leaveBase();
    mPlayerRewards->leaveBase();
    mAchievements->leaveBase();
    mMissions->leaveBase();
    mDailyRewards->leaveBase();
    mQuestList->leaveBase();
    mCorporateWars->leaveBase();
}

// Takes the last object again and again instead of iterating, since each end() shortens the list
// and may also shorten others. The loops finish only because end() removes its object from the
// list.
void StarBase::endObjects() {
    // Each end takes its object out of its list; a building and a garbage end their own processes. The objects
    // are freed at the next sweep, touching nothing of the base.
    while (!mGarbages.empty()) mGarbages[mGarbages.size() - 1]->end();
    while (!mDecorations.empty()) mDecorations[mDecorations.size() - 1]->end();
    for (BuildingList& list : mBuildings)
        while (!list.empty()) list.back()->end();
    while (!mProcesses.empty()) mProcesses[mProcesses.size() - 1]->end();
}

const char* StarBase::getModeName(int32_t mode) {
    if (mode < 0 || mode >= numStarBaseModes) {
        ZEV_ASSERT(mode < numStarBaseModes);
        return "";
    }
    return gModeNames[mode];
}

bool StarBase::updateIdleTimer() {
    const bool enabled = mMode != modeAttack && mMode != modeReplay;
    platform::setIdleTimerEnabled(enabled);
    return enabled;
}

bool StarBase::isItMyBase() const {
    const char* id = account_new::getId();
    return id && std::strcmp(id, mPlayerId.c_str()) == 0;
}

// An index out of range gives an empty string and never null. The pointer belongs to the list, so
// copy the text to keep it.
const char* StarBase::getIgnoredChatPlayer(int32_t index) const {
    if (index < 0 || index >= getIgnoredChatPlayersCount()) return "";
    return mIgnoredChatPlayers[static_cast<uint32_t>(index)].c_str();
}

// The base takes over the listener and ends the previous one. Passing null just removes it.
void StarBase::setListener(GameAPIEventHandler* listener) {
    // Without this test, setting the current listener a second time would end and bury the very
    // object being installed.
    if (listener == mListener) return;
    // The old one may be in the middle of the call that replaces it.
    endListener();
    mListener = listener;
    // An ended base tells nobody: a listener given to it afterwards ends at once.
    if (hasEnded()) endListener();
}

void StarBase::endListener() {
    if (!mListener) return;
    // A frame below may still be in one of its calls: it calls nobody from now on and is freed at the sweep.
    mListener->end();
    graveyard::bury(mListener);
    // Cleared at once, so a second call returns at the top and does not bury the listener again.
    mListener = nullptr;
}

// Must not be called while the base is already queued. The answer tells whether the queue took it,
// and the settings hear of the start only in that case.
bool StarBase::start() {
    // A frame below a script that ended the base may still go on to start it.
    if (hasEnded()) return false;
    ZEV_ASSERT(!inQueue());
    mStarted = vary::addToQueue(this, game_queues::kGameAPIQueue);
    ZEV_ASSERT(mStarted);
    if (mStarted) mSettings->onBaseStarted();
    return mStarted;
}

// The counterpart of start(), for a base that will go on living. leave() takes the base off the
// queue itself, because it may be ending a base that was never started.
void StarBase::stop() {
    ZEV_ASSERT(mStarted && inQueue());
    vary::removeFromQueue(this);
    mStarted = false;
}

const char* StarBase::getPlayerName() const { return mPlayerInfo->getName(); }

// Narrows the attack's status to the few stages that outside code distinguishes; all remaining
// statuses become other.
StarBase::AttackStage StarBase::getAttackStage() const {
    switch (mAttackInfo->getStatus()) {
        case AttackInfo::sInvalid: return AttackStage::none;
        case AttackInfo::sGoingToBattle: return AttackStage::goingToBattle;
        case AttackInfo::sFinishing: return AttackStage::finishing;
        default: return AttackStage::other;
    }
}

int32_t StarBase::getDevAttackStarPort(int32_t group) const { return mDevAttackGroups->getGroupId(group); }

int32_t StarBase::getWarStarBaseId() const { return mCorporateWars->selectedBase(); }

// Derives two times. The real one is measured between updates, the first counting from
// construction, and scaled by the queue's speed: 250 ms at speed 2 gives 0.5 seconds. The dt from
// the queue is passed on unchanged.
bool StarBase::update(float dt) {
    uint64_t now = 0;
    const double elapsedMs = zev_time::getElapsedMs(mLastStepTicks, &now);
    // Stored before the step runs, so the time that the step itself takes is counted in the next
    // one.
    mLastStepTicks = now;
    const float speed = inQueue() ? vary::getQueueSpeed(_getQueue()) : 1.0f;
    step(static_cast<float>(elapsedMs * 0.001) * speed, dt);
    return true;
}

// The shield, the processes and the premium advisor run on real time; the missions, daily rewards
// and attack run on dt. Use the same distinction when adding a part.
void StarBase::step(float real, float dt) {
    // Each part may reach the scripts, and a script may end the base (release or replace it): the parts after
    // it are then skipped.
    using Part = void (*)(StarBase& base, float real, float dt);
    // The table fixes the order of the parts. The lambdas capture nothing, so they convert to
    // plain function pointers, and everything they need must come in as arguments.
    static constexpr Part kParts[] = {
        [](StarBase& base, float real, float) { base.mShield->update(real); },
        [](StarBase& base, float real, float) {
            if (base.mMode == modeOwn) base.stepProcesses(real);
        },
        [](StarBase& base, float real, float) {
            if (base.mMode == modeOwn) base.mPremiumAdvisor->update(real);
        },
        [](StarBase& base, float, float dt) {
            if (base.mMode == modeOwn && base.mMissions->isValid()) base.mMissions->update(dt);
        },
        [](StarBase& base, float, float dt) {
            if (base.mMode == modeOwn && base.mDailyRewards->isValid()) base.mDailyRewards->update(dt);
        },
        [](StarBase& base, float, float) {
            // When the drones report a change, every process gets another chance to attach one.
            if (base.mMode == modeOwn && base.mDrones->update())
                base.forEachProcess([](Process& process) { process.attachDrone(); });
        },
        [](StarBase& base, float, float dt) {
            // The comparison relies on the order of the enum: a status added between sInited and
            // sFinished is updated as well.
            const AttackInfo::Status status = base.mAttackInfo->getStatus();
            if (status >= AttackInfo::sInited && status <= AttackInfo::sFinished) base.mAttackInfo->update(dt);
        },
        [](StarBase& base, float, float) { base.mMiniBoosts->update(); },
    };
    for (Part part : kParts) {
        // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
        if (hasEnded()) return;
        // The base may have ended when this returns. Its memory is still readable until the sweep,
        // which is what makes the check at the top of the next round possible.
        part(*this, real, dt);
    }
}

// The one way to walk the processes when a call may change the list or end the base. Naming this
// as an owner stops the walk once the base has ended.
template <class Fn>
void StarBase::forEachProcess(Fn fn) {
    // A new process waits for the next walk; ended ones stay readable until the next sweep.
    lifetime::forEachStanding(mProcesses, [&fn](Process* process) { fn(*process); }, {this});
}

void StarBase::stepProcesses(float real) {
    forEachProcess([this, real](Process& process) { updateProcess(&process, real); });
}

// Each process first attaches the drone it may already have, and then the drones may assign it
// one.
void StarBase::attachDrones() {
    forEachProcess([this](Process& process) {
        process.attachDrone();
        mDrones->assignDrone(&process);
    });
}

// The profile holds the base by a more general type. Null stays null through the cast, so callers
// must check for a base that is not loaded.
StarBase* profile::getStarBase() { return static_cast<StarBase*>(getLoadedBase()); }

// The old base is released first because its teardown clears the current base of Unlocks. Done
// after the new one was built, that would wipe out what the new constructor had set.
StarBase* profile::createStarBase(game_logic::profile_data::ProfileData& answer) {
    if (getLoadedBase()) releaseStarBase();
    auto* base = new StarBase(&answer);
    // The profile learns of the base only once it is fully loaded. Code that runs during
    // construct() therefore cannot reach it through getStarBase().
    setStarBase(base, answer.star_base().next_action_index());
    return base;
}

}  // namespace gameAPI
