#pragma once

#include <cstdint>
#include <memory>

#include "sources/gameAPI/logic/MiniBoosts/MiniBoost.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::rewards {
class RewardItem;
}

namespace gameAPI {

class Module;
class StarBase;

// One item of a reward: what it gives (the message's item type, unchanged), how much, and how it is shown.
// Titan and energy counts are percentages of the base's storage capacity.
class PlayerRewardItem {
public:
    // The message's enumerations keep their numbers; these are one past their last values.
    static constexpr int32_t kNoType = 10;
    static constexpr int32_t kNoChest = 0;

    // The mini boost an item grants: its parameter kind and target; kind numMiniBoostParams for none.
    struct MiniBoostParam {
        int32_t kind = MiniBoost::numMiniBoostParams;
        int32_t subIndex = -1;
    };

    PlayerRewardItem();
    PlayerRewardItem(const PlayerRewardItem& other);
    PlayerRewardItem& operator=(const PlayerRewardItem& other);
    ~PlayerRewardItem();

    void load(const game_logic::rewards::RewardItem& item);
    // Gives the item to the base through its own operations (which check the base's mode).
    void apply(StarBase& starBase) const;

    int32_t getVisualizationType() const { return mVisualizationType; }
    int32_t getType() const { return mType; }
    int32_t getCount() const { return mCount; }
    Module* getModule() const { return mModule.get(); }
    int32_t getDronesDuration() const { return mDronesDuration; }
    const MiniBoostParam& getMiniBoost() const { return mMiniBoost; }

private:
    void addPercentOfCapacity(StarBase& starBase, resources::ResourceType type) const;
    void addDrones(StarBase& starBase) const;
    void grantMiniBoost(StarBase& starBase) const;

    int32_t mVisualizationType = kNoChest;
    int32_t mType = kNoType;
    int32_t mCount = 0;
    std::unique_ptr<Module> mModule;
    int32_t mDronesDuration = 0;
    MiniBoostParam mMiniBoost;
};

}  // namespace gameAPI
