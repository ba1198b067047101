#pragma once

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The tutorial record: whether the tutorial runs.
class Tutorial {
public:
    explicit Tutorial(StarBase* starBase) : mStarBase(starBase) {}

    // Outside attack mode the answer's tutorial (when present), in attack mode the attack data's.
    bool load(const game_logic::profile_data::ProfileData& info);
    bool isRunning() const { return mRunning; }

private:
    StarBase* mStarBase;
    bool mRunning = false;
};

}  // namespace gameAPI
