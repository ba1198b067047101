#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_array.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// Developer mode: the debug attack groups, each a set of unit and technology counts and levels that a debug
// attack brings.
class DevAttackGroups {
public:
    static constexpr uint32_t kMaxGroups = 8;
    static constexpr int32_t kNumKinds = 10;

    struct Group {
        int32_t id = 0;
        int32_t unitCount[kNumKinds] = {};
        int32_t unitLevel[kNumKinds] = {};
        int32_t techCount[kNumKinds] = {};
        int32_t techLevel[kNumKinds] = {};
    };

    explicit DevAttackGroups(StarBase* starBase) : mStarBase(starBase) {}

    void load(const game_logic::profile_data::ProfileData& info);

    int32_t getNumGroups() const { return static_cast<int32_t>(mGroups.size()); }
    // The new group's index; -1 outside developer mode or when full.
    int32_t addGroup();
    bool removeGroup(int32_t index);
    int32_t getGroupId(int32_t index) const;
    // -1 for a bad group or type.
    int32_t getUnitCount(int32_t index, int32_t unitType) const;
    int32_t getUnitLevel(int32_t index, int32_t unitType) const;
    int32_t getTechCount(int32_t index, int32_t techType) const;
    int32_t getTechLevel(int32_t index, int32_t techType) const;
    bool setupUnits(int32_t index, int32_t unitType, int32_t count, int32_t level);
    bool setupTechs(int32_t index, int32_t techType, int32_t count, int32_t level);

private:
    bool isDeveloper() const;
    const Group* groupAt(int32_t index, int32_t kind) const;
    Group* findOrAdd(int32_t id, bool mayAdd);

    StarBase* mStarBase;
    SimpleArray<Group, kMaxGroups> mGroups;
};

}  // namespace gameAPI
