#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/logic/Duel/DuelInfo.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeague.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::player_info {
class PlayerInfo;
}

namespace gameAPI {

class StarBase;

// The public record of one player: name, countries, experience, rank, trophies, crystals, antimatter, resources
// and capacities, league, unlocks and rating. Only the record of a star base in own mode changes anything on the
// server; the others are views for the scripts.
class PlayerInfo : public event::Listener, public lifetime::LiveObject {
public:
    static constexpr uint32_t kMaxNameBytes = 63;

    // loggedInPlayer: the record of the player who runs the game (the own base's player).
    PlayerInfo(StarBase* starBase, bool loggedInPlayer) : mStarBase(starBase), mLoggedInPlayer(loggedInPlayer) {}
    PlayerInfo(const PlayerInfo&) = delete;
    PlayerInfo& operator=(const PlayerInfo&) = delete;
    virtual ~PlayerInfo();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    // False (and not valid) for a resource entry of an unknown type or a negative capacity; what was read
    // before the stop stays.
    bool load(const game_logic::player_info::PlayerInfo& info);
    bool isValid() const { return mLoaded; }

    const char* getName() const { return mName.c_str(); }
    int32_t getNameSelectionsLeft() const { return mNameSelectionsLeft; }
    // Asks the server for the name (own base only); the answer (event 135) reaches
    // GUICallbackCenter.onPlayerNameSetup. False when nothing was sent.
    bool setPlayerName(const char* name, bool setToZero);

    // The selected country when there is one, else the detected one.
    const char* getCountryCode() const;
    const char* getDetectedCountryCode() const { return mDetectedCountryCode.c_str(); }
    const char* getSelectedCountryCode() const { return mSelectedCountryCode.c_str(); }
    // Exactly two characters, stored in capitals; anything else asserts and changes nothing.
    bool setDetectedCountryCode(const char* countryCode);
    bool setSelectedCountryCode(const char* countryCode);
    // The player's choice: stored, sent as "set_country_code" as given, and the chat reconnects with it.
    bool selectCountry(const char* countryCode);

    bool hasReceivedCrystalsForCorporationJoin() const { return mCorporationJoinCrystalsReceived; }
    int32_t getAmountCrystalsForCorporationJoin() const { return mCorporationJoinCrystals; }
    // Grants the one-time reward to the base's player; the amount granted now, 0 when none.
    int32_t receiveCrystalsForCorporationJoin();

    int32_t getCrystals() const { return mCrystals; }
    void setCrystals(int32_t crystals) { mCrystals = crystals; }
    int32_t getAntimatter() const { return mAntimatter; }
    void setAntimatter(int32_t antimatter) { mAntimatter = antimatter; }
    int32_t getExperience() const { return mExperience; }
    void setExperience(int32_t experience) { mExperience = experience; }
    int32_t getRank() const { return mRank; }
    void setRank(int32_t rank) { mRank = rank; }
    int32_t getTrophies() const { return mTrophies; }
    bool isTutorial() const { return mIsTutorial; }
    bool isGoldName() const { return mGoldName; }
    // Antimatter reads its own amount; -1 (with an assertion) for a type out of range.
    int32_t getResource(resources::ResourceType type) const;
    int32_t getCapacity(resources::ResourceType type) const;
    int32_t getForceUnitCounter() const { return mForceUnitCounter; }
    void setForceUnitCounter(int32_t v);

    Unlocks& getUnlocks() { return mUnlocks; }
    const Unlocks& getUnlocks() const { return mUnlocks; }
    PlayerRank& getPlayerRank() { return mPlayerRank; }
    PlayerLeague& getLeague() { return mLeague; }
    DuelInfo& getDuelInfo() { return mDuelInfo; }
    StarBase* getStarBase() const { return mStarBase; }

    void onEvent(unsigned char event, void* data) override;

private:
    bool canChangeOnServer() const;
    bool loadResources(const game_logic::player_info::PlayerInfo& info);

    StarBase* mStarBase;
    bool mLoggedInPlayer;
    bool mLoaded = false;
    SimpleString<kMaxNameBytes + 1> mName;
    int32_t mNameSelectionsLeft = 0;
    bool mSetNameToZero = false;
    SimpleString<3> mDetectedCountryCode;
    SimpleString<3> mSelectedCountryCode;
    int32_t mExperience = 0;
    int32_t mRank = 0;
    int32_t mTrophies = 0;
    int32_t mCrystals = 0;
    int32_t mAntimatter = 0;
    bool mIsTutorial = false;
    bool mGoldName = false;
    int32_t mResources[resources::numResourceTypes] = {};
    int32_t mCapacities[resources::numResourceTypes] = {};
    bool mCorporationJoinCrystalsReceived = false;
    int32_t mCorporationJoinCrystals = 0;
    int32_t mForceUnitCounter = 0;
    PlayerLeague mLeague;
    DuelInfo mDuelInfo;
    Unlocks mUnlocks;
    PlayerRank mPlayerRank;
};

}  // namespace gameAPI
