#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerReward.h"

struct GSRequest;

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The star base's two reward lists: NEW, the rewards of the profile answer (a claim removes one), and EVENTS,
// the event rewards asked of the server and merged by id (a claim marks one). Also whether the player has seen
// every reward.
class PlayerRewards : public event::Listener {
public:
    enum ListType : int32_t { ltNew = 1, ltEvents = 2, numListTypes = 3 };

    explicit PlayerRewards(StarBase* starBase);
    PlayerRewards(const PlayerRewards&) = delete;
    PlayerRewards& operator=(const PlayerRewards&) = delete;
    virtual ~PlayerRewards();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    // Set once each while the base is built: unseen when the answer lists war, tournament or league rewards.
    void setPlayerSee(const game_logic::profile_data::ProfileData& info);
    // NEW from the answer's rewards, ordered by the kind's priority.
    void loadFromProfile(const game_logic::profile_data::ProfileData& info);

    // Asks for the event rewards (one request at a time: true without sending while one is pending); false when
    // no request could be made.
    bool loadEventsRewardsList(int32_t eventType);
    // The last answer's outcome: false after a failed or unreadable answer.
    bool isLastAnswerLoaded() const { return mLastAnswerLoaded; }

    bool isPlayerSee() const;
    int32_t getCount(int32_t list) const;
    // Null for another list or an index outside it.
    PlayerReward* getReward(int32_t list, int32_t index);
    const PlayerReward* getReward(int32_t list, int32_t index) const;
    // The claim; a NEW record then leaves its list, an EVENTS record stays claimed.
    void applyReward(int32_t list, int32_t index);
    int32_t getChipsCount(int32_t list, int32_t index, int32_t tier) const;
    int32_t getChipsModulesCount(int32_t list, int32_t index, int32_t tier) const;

    void onEvent(unsigned char event, void* data) override;

private:
    std::vector<PlayerReward>* listOf(int32_t list);
    void mergeEvents(const void* data, uint32_t size);

    StarBase* mStarBase;
    std::vector<PlayerReward> mNewList;
    std::vector<PlayerReward> mEventsList;
    GSRequest* mListHandle = nullptr;
    bool mPlayerSee = true;
    bool mLastAnswerLoaded = true;
};

}  // namespace gameAPI
