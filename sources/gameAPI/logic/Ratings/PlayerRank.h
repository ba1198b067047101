#pragma once

#include <algorithm>
#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace game_logic::ratings {
class PlayerRating;
}
namespace plist {
class Elem;
}

// A player's military rank in the rating, the gold name, the medals and the rating introduction's flags.
class PlayerRank : public lifetime::LiveObject {
public:
    enum Rank : int32_t {
        PrivateSoldier = 0,
        Private1stClass,
        Corporal,
        Sergeant,
        MasterSergeant,
        FirstSergeant,
        SergeantMajor,
        WarrantOfficer,
        SecondLieutenant,
        FirstLieutenant,
        Captain,
        Major,
        LtColonel,
        Colonel,
        BrigadierGeneral,
        MajorGeneral,
        LieutenantGeneral,
        General,
        GeneralOfArmy,
        GeneralOfGalaxy,
        numRanks,
    };

    // Fills the record; the logged-in player's record also sets the chat's "goldName" entry.
    bool load(const game_logic::ratings::PlayerRating* rating, bool loggedInPlayer);
    bool fillFromRating(const game_logic::ratings::PlayerRating* rating);
    // Rank, gold name and medals only (rows of other players, whose introduction flags mean nothing).
    void loadRating(const game_logic::ratings::PlayerRating& rating);
    // Writes "currentRank", "isGold" and "medals" into the dictionary.
    void save(plist::Elem dict) const;

    int32_t currentRank() const { return mRank; }
    int32_t currentMedals() const { return mMedals; }
    int32_t nextMedals() const { return mMedals; }
    bool isCurrentRankGold() const { return mGold; }
    bool isTutor() const { return mTutor; }
    bool isTutorComplete() const { return mTutorComplete; }
    const PlayerRank& getRating() const { return *this; }

    void setRank(int32_t rank) { mRank = rank; }
    void setMedals(uint32_t medals) { mMedals = static_cast<int32_t>(std::min<uint32_t>(medals, INT32_MAX)); }
    void setGoldNick(bool gold) { mGold = gold; }
    void setTutorComplete() { mTutorComplete = true; }

private:
    int32_t mRank = 0;
    bool mGold = false;
    int32_t mMedals = 0;
    bool mTutor = false;
    bool mTutorComplete = false;
};

// The same record as the rating of a match log's or a revenge's player, with the script class PlayerRating.
class PlayerRating : public PlayerRank {};
