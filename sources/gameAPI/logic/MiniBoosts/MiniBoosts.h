#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoost.h"

namespace game_logic::profile_data {
class ProfileData;
class AttackModeData;
}

namespace gameAPI {

class StarBase;

// The active mini boosts of a star base, looked up by key; boosts leave in the step after their end time.
class MiniBoosts : public lifetime::LiveObject {
public:
    static constexpr uint32_t kMaxBoosts = 32;

    explicit MiniBoosts(StarBase* starBase) : mStarBase(starBase) {}

    // Attack and replay take their attack kinds from the attack record, the others from the answer.
    bool load(int32_t mode, const game_logic::profile_data::ProfileData& info,
              const game_logic::profile_data::AttackModeData* attack);
    MiniBoost* findBoost(MiniBoost::Key key);
    const MiniBoost* findBoost(MiniBoost::Key key) const;
    // pay: a purchase for crystals; else a grant. A running boost is prolonged.
    void buy(MiniBoost::Key key, bool pay);
    void onFinish(int32_t kind);
    void update();

    int32_t getCount() const { return static_cast<int32_t>(mBoosts.size()); }
    const MiniBoost* getBoost(int32_t index) const;

private:
    void add(const MiniBoost& boost);

    StarBase* mStarBase;
    SimpleArray<MiniBoost, kMaxBoosts> mBoosts;
};

}  // namespace gameAPI
