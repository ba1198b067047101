/*
 * Keeps the unlock state of a player's features, and picks which player's record applies to the
 * base on screen. load fills the table from the server's list, getState reads it and works out two
 * of the features from the headquarters level, and openState changes it and queues the matching
 * action. getCurrentUnlocks caches a pointer into the base's player records, so setCurrentStarBase
 * has to run whenever the base changes or goes away.
 */
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/guest/GuestInfo.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/player_info.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

gameAPI::StarBase* gStarBase = nullptr;
// Points into a record owned by the star base, so it must be cleared before that base is
// destroyed.
Unlocks* gCurrent = nullptr;
// Lets getCurrentUnlocks return a reference even with no base. In its default state it answers
// NOTLOADED and refuses openState.
Unlocks gTemporary;

bool validType(int32_t type) {
    // MAIN is 1 and NUM is one past the last type, so 1 to 16 pass while 0 and 17 fail. This check
    // guards the indexing of mStates.
    if (type >= Unlocks::MAIN && type < Unlocks::NUM) return true;
    ZEV_LOG_ERROR("Unlock type( %d ) incorrect! Valide range[ %d: %d ]\n", type, 1, 16);
    return false;
}

// EDITOR and HEROES follow the headquarters level while the server keeps them locked.
int32_t computedState(int32_t type) {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return Unlocks::LOCKED;
    const int32_t hqLevel = base->getHeadquartersLevel();
    // Level 4 gives LOCKED and level 5 gives TUTORIAL. OPENED never comes from here; it has to be
    // stored.
    if (type == Unlocks::EDITOR) return hqLevel < 5 ? Unlocks::LOCKED : Unlocks::TUTORIAL;
    // HEROES becomes available at the first level that permits at least one hero pad. A negative
    // level is stopped before the lookup.
    const bool allowed = hqLevel >= 0 && gameAPI::Building::getInfo_maxCount(gameAPI::Building::btHeroPad, hqLevel) > 0;
    return allowed ? Unlocks::TUTORIAL : Unlocks::LOCKED;
}

}  // namespace

void Unlocks::setCurrentStarBase(gameAPI::StarBase* starBase) {
    gStarBase = starBase;
    // The next getCurrentUnlocks call chooses the record again from the new base and its mode.
    gCurrent = nullptr;
}

bool Unlocks::load(const game_logic::player_info::PlayerInfo* info) {
    mIsLoaded = false;
    mListEmpty = false;
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    // Clears the previous list, so a type absent from the new one reads as NOTLOADED and not as an
    // old value.
    for (int32_t& state : mStates) state = NOTLOADED;
    const int32_t count = info->unlocks_size();
    if (count == 0) {
        mListEmpty = true;
        return true;
    }
    // There are 16 real types, so a longer list cannot be valid. Duplicates within the limit are
    // accepted and the last one wins.
    if (count > NUM - 1) {
        ZEV_LOG_ERROR("Unlocks loaded states count( %d ) != states count in Enum( %d )\n", count, NUM - 1);
        return false;
    }
    mIsLoaded = true;
    for (const auto& unlock : info->unlocks()) {
        // An entry whose value the parse dropped as unknown lacks that field.
        const int32_t type = unlock.has_type() ? unlock.type() : 0;
        // The 0 used for a missing field lies outside both valid ranges, so such an entry is
        // rejected below.
        const int32_t state = unlock.has_state() ? unlock.state() : 0;
        if (type < MAIN || type >= NUM || state < LOCKED || state > OPENED) {
            ZEV_LOG_ERROR("Unlock type( %d ) with state( %d ) incorrect! Valid type range[ %d: %d ], state range [ %d: %d ]\n",
                          type, state, 1, 16, 1, 3);
            // Entries already stored stay in mStates, but getState does not read them while this
            // flag is false.
            mIsLoaded = false;
            ZEV_ASSERT(mIsLoaded == true);
            // A list with a bad entry is not loaded: say so.
            return false;
        }
        mStates[type] = state;
    }
    return true;
}

int32_t Unlocks::getState(int32_t type) const {
    if (!validType(type)) return NOTLOADED;
    if (!mIsLoaded) {
        if (!mListEmpty) ZEV_LOG_WARNING("Unlocks isn't loaded, return state(%d) value: NOTLOADED!\n", type);
        return NOTLOADED;
    }
    const int32_t state = mStates[type];
    // Only these two types are recomputed, and only while the stored state is below TUTORIAL; a
    // stored TUTORIAL or OPENED wins over the level.
    if ((type == EDITOR || type == HEROES) && (state == NOTLOADED || state == LOCKED)) return computedState(type);
    return state;
}

bool Unlocks::isStateLocked(int32_t type) const {
    if (!validType(type)) return false;
    const int32_t state = getState(type);
    return state == LOCKED || state == NOTLOADED;
}

void Unlocks::openState(int32_t type) {
    if (!mIsLoaded) {
        ZEV_LOG_ERROR("Fail openUnlock state_type( %d ): Unlucks struct don't load!\n", type);
        return;
    }
    if (!validType(type)) return;
    // EDITOR and HEROES pass even when the list lacked them, because getState computes a state for
    // them.
    if (getState(type) == NOTLOADED) {
        ZEV_LOG_WARNING("Fail open Unlock state_type( %d ) not loaded.\n", type);
        return;
    }
    // Stored before the action is queued, so later reads see OPENED at once. A failed queueing is
    // only logged and does not restore the old state.
    mStates[type] = OPENED;
    const gameAPI::protocol::ActionParam params[] = {
        gameAPI::protocol::ActionParam::makeInt("unlock_type", type),
        gameAPI::protocol::ActionParam::makeInt("unlock_state", OPENED),
    };
    constexpr int32_t kSetUnlockState = 89;
    if (!gameAPI::protocol::addStarBaseAction(kSetUnlockState, params, 2))
        ZEV_LOG_ERROR("Failed send Action to open state_type( %d )!\n", type);
}

Unlocks& getCurrentUnlocks() {
    if (gCurrent) return *gCurrent;
    // A base announced through setCurrentStarBase takes precedence over the profile's.
    gameAPI::StarBase* base = gStarBase ? gStarBase : gameAPI::profile::getStarBase();
    if (!base) {
        ZEV_LOG_ERROR("StarBase isn't exist! return temp Unlocks\n");
        __zev_assert(__FILE__, __LINE__, "starBase");
        // gCurrent stays null here, so a later call looks for a base again.
        return gTemporary;
    }
    // The mode is read once per cached pointer: attack and replay show the opponent, guest shows
    // the visited player, and other modes use the base's own player.
    switch (base->getMode()) {
        case gameAPI::modeAttack:
        case gameAPI::modeReplay: gCurrent = &base->getOpponentInfo().getUnlocks(); break;
        case gameAPI::modeGuest: gCurrent = &base->getGuestInfo().getPlayerInfo().getUnlocks(); break;
        default: gCurrent = &base->getPlayerInfo().getUnlocks(); break;
    }
    return *gCurrent;
}
