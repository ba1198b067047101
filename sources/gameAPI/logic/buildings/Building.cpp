/*
 * Keeps the state of one placed building (level, health, position and up to two running processes)
 * and changes it on loading, damage, moves, expiry and developer commands. Setting a level refills
 * the health from the configuration, so any stored damage has to be applied after the level, as
 * load does. Moves and developer commands change the building first and queue the matching
 * protocol action afterwards, and a refused change queues nothing. The process pointers are
 * cleared by forgetProcess when a process ends, so they are tested before use.
 */
#include "sources/gameAPI/logic/buildings/Building.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/processes/LimitedTimeProcess.h"
#include "sources/gameAPI/logic/processes/UpgradeProcess.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/map_coords.h"

namespace {

// One flag for the whole program. While true, applyDamage skips both the game mode check and the
// battle status check, though the building still needs a base.
bool gIgnoreDamageRestrictions = true;

using gameAPI::protocol::ActionParam;

// "objUID", "x", "y" of a position action.
void queuePositionAction(const gameAPI::Building& building, bool developer) {
    const ActionParam params[] = {
        ActionParam::makeInt("objUID", building.getUID()),
        ActionParam::makeInt("x", mapCoordToProto(building.getPosition().x)),
        ActionParam::makeInt("y", mapCoordToProto(building.getPosition().y)),
    };
    constexpr int32_t kStarBaseSetPosition = 4;
    constexpr int32_t kDeveloperSetPosition = 3;
    constexpr int32_t kEditorSetPosition = 0;
    // The developer request is tested first, so it goes out as a developer action even on a base
    // in editor mode; the base's mode decides only for the other moves.
    if (developer) {
        gameAPI::protocol::addDeveloperAction(kDeveloperSetPosition, params, 3);
    } else if (building.getStarBase()->getMode() == gameAPI::modeEditor) {
        gameAPI::protocol::addEditorAction(kEditorSetPosition, params, 3);
    } else {
        gameAPI::protocol::addStarBaseAction(kStarBaseSetPosition, params, 3);
    }
}

void queueDeveloperAction(const gameAPI::Building& building, int32_t action) {
    const ActionParam uid = ActionParam::makeInt("objUID", building.getUID());
    gameAPI::protocol::addDeveloperAction(action, &uid, 1);
}

bool inDeveloperMode(const gameAPI::Building& building) {
    const bool developer = building.getStarBase() && building.getStarBase()->isDeveloper();
    if (!developer) __zev_assert(__FILE__, __LINE__, "getStarBase() && getStarBase()->isDeveloper()");
    return developer;
}

// The build's health percent within 0..100; a value that is no finite number counts as full health.
float healthPercentOf(const game_logic::builds::Build& info) {
    const float percent = info.health_percent();
    // The finite test comes before the clamp, which has no defined answer for NaN. So 130 becomes
    // 100, -5 becomes 0, and NaN or an infinity becomes 100.
    const float taken = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 100.0f;
    // NaN is unequal even to itself, so a replaced NaN is logged as well.
    if (taken != percent)
        ZEV_LOG_ERROR("Build %u has the health percent %g, taken as %g\n", info.uid(), double(percent), double(taken));
    return taken;
}

}  // namespace

namespace gameAPI {

Building::Building(int32_t uid, StarBase* starBase) : BaseObjectUID("building", uid, starBase) {}

void Building::leaveBase() {
    mStarBase->endProcessesOf(this);
    if (mListed) mStarBase->removeBuilding(this);
}

void Building::forgetProcess(const Process* process) {
    if (process == mUpgradeProcess) mUpgradeProcess = nullptr;
    if (process == mLimitedTimeProcess) mLimitedTimeProcess = nullptr;
}

bool Building::keepIfPlaceable(Building* building) {
    if (checkEstablishHere(building->getPosition(), getFootprintSize(building->getBuildingType()))) return true;
    lifetime::end(building);
    return false;
}

void Building::setIgnoreDamageRestrictions(bool ignore) { gIgnoreDamageRestrictions = ignore; }
bool Building::getIgnoreDamageRestrictions() { return gIgnoreDamageRestrictions; }

// A finished process can still be attached for a while; it counts as holding no drone, and
// droneUID and isUpgrading apply the same test.
bool Building::hasDrone() const {
    return mUpgradeProcess && !mUpgradeProcess->isFinished() && mUpgradeProcess->hasDrone();
}

int32_t Building::droneUID() const {
    return mUpgradeProcess && !mUpgradeProcess->isFinished() ? mUpgradeProcess->getDroneUID() : -1;
}

bool Building::load(const game_logic::builds::Build* info) {
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    mPosition = protoPosToMap(info->position().x(), info->position().y());
    // Must come before the health below, since setLevel resets the health to the level's maximum.
    setLevel(static_cast<int32_t>(info->level()));
    const StarBase* base = mStarBase;
    // The stored percent counts only in these modes; in the others the health stays as setLevel
    // left it.
    const bool keepsDamage = base->getMode() == gameAPI::modeOwn || base->isRevenge() || base->isEpicBase() ||
                             (base->getMode() == gameAPI::modeReplay && base->getReplayType() == StarBase::kReplayRevenge);
    // The percent is cut to a whole number before use, so 57.9 is applied as 57.
    if (keepsDamage) setHealthPercent(static_cast<float>(static_cast<int32_t>(healthPercentOf(*info))));
    if (info->has_upgrade_process()) {
        // The member is assigned here only once the process has loaded. A process that fails to
        // load is ended on the spot, and the false answer makes createFromProto end the building
        // too.
        auto* process = static_cast<UpgradeProcess*>(Process::create(Process::tUpgrade, mStarBase, this));
        if (!process) return false;
        if (!process->load(info->upgrade_process())) {
            lifetime::end(process);
            return false;
        }
        mUpgradeProcess = process;
    }
    if (info->has_limited_time_process()) {
        auto* process = static_cast<LimitedTimeProcess*>(Process::create(Process::tLimitedTime, mStarBase, this));
        if (!process) return false;
        if (!process->load(info->limited_time_process())) {
            lifetime::end(process);
            return false;
        }
        mLimitedTimeProcess = process;
    }
    return true;
}

void Building::updateLevelParams() {
    // A level change wipes out earlier damage, because the health goes straight to the new
    // maximum.
    mMaxHealth = getInfo_health(getBuildingType(), mLevel);
    mHealth = mMaxHealth;
}

int32_t Building::getHealthPercent() const {
    ZEV_ASSERT(mMaxHealth > 0);
    if (mMaxHealth <= 0) return 0;
    // Truncates, so 5 of 1000 gives 500 / 1000 = 0 although the building still has health;
    // applyDamage counts that same health as 1 percent.
    return std::clamp(static_cast<int32_t>(mHealth * 100) / mMaxHealth, 0, 100);
}

bool Building::setLevel(int32_t level) {
    const int32_t maxLevel = getMaxLevel();
    // Level 0 is valid: createNew puts a building there while its construction runs as the upgrade
    // to level 1.
    if (level < 0 || level > maxLevel) {
        ZEV_ASSERT(level >= 0 && level <= maxLevel);
        return false;
    }
    mLevel = level;
    updateLevelParams();
    return true;
}

bool Building::setHealth(int32_t health) {
    ZEV_ASSERT(health >= 0 && health <= mMaxHealth);
    // The inner max keeps the bounds in order, as clamp is undefined when the upper one is below
    // the lower.
    mHealth = std::clamp(health, 0, std::max(mMaxHealth, 0));
    return true;
}

bool Building::setHealthPercent(float percent) {
    ZEV_ASSERT(percent >= 0 && percent <= 100);
    const int32_t health = static_cast<int32_t>(percent * static_cast<float>(mMaxHealth) * 0.01f);
    mHealth = std::clamp(health, 0, std::max(mMaxHealth, 0));
    return true;
}

// Negative damage heals. The attack info is told the whole percents lost, where any health above
// zero counts as at least 1. Both sides of the difference round alike, so hits that take a
// building from full health to zero add up to exactly 100.
bool Building::applyDamage(double damage) {
    StarBase* base = mStarBase;
    const bool isValidGameMode =
        base && (base->getMode() == gameAPI::modeAttack || base->getMode() == gameAPI::modeReplay ||
                 gIgnoreDamageRestrictions);
    if (!isValidGameMode) {
        ZEV_ASSERT(isValidGameMode);
        return false;
    }
    // Zero health is final here: neither more damage nor healing gets past this line.
    if (mHealth <= 0 || mMaxHealth <= 0) return false;
    if (!gIgnoreDamageRestrictions && base->getAttackInfo().getStatus() != AttackInfo::sBattle) return false;
    // With 4 of 1000 left this is 0 raised to 1, so the hit that destroys the building still
    // reports 1 - 0 = 1 percent.
    const int32_t before = std::max(static_cast<int32_t>(mHealth * 100 / mMaxHealth), 1);
    // Healing a building that is already full changes nothing and is not reported; the tolerance
    // absorbs rounding in the fractional health.
    if (damage < 0 && std::abs(mHealth - mMaxHealth) <= 0.001) return false;
    mHealth -= damage;
    if (mHealth <= 0.001) mHealth = 0;
    if (mHealth >= mMaxHealth) mHealth = mMaxHealth;
    int32_t after = static_cast<int32_t>(mHealth * 100 / mMaxHealth);
    if (after < 1 && mHealth > 0) after = 1;
    // The percent is what was really lost, while the damage is passed on as requested, even beyond
    // the health that was left.
    base->getAttackInfo().onBuildingDamaged(this, before - after, static_cast<float>(damage));
    return true;
}

bool Building::isUpgrading() const { return mUpgradeProcess && !mUpgradeProcess->isFinished(); }

bool Building::onLimitedTimeProcessFinished(LimitedTimeProcess* timeProcess) {
    if (hasEnded()) return false;
    // Only the process this building holds may expire it; null or another process asserts and
    // changes nothing.
    if (!timeProcess || mLimitedTimeProcess != timeProcess) {
        ZEV_ASSERT(timeProcess && mLimitedTimeProcess == timeProcess);
        return false;
    }
    // The finishing process is destroyed by its caller.
    mLimitedTimeProcess = nullptr;
    expire();
    return true;
}

bool Building::removeSelf() {
    if (hasEnded() || mExpiring) return false;
    expire();
    return true;
}

// The scripts hear of the end while the building still stands (its handles and its UID answer it), and it ends
// after the call; an end asked for during the call (a sale, the base's teardown) happens at once instead.
void Building::expire() {
    if (hasEnded() || mExpiring) return;
    mExpiring = true;
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onBuildingExpired(mUID);
    end();
}

bool Building::setPosition(const Vec2& position) { return moveTo(position, false); }

bool Building::moveTo(const Vec2& position, bool developer) {
    if (hasEnded()) return false;
    // Compares whole cells, so going from 4.2 to 4.9 is no move and queues nothing, while 4.9 to
    // 5.0 is one.
    if (static_cast<int32_t>(position.x) == static_cast<int32_t>(mPosition.x) &&
        static_cast<int32_t>(position.y) == static_cast<int32_t>(mPosition.y))
        return false;
    // Stored before queuing, because queuePositionAction reads the coordinates back from the
    // building.
    mPosition = position;
    queuePositionAction(*this, developer);
    return true;
}

bool Building::isLimitedTimeBuilding() const {
    if (!isLimitedTimeType(getBuildingType())) return false;
    // The type alone decides the answer; a missing process is asserted but does not change it.
    ZEV_ASSERT(mLimitedTimeProcess != nullptr);
    return true;
}

int32_t Building::getTotalLimitedTime() const { return getInfo_getBuildingLimitedTime(getBuildingType()); }

float Building::getRemainedLimitedTime() const {
    ZEV_ASSERT(mLimitedTimeProcess);
    return mLimitedTimeProcess ? mLimitedTimeProcess->getRemainedTime() : -1;
}

bool Building::dev_incLevel() {
    // The limit is tested here because setLevel would assert on it: at the last level the command
    // simply answers false.
    if (!inDeveloperMode(*this) || mLevel + 1 > getMaxLevel()) return false;
    setLevel(mLevel + 1);
    constexpr int32_t kIncrLevel = 1;
    queueDeveloperAction(*this, kIncrLevel);
    return true;
}

bool Building::dev_decLevel() {
    // The floor is 1 rather than setLevel's 0, so a developer cannot push a finished building back
    // to the construction level.
    if (!inDeveloperMode(*this) || mLevel - 1 < 1) return false;
    setLevel(mLevel - 1);
    constexpr int32_t kDecrLevel = 2;
    queueDeveloperAction(*this, kDecrLevel);
    return true;
}

bool Building::dev_setPosition(const Vec2& position) { return inDeveloperMode(*this) && moveTo(position, true); }

bool Building::dev_finishUpgrade() {
    if (hasEnded() || !inDeveloperMode(*this) || !mUpgradeProcess) return false;
    if (!mUpgradeProcess->finishNow()) return false;
    constexpr int32_t kFinishNow = 5;
    queueDeveloperAction(*this, kFinishNow);
    return true;
}

}  // namespace gameAPI
