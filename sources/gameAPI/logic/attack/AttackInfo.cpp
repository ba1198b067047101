// The attack's life: load, the status machine with its countdowns, the start and finish exchanges with the
// server, and the battle log set up as recorder or player.
#include "sources/gameAPI/logic/attack/AttackInfo.h"

#include <algorithm>
#include <string>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/logic/Revenge/Revenge.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"

namespace gameAPI {
namespace {

// Durations come from the attack configuration at each call and are not cached here; the preview,
// the battle and the mercenaries' cooldown share this reader.
int32_t configSeconds(const char* key) {
    return config_reader::getDuration(config_reader::document(ctAttack), key);
}

bool isLeagueRoundTutorial() { return getCurrentUnlocks().getState(Unlocks::LEAGUE_ROUND) == Unlocks::TUTORIAL; }

// One counter for the whole process, not per attack. startBattle() raises it and nothing in this
// file lowers it.
uint32_t gBattlesBegun = 0;

}  // namespace

AttackInfo::AttackInfo(StarBase* starBase) : mStarBase(starBase), mPlayerInfo(starBase, false) {
    ZEV_ASSERT(starBase);
}

AttackInfo::~AttackInfo() { leaveBase(); }

void AttackInfo::leaveBase() {
    // Its handles answer gone from now on, and those of the attacker's record, heroes, modules and match log;
    // the base's listener has already ended, so the scripts hear nothing of it.
    endLife();
    // The status tells which subscriptions may still be open: the finish reply while finishing,
    // the loading and start events while going to battle. They are registered with this object's
    // pointer, so they must end before it does.
    if (mStatus == sFinishing) event::unsubscribe(EVENT_ATTACK_FINISHED, this);
    if (mStatus == sGoingToBattle) {
        event::unsubscribe(EVENT_ATTACK_STARTED, this);
        event::unsubscribe(EVENT_RESOURCES_LOADING_FINISHED, this);
    }
    mAttackLog.leaveBase();
    mPlayerInfo.leaveBase();
    mHeroes.leaveBase();
    if (mAttackerInventory) mAttackerInventory->leaveBase();
    mMatchLog.leaveBase();
}

bool AttackInfo::isReplay() const { return mStarBase && mStarBase->getMode() == gameAPI::modeReplay; }

bool AttackInfo::isLiveAttack() const { return mStarBase && mStarBase->getMode() == gameAPI::modeAttack; }

// Setting the current status again fires nothing. The new status is stored before the event, so
// handlers already read it. A handler may end the base, which is why later work is chained through
// runWhileStands().
void AttackInfo::setStatus(Status status) {
    if (status == mStatus) return;
    mStatus = status;
    event::fire(EVENT_ATTACK_STATUS_CHANGED, nullptr);
}

// The log gets the time at every call, the listener only when the whole second changes: 12.9 to
// 12.1 is silent, 12.1 to 11.9 reports. Both get at least 0, while mTimer keeps the raw value,
// even a negative one.
void AttackInfo::setTimer(float seconds) {
    const float shown = seconds < 0 ? 0 : seconds;
    mAttackLog.logBattleTime(shown);
    const bool changed = static_cast<int32_t>(seconds) != static_cast<int32_t>(mTimer);
    mTimer = seconds;
    if (changed && mStarBase && mStarBase->getListener()) mStarBase->getListener()->onBattleTimerSecondsChanged(shown);
}

// Army 0 is the attacker's own units, 1 reinforcements, 2 mercenaries and 3 daily units. Only army
// 0 is tied to star ports, by turning the uid into an index of mStarports; an unknown uid leaves
// -1. The first refused group ends the load, and groups added before it stay.
bool AttackInfo::loadArmy(int32_t army,
                          const google::protobuf::RepeatedPtrField<game_logic::units::UnitAttack>& units) {
    for (const auto& unit : units) {
        int32_t starport = -1;
        if (army == 0 && unit.has_star_port_uid()) {
            for (size_t i = 0; i < mStarports.size(); ++i)
                if (mStarports[i].uid == unit.star_port_uid()) starport = static_cast<int32_t>(i);
        }
        if (!addUnitGroup(army, units::fromProto(unit.type()), static_cast<int32_t>(unit.level()),
                          static_cast<int32_t>(unit.count()), starport))
            return false;
    }
    return true;
}

// Shared by load() and loadReplay(), so a live attack and its replay read the record alike. The
// order matters: star ports come before army 0, whose units look them up.
bool AttackInfo::loadRecord(const game_logic::profile_data::AttackModeData& data) {
    if (!mPlayerInfo.load(data.attacker_info())) return false;
    mAttackerHQLevel = static_cast<int32_t>(data.hq_level());
    if (data.has_grab_resource_percent()) {
        mStoragesGrabPercent = static_cast<int32_t>(data.grab_resource_percent().storage_percent());
        mMinesGrabPercent = static_cast<int32_t>(data.grab_resource_percent().mine_percent());
    }
    const int64_t now = GSProtocol::getServerTimeCurrent();
    const float maxCooldown = static_cast<float>(getInfo_MercenrariesCooldownTime());
    for (const auto& port : data.star_ports()) {
        // Ports beyond the limit are dropped, and units that name one of them get index -1.
        if (mStarports.size() >= kMaxStarports) break;
        Starport starport{port.uid(), static_cast<int32_t>(port.units_capacity()), 0};
        if (port.has_mercenaries_cooldown_end())
            starport.mercenariesCooldown =
                std::clamp(static_cast<float>(static_cast<int64_t>(port.mercenaries_cooldown_end()) - now), 0.0f,
                           maxCooldown);
        mStarports.push_back(starport);
    }
    if (!loadArmy(0, data.units())) return false;
    if (!mStarports.empty()) chooseStarport();
    if (!loadArmy(1, data.reinforcement_units()) || !loadArmy(3, data.daily_units()) ||
        !loadArmy(2, data.mercenary_units()))
        return false;
    for (const auto& tech : data.technologies())
        if (!addTechGroup(0, techs::fromProto(tech.type()), static_cast<int32_t>(tech.level()),
                          static_cast<int32_t>(tech.count())))
            return false;
    if (data.has_premium_adviser()) {
        mPremiumAdvisor.load(data.premium_adviser());
        // The loot factor is copied here at load, so the advisor's time running out later does not
        // change it by itself.
        mLootFactor = mPremiumAdvisor.getLootIncreaseCoeff();
    }
    // Reads at most four entries, the size this loop and the next assume. A shorter list leaves
    // the remaining slots as they were.
    for (int32_t i = 0; i < 4 && i < data.trophies_by_stars_size(); ++i) mTrophiesByStars[i] = data.trophies_by_stars(i);
    for (int32_t i = 0; i < 4 && i < data.war_points_by_stars_size(); ++i)
        mWarPointsByStars[i] = data.war_points_by_stars(i);
    // 0 marks a missing time. startBattle() resumes an interrupted battle only when both times are
    // positive and in order.
    mBattleTimeStart = data.has_battle_begin() ? static_cast<int32_t>(data.battle_begin()) : 0;
    mBattleTimeEnd = data.has_battle_end() ? static_cast<int32_t>(data.battle_end()) : 0;
    // A record without this field counts as having a next target, and one without timer_enabled
    // below as timed.
    mHasNext = data.has_has_next() ? data.has_next() : true;
    mIgnoreLootCoef = data.has_ignore_resource_loot_coef() && data.ignore_resource_loot_coef();
    mTimerEnabled = data.has_timer_enabled() ? data.timer_enabled() : true;
    if (data.has_corporation_info())
        mAttackerCorporationLoaded = mAttackerCorporation.load(data.corporation_info());
    if (data.has_modules() && mStarBase) {
        mAttackerInventory = std::make_unique<Inventory>(mStarBase);
        mAttackerInventory->load(&data.modules());
    }
    return true;
}

// Accepts only a base in attack mode. The status becomes sInited last, after the record, recorder
// and heroes are in place, because that change notifies listeners and opens the way to
// startPreview().
bool AttackInfo::load(const game_logic::profile_data::AttackModeData& data) {
    if (!isLiveAttack()) {
        ZEV_ASSERT(mStarBase && mStarBase->getMode() == gameAPI::modeAttack);
        return false;
    }
    if (!loadRecord(data) || !mAttackLog.setupRecorder()) return false;
    // Keeps at most 511 characters of the text.
    if (data.has_attack_text()) mQuerySession = data.attack_text().substr(0, 511);
    if (data.has_can_search_other()) mCanSearchOther = data.can_search_other();
    // Hero types start at 1 and the availability slots at 0. Only a hero that loadHero() accepted
    // marks its slot.
    for (const auto& hero : data.heroes())
        if (mHeroes.loadHero(hero)) mHeroAvailable[hero.hero_type() - 1] = true;
    // Set after the star port is chosen, as in the replay of the same record, so both land the same port's army.
    mAllowEmptyStarports = data.has_select_empty_star_ports() && data.select_empty_star_ports();
    setStatus(sInited);
    return true;
}

bool AttackInfo::loadReplay(const game_logic::profile_data::AttackModeData& data, const void* battleLog,
                            uint32_t length) {
    if (!isReplay()) {
        ZEV_ASSERT(mStarBase && mStarBase->getMode() == gameAPI::modeReplay);
        return false;
    }
    if (!loadRecord(data) || !mAttackLog.setupPlayer(battleLog, length)) return false;
    // Replayed heroes come back at their levels; none of them may be landed by the player.
    for (const auto& hero : data.heroes()) mHeroes.loadHero(hero);
    mAllowEmptyStarports = true;
    setStatus(sInited);
    return true;
}

// Buildings are prepared before the status event, so its handlers meet them ready. The countdown
// starts last, from preview_time.
bool AttackInfo::startPreview() {
    // A base that ended attacks no more; the stages below refuse it too.
    if (mStarBase->hasEnded()) return false;
    if (mStatus != sInited) {
        ZEV_ASSERT(mStatus == sInited);
        return false;
    }
    for (int32_t type = 0; type < Building::numBuildingTypes; ++type)
        if (const StarBase::BuildingList* buildings = mStarBase->getBuildingsOfType(type))
            for (Building* building : *buildings) building->onAttackPrepare();
    setStatus(sPreview);
    setTimer(static_cast<float>(configSeconds("preview_time")));
    return true;
}

// Leaves the preview. A live attack then waits for its resources and the server's confirmation,
// while a replay starts at once. True means only that the preview was left, not that the battle
// has begun.
bool AttackInfo::goToBattle() {
    if (mStarBase->hasEnded()) return false;
    if (mStatus != sPreview) {
        ZEV_ASSERT(mStatus == sPreview);
        return false;
    }
    // The scripts hear the status; a handler may end the base, and the battle then neither loads nor starts.
    mStarBase->runWhileStands([this] { setStatus(sGoingToBattle); },
                              [this] {
                                  if (isLiveAttack()) {
                                      mStartConfirmed = false;
                                      // Subscribed before the listener is told to load, so a load
                                      // that ends inside that very call is still heard.
                                      event::subscribe(EVENT_RESOURCES_LOADING_FINISHED, this);
                                      if (mStarBase->getListener()) mStarBase->getListener()->onLoadingAttackStart();
                                  } else if (isReplay()) {
                                      startBattle();
                                  }
                              });
    return true;
}

// Drives the two exchanges with the server. Each branch unsubscribes from its event first, so one
// subscription handles one event.
void AttackInfo::onEvent(unsigned char event, void* data) {
    if (event == EVENT_RESOURCES_LOADING_FINISHED) {
        event::unsubscribe(EVENT_RESOURCES_LOADING_FINISHED, this);
        // The payload is a failure flag: true means loading failed, while false or no payload
        // counts as loaded.
        mResourcesLoaded = !(data && *static_cast<bool*>(data));
        // Subscribed before the request, so an early confirmation is not missed. If the request
        // cannot be made, the subscription is taken back and an error event goes out.
        event::subscribe(EVENT_ATTACK_STARTED, this);
        if (mResourcesLoaded) {
            const Starport* port = getStarport(mSelectedStarport);
            // -1 tells the request that no star port is selected.
            const int32_t uid = mSelectedStarport >= 0 && port ? static_cast<int32_t>(port->uid) : -1;
            if (!profile::requestAttackStart(uid)) {
                event::unsubscribe(EVENT_ATTACK_STARTED, this);
                event::fire(EVENT_GS_REQUEST_ERROR, nullptr);
            }
        }
        checkStartPair();
    } else if (event == EVENT_ATTACK_STARTED) {
        event::unsubscribe(EVENT_ATTACK_STARTED, this);
        mStartConfirmed = true;
        checkStartPair();
    } else if (event == EVENT_ATTACK_FINISHED) {
        event::unsubscribe(EVENT_ATTACK_FINISHED, this);
        if (mStatus != sFinishing) {
            ZEV_ASSERT(mStatus == sFinishing);
            return;
        }
        const auto* response = static_cast<const GSProtocol::Response*>(data);
        game_logic::pvp_match::PVPMatch match;
        // An empty or unreadable reply leaves the match log unloaded, but the attack still reaches
        // sFinished.
        if (response && response->data && response->dataSize > 0 &&
            match.ParseFromArray(response->data, static_cast<int>(response->dataSize)))
            mMatchLog.load(match);
        setStatus(sFinished);
    }
}

// Starts the battle once both the resources and the confirmation are there, whichever came last.
// The flags are cleared first, so one pair starts one battle.
void AttackInfo::checkStartPair() {
    if (!mStartConfirmed || !mResourcesLoaded) return;
    mStartConfirmed = false;
    mResourcesLoaded = false;
    startBattle();
}

uint32_t AttackInfo::getBattlesBegun() { return gBattlesBegun; }

bool AttackInfo::startBattle() {
    if (mStarBase->hasEnded()) return false;
    if (mStatus != sGoingToBattle) {
        ZEV_ASSERT(mStatus == sGoingToBattle);
        return false;
    }
    // The scripts hear the status, the loading's end and the timer; a handler may end the base that holds this
    // record: its battle then neither counts, times nor records, and the start still answers true.
    bool played = true;
    // The steps run in this order: status, building count, listener, timer, log. The log comes
    // last because it takes its length from the timer set just before.
    mStarBase->runWhileStands(
        [this] { setStatus(sBattle); },
        [this] {
            // Room for a battle's landings, taken when one begins rather than with every base.
            mSpawnedUnits.reserve(128);
            ++gBattlesBegun;
            mBuildingsToDestroy = 0;
            for (int32_t type = 0; type < Building::numBuildingTypes; ++type)
                if (const StarBase::BuildingList* buildings = mStarBase->getBuildingsOfType(type))
                    for (const Building* building : *buildings)
                        if (!building->isExcludedFromDestruction()) ++mBuildingsToDestroy;
        },
        [this] {
            if (isLiveAttack() && (mTimerEnabled || profile::isRevenge() || isLeagueRoundTutorial()) &&
                mStarBase->getListener())
                mStarBase->getListener()->onLoadingAttackFinish();
        },
        [this] {
            // An interrupted battle goes on with the rest of its time: a begin of 1000 and an end
            // of 1120 set 120 seconds. Otherwise the full battle_time applies.
            const bool interrupted = mBattleTimeStart > 0 && mBattleTimeEnd > 0 && mBattleTimeStart < mBattleTimeEnd;
            setTimer(static_cast<float>(interrupted ? mBattleTimeEnd - mBattleTimeStart
                                                    : configSeconds("battle_time")));
        },
        [this, &played] {
            if (mAttackLog.getMode() == AttackLog::modePlayer) {
                // The player receives the length in whole seconds, and the timer then follows the
                // log's own time. A log that fails to start makes startBattle() return false, with
                // the status already at sBattle.
                played = mAttackLog.startPlaying(static_cast<int32_t>(mTimer));
                if (played) setTimer(mAttackLog.getBattleTime());
            } else if (mAttackLog.getMode() == AttackLog::modeRecorder && mTimerEnabled) {
                mAttackLog.startRecording(static_cast<int32_t>(mTimer));
            }
        });
    return played;
}

// Without a timer nothing here runs, the mercenaries' cooldowns included.
void AttackInfo::update(float dt) {
    if (!mTimerEnabled) return;
    // A script may end the base at the timer's call: its countdown then goes no further.
    if (mStatus == sPreview) {
        const bool counted = mStarBase->runWhileStands([this, dt] { setTimer(mTimer - dt); },
                                                       [this] {
                                                           // A war attack does not leave the preview by
                                                           // timeout, so its raw timer may run below 0 while
                                                           // listeners keep getting 0.
                                                           if (mTimer > 0 || profile::isWarAttack()) return;
                                                           setTimer(0);
                                                           goToBattle();
                                                       });
        if (!counted) return;
    } else if (mStatus == sBattle) {
        // A replay reads its time from the log rather than from the frame step, so the shown time
        // stays with the playback.
        const bool counted =
            mStarBase->runWhileStands([this, dt] { setTimer(isReplay() ? mAttackLog.getBattleTime() : mTimer - dt); },
                                      [this] {
                                          // The two tutorials have no time limit. A replay that
                                          // reaches 0 has its timer set to 0 but is not finished
                                          // from here.
                                          if (mTimer > 0 || Revenge::isTutorial() || isLeagueRoundTutorial()) return;
                                          setTimer(0);
                                          if (!isReplay()) finishBattle("time_out");
                                      });
        if (!counted) return;
    }
    // Cooldowns run down in every status. The small threshold skips remainders too short to
    // matter, and the maximum stops them at 0.
    for (Starport& port : mStarports)
        if (port.mercenariesCooldown > 0.001f) port.mercenariesCooldown = std::max(port.mercenariesCooldown - dt, 0.0f);
}

// Outside a battle this returns false without asserting, so a second call after the first finish
// does nothing. The log is closed first, before the status and timer change.
bool AttackInfo::finishBattle(const char* reason) {
    if (mStarBase->hasEnded() || mStatus != sBattle) return false;
    if (mAttackLog.getMode() == AttackLog::modePlayer) {
        if (mAttackLog.getStatus() == AttackLog::sPlaying) mAttackLog.stopPlaying();
    } else {
        mAttackLog.finishRecording();
    }
    // The scripts hear the status, the timer and the two questions; a script that ends the base that holds this
    // record (its memory stays until the frame's end) ends the finish there: it is neither asked further nor sent.
    std::string stats;
    std::string alive;
    bool sent = true;
    mStarBase->runWhileStands(
        [this] { setStatus(sFinishing); },
        [this] {
            const int32_t battleTime = configSeconds("battle_time");
            // Must come before the timer is cleared. With 180 configured and 45.7 left, 45 is
            // subtracted and 135 is sent. A battle resumed with 120 of 180 seconds therefore
            // counts the 60 already gone.
            mBattleTime = std::clamp(battleTime - static_cast<int32_t>(mTimer), 0, std::max(battleTime, 0));
            setTimer(0);
        },
        [this] { return isLiveAttack() || isReplay(); },
        [this, &stats] {
            if (isLiveAttack()) stats = callLuaFunc<std::string>(nullptr, "getBattleAnalyticsString");
        },
        [this, &alive] {
            if (isLiveAttack()) alive = callLuaFunc<std::string>(nullptr, "getBattleAliveUnitsString");
        },
        [&] {
            // A replay has nothing to send: it finishes at once and puts the game speed back to
            // normal.
            if (isReplay()) {
                setStatus(sFinished);
                game_state::setGameSpeed(1.0f);
                return;
            }
            // Subscribed before sending, so a reply during the call is caught; a request that
            // fails drops the subscription again.
            event::subscribe(EVENT_ATTACK_FINISHED, this);
            sent = profile::requestAttackFinish(mResultFlag, stats.c_str(), alive.c_str(), reason ? reason : "",
                                                mBattleTime);
            if (!sent) event::unsubscribe(EVENT_ATTACK_FINISHED, this);
        });
    return sent;
}

// A building type without an entry yields 0 percent.
int32_t AttackInfo::getInfo_resourceLootPercent(int32_t buildingType) {
    using namespace config_reader;
    plist::Elem percents = document(ctAttack).getElem("resource_loot_percent");
    return percents.getElem(Building::getTypeName(static_cast<Building::BuildingType>(buildingType))).getInt(0);
}

int32_t AttackInfo::getInfo_MercenrariesCooldownTime() { return configSeconds("mercenaries_cooldown"); }

}  // namespace gameAPI
