/*
 * Fills, extends and expires the boosts of one star base, all held in one fixed array that is
 * searched by key. load() picks the records that count in the given mode, buy() prolongs the boost
 * found under a key or adds a new one, and update() drops ended boosts and reports them to the
 * base's listener. Calls out of this code can end the base, so buy() runs its steps through
 * runWhileObjectStands() and update() tests hasEnded() before it looks at another entry.
 */
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"

namespace {

constexpr int32_t kMiniBoostBuy = 83;

uint32_t serverNow() { return static_cast<uint32_t>(GSProtocol::getServerTimeCurrent()); }

}  // namespace

namespace gameAPI {

// Adds to what the list already holds and returns true even when nothing was taken. In a battle
// without an attack record the profile's attack boosts are skipped and nothing replaces them.
bool MiniBoosts::load(int32_t mode, const game_logic::profile_data::ProfileData& info,
                      const game_logic::profile_data::AttackModeData* attack) {
    const bool battle = mode == gameAPI::modeAttack || mode == gameAPI::modeReplay;
    MiniBoost boost;
    for (const auto& message : info.mini_boosts()) {
        // Taking attack kinds from both records could put one key in the list twice, and
        // findBoost() would then see just the first.
        if (battle && MiniBoost::isAttackBoost(message)) continue;
        if (boost.load(message)) add(boost);
    }
    if (!battle || !attack) return true;
    for (const auto& message : attack->mini_boosts()) {
        if (!MiniBoost::isAttackBoost(message)) continue;
        if (boost.load(message)) add(boost);
    }
    return true;
}

// A full list asserts and drops the boost, so callers get no sign of the loss.
void MiniBoosts::add(const MiniBoost& boost) {
    if (!mBoosts.canAdd()) {
        __zev_assert(__FILE__, __LINE__, "canAdd()");
        return;
    }
    mBoosts.add(boost);
}

// The pointer leads into the array, so it must not be kept across a removal in update().
MiniBoost* MiniBoosts::findBoost(MiniBoost::Key key) {
    for (MiniBoost& boost : mBoosts)
        if (boost.getKey() == key) return &boost;
    return nullptr;
}

const MiniBoost* MiniBoosts::findBoost(MiniBoost::Key key) const {
    return const_cast<MiniBoosts*>(this)->findBoost(key);
}

const MiniBoost* MiniBoosts::getBoost(int32_t index) const {
    return index >= 0 && static_cast<uint32_t>(index) < mBoosts.size() ? &mBoosts[static_cast<uint32_t>(index)]
                                                                        : nullptr;
}

void MiniBoosts::buy(MiniBoost::Key key, bool pay) {
    const int32_t kind = MiniBoost::getKind(key);
    payments::Operation payment(*mStarBase, "mini boost buy");
    bool ok = true;
    // The payment and the scripts' calls may end the base, and this record with it: the boost is then neither
    // sent nor given, and its crystals went with the base.
    mStarBase->runWhileObjectStands(
        *this,
        [&] {
            if (!pay) return;
            // With no running boost the price index is 0; one running at level 1 is charged by
            // index 1. The price is negated because addCrystals() takes a signed change.
            const MiniBoost* active = findBoost(key);
            ok = mStarBase->addCrystals(-MiniBoost::getConfigPrice(key, active ? active->getLevel() : 0),
                                        "buy mini boost");
        },
        [&] {
            // A grant skips the charge and leaves ok true, so it passes here as a paid purchase
            // does.
            if (!ok) return;
            if (pay && kind != MiniBoost::mbpHelicopters) {
                const auto type = protocol::ActionParam::makeInt("mini_boost_type", MiniBoost::getType(key));
                protocol::addStarBaseAction(kMiniBoostBuy, &type, 1);
                payment.complete();
            }
            // Buying again keeps the level and value and moves the end time alone. A new boost
            // starts at level 1: bought at 1000 with a duration of 3600, it ends at 4600.
            if (MiniBoost* active = findBoost(key)) {
                active->prolong();
            } else {
                MiniBoost boost;
                boost.start(key, 1, MiniBoost::getConfigValue(key, 1),
                            serverNow() + static_cast<uint32_t>(MiniBoost::getConfigDuration(key)));
                add(boost);
            }
            // Comes after the list has changed, so that the capacity is worked out with the new
            // boost in place.
            if (kind == MiniBoost::mbpCapacity) mStarBase->updateStarPortsCapacity();
        },
        [&] {
            if (GameAPIEventHandler* listener = mStarBase->getListener(); ok && listener)
                listener->onChangeResourcesCount();
        },
        [&] {
            if (GameAPIEventHandler* listener = mStarBase->getListener())
                listener->onBuyMiniboost(kind, MiniBoost::getTarget(key));
        });
}

// update() does not refresh the capacity itself when a boost ends; this call does it, and scripts
// reach it through their onFinish.
void MiniBoosts::onFinish(int32_t kind) {
    if (kind == MiniBoost::mbpCapacity) mStarBase->updateStarPortsCapacity();
}

void MiniBoosts::update() {
    const uint32_t now = serverNow();
    // A listener's call may end the base: the walk stops there.
    // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
    for (uint32_t i = 0; i < mBoosts.size() && !mStarBase->hasEnded();) {
        // The end second still counts: a boost ending at 1000 stays at 1000 and goes at 1001.
        if (mBoosts[i].getEndTime() >= now) {
            ++i;
            continue;
        }
        // Read before the removal, after which slot i no longer holds this boost. The index is not
        // advanced then, so whatever moved into the slot is checked too.
        const int32_t kind = mBoosts[i].getParamKind();
        const int32_t target = mBoosts[i].getTarget();
        mBoosts.removeAtFast(i);
        if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onMiniBoostFinished(kind, target);
    }
}

}  // namespace gameAPI
