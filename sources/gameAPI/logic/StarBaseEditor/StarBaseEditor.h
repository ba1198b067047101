#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorBuildInfo.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"

namespace game_logic::profile_data {
class StarBasePreset;
}

namespace gameAPI {

// The layout editor: the base's buildings and decorations listed by build group, the position given to each,
// and the records they are made from.
class StarBaseEditor : public lifetime::LiveObject {
public:
    enum BuildGroup : int32_t { Towers = 0, Walls, Resources, Buildings, Decorations, numBuildGroups };
    static constexpr int32_t kMaxEntries = 1024;

    using BuildInfo = EditorBuildInfo;

    using Builds = google::protobuf::RepeatedPtrField<game_logic::builds::Build>;
    using DecorationRecords = google::protobuf::RepeatedPtrField<game_logic::decorations::Decoration>;

    void load(const Builds& builds, const DecorationRecords& decorations,
              const game_logic::profile_data::StarBasePreset* preset);

    static int32_t getBuildGroup(int32_t buildingType);
    // Its base is ending: its handles and those of its entries answer gone from now on.
    void leaveBase();
    int32_t getGroupSize(int32_t group) const;
    const BuildInfo* getGroupEntry(int32_t group, int32_t index) const;

    bool isComplete() const;
    int32_t getStoredCount(bool isDecoration) const;
    const game_logic::builds::Build* getStoredBuild(int32_t index) const;
    const game_logic::decorations::Decoration* getStoredDecoration(int32_t index) const;
    const game_logic::builds::Build* findStoredBuild(int32_t uid) const;
    const game_logic::decorations::Decoration* findStoredDecoration(int32_t uid) const;

    void clearSavedPositions();
    bool hasSavedPosition(bool isDecoration, int32_t uid) const;
    bool getSavedPosition(bool isDecoration, int32_t uid, Vec2& position) const;
    // Appends; false when the list is full.
    bool setSavedPosition(bool isDecoration, int32_t uid, const Vec2& position);
    // The last saved entry takes the removed one's place.
    void removeSavedPosition(bool isDecoration, int32_t uid);
    // Every stored object's saved position becomes its record's position.
    void resetPositionsToStored();

    // The first spot from the target, ring by ring in steps of 2 cells, where an object can stand.
    template <class CanStand>
    static bool findFreeSpot(const Vec2& target, int32_t mapSize, CanStand canStand, Vec2& spot);

private:
    struct SavedPosition {
        int32_t uid = -1;
        int32_t x = -1;
        int32_t y = -1;
    };
    struct SavedPositions {
        SimpleArray<SavedPosition, kMaxEntries> entries;
        // UID -> index in entries.
        std::unordered_map<int32_t, uint32_t> index;
    };

    SavedPositions& saved(bool isDecoration) { return isDecoration ? mDecorationPositions : mBuildingPositions; }
    const SavedPositions& saved(bool isDecoration) const {
        return isDecoration ? mDecorationPositions : mBuildingPositions;
    }
    void addEntry(int32_t group, const BuildInfo& info);

    // Filled once by load (at most kMaxEntries each); the entries keep their places from then on.
    std::vector<BuildInfo> mGroups[numBuildGroups];
    std::vector<game_logic::builds::Build> mBuilds;
    std::vector<game_logic::decorations::Decoration> mDecorations;
    SavedPositions mBuildingPositions;
    SavedPositions mDecorationPositions;
};

template <class CanStand>
bool StarBaseEditor::findFreeSpot(const Vec2& target, int32_t mapSize, CanStand canStand, Vec2& spot) {
    const auto x = static_cast<int32_t>(target.x);
    const auto y = static_cast<int32_t>(target.y);
    for (int32_t i = 1; i < mapSize / 2; ++i) {
        for (int32_t a = 0; a < i; ++a) {
            for (int32_t b = 0; b < i; ++b) {
                const int32_t points[4][2] = {{x + 2 * a, y + 2 * b}, {x + 2 * a, y - 2 * b},
                                              {x - 2 * a, y + 2 * b}, {x - 2 * a, y - 2 * b}};
                for (const auto& point : points) {
                    if (point[0] < 0 || point[0] >= mapSize || point[1] < 0 || point[1] >= mapSize) continue;
                    const Vec2 candidate(static_cast<float>(point[0]), static_cast<float>(point[1]));
                    if (!canStand(candidate)) continue;
                    spot = candidate;
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace gameAPI
