#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/modules/Module.h"

namespace game_logic::profile_data {
class ProfileData;
}
namespace game_logic::daily_rewards {
class DailyReward;
class DailyRewards;
}
namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}

namespace gameAPI {

class StarBase;

// The daily-reward cycle of the own base: up to 30 days of up to three rewards each, one current day taken
// once (some first wait for a new building of a kind), a countdown to the next day, and a new cycle asked of
// the server after the last day.
class DailyRewards : public event::Listener, public lifetime::LiveObject {
public:
    enum Kind : int32_t {
        drResources = 1,
        drModule,
        drUnits,
        drBuilding,
        drUnitProductionAccelerate,
        drBoost,
        drTypes,
    };
    enum DayState : int32_t { dsCanTake = 0, dsTaken, dsProcessing, dsNotAvailable };
    static constexpr uint32_t kMaxDays = 30;
    static constexpr uint32_t kMaxRewards = 3;

    struct Reward {
        int32_t kind = 0;
        int32_t type = 0;
        int32_t target = -1;
        std::unique_ptr<Module> module;
        int32_t tier = 0;
        int32_t count = 0;
        int32_t percent = 0;
    };
    struct Day {
        std::vector<Reward> rewards;
        int32_t state = dsNotAvailable;
        int32_t crystals = 0;
        int32_t antimatter = 0;
        int32_t advisorCrystals = 0;
        int32_t advisorAntimatter = 0;
        bool isCurrent = false;

        // The day's building condition; null when it has none.
        const Reward* buildingReward() const;
    };

    explicit DailyRewards(StarBase* starBase);
    DailyRewards(const DailyRewards&) = delete;
    DailyRewards& operator=(const DailyRewards&) = delete;
    virtual ~DailyRewards();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    bool loadFromProfile(const game_logic::profile_data::ProfileData& info);
    bool loadFromAnswer(const game_logic::daily_rewards::DailyRewards& answer);
    // One step of the star base's seconds.
    void update(float seconds);

    bool isValid() const { return mIsValid; }
    uint32_t getDaysCount() const { return static_cast<uint32_t>(mDays.size()); }
    // Null for a day not below the count.
    const Day* getDay(uint32_t day) const { return day < mDays.size() ? &mDays[day] : nullptr; }
    int32_t getCurrentDay() const { return mCurrentDay; }
    int32_t getUpdateTableRemainingTime() const { return mRemainingTime; }
    bool checkCanTakeCurrentDay() const;
    uint32_t getPendingModuleRewards() const { return static_cast<uint32_t>(mPendingModuleRewards.size()); }

    // Takes a day that can be taken: given at once, or after a new building of the day's kind.
    void claimReward(uint32_t day);
    // A building of the type reached level 1: a current day waiting for it is given; an ended record gives
    // nothing.
    void onBuildBuilding(int32_t buildingType);
    void nextDay();

    void onEvent(unsigned char event, void* data) override;

private:
    bool load(const google::protobuf::RepeatedPtrField<game_logic::daily_rewards::DailyReward>& days,
              uint32_t currentDay, uint32_t resetTime);
    void loadDay(const game_logic::daily_rewards::DailyReward& data, Day& day);
    void giveReward(uint32_t day);
    void giveItem(const Reward& reward);
    void reloadModules();
    bool isLastDay() const { return mCurrentDay == static_cast<int32_t>(mDays.size()) - 1; }
    void requestDailyRewards();
    void cancelRequest();

    StarBase* mStarBase;
    std::vector<Day> mDays;
    int32_t mResetRewardsTime = 0;
    int32_t mRemainingTime = 0;
    int32_t mCurrentDay = 0;
    bool mIsValid = false;
    bool mDayReachedPending = false;
    GSRequest* mDailyRewardsRequestHandle = GS_HANDLE_INVALID;
    std::vector<int32_t> mPendingModuleRewards;
};

}  // namespace gameAPI
