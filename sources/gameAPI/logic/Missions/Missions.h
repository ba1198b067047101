#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/simple_array.h"

namespace game_logic::profile_data {
class ProfileData;
}
namespace game_logic::missions {
class MissionLevel;
}
namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}

namespace gameAPI {

class StarBase;

// The player's daily missions: at most four entries, one per mission level, each waiting for a new mission or
// carrying one. Progress comes from the base's models, claims and skips become user actions, and a waiting
// entry whose countdown ends asks the server for fresh missions.
class Missions : public event::Listener, public lifetime::LiveObject {
public:
    enum State : int32_t { msInactive = 0, msActive, msComplete };
    enum Type : int32_t {
        dmAttackAlienBase = 1,
        dmDestroyAlienBase,
        dmStealTitan,
        dmStealEnergy,
        dmCollectTitan,
        dmCollectEnergy,
        dmWarGamesPositionUpperOrEqual,
        dmDuelVictory,
        dmDuelParticipate,
        dmAnyBuildingBuildOrUpgrade,
        dmTypes,
    };
    static constexpr uint32_t kMaxEntries = 4;

    struct Entry {
        int32_t level = 0;
        int32_t updateCounter = 0;
        int32_t counter = 0;
        int32_t oldCounter = 0;
        int32_t required = 0;
        int32_t optionalTarget = 0;
        int32_t type = 0;
        int32_t state = msInactive;
        int32_t reward = 0;
        bool isNew = false;
    };

    explicit Missions(StarBase* starBase);
    Missions(const Missions&) = delete;
    Missions& operator=(const Missions&) = delete;
    virtual ~Missions();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    // The profile's entries; false (not valid) without a star base or while the tutorial runs.
    bool loadFromProfile(const game_logic::profile_data::ProfileData& info);
    // One step of the star base: waiting entries count down and ask for new missions.
    void update(float seconds);
    // What one progress report moved: each entry as it was before, and the counter the report left it at.
    struct Progress {
        struct Change {
            uint32_t index;
            Entry before;
            int32_t counted;
        };
        SimpleArray<Change, kMaxEntries> changes;
    };
    // A progress report of a mission kind (see the callers in the building, duel and tournament models); gives
    // what it moved.
    Progress onAction(int32_t kind, int32_t value);
    // The step a report counted was undone: each entry it moved, unless moved again since, is as it was. Nobody
    // is told and nothing is sent.
    void undo(const Progress& progress);

    bool isValid() const { return mIsValid; }
    uint32_t missionsCount() const { return mEntries.size(); }
    // Null for an index not below the count.
    const Entry* getEntry(uint32_t index) const { return index < mEntries.size() ? &mEntries[index] : nullptr; }
    void setMissionsSeen();
    void claimReward(uint32_t index);
    void abortMission(uint32_t index);
    // Seconds left before a failed refresh may be asked again.
    int32_t getRetryWait() const { return mRetryWait; }

    void onEvent(unsigned char event, void* data) override;

private:
    bool load(const google::protobuf::RepeatedPtrField<game_logic::missions::MissionLevel>& levels);
    void loadEntry(const game_logic::missions::MissionLevel& level, Entry& entry);
    void restart(Entry& entry);
    void requestMissions();
    void cancelRequest();
    void notifyComplete(int32_t level);
    void notifyChanged(int32_t level);

    StarBase* mStarBase;
    SimpleArray<Entry, kMaxEntries> mEntries;
    GSRequest* mMissionsRequestHandle = GS_HANDLE_INVALID;
    bool mIsValid = false;
    int32_t mRetryWait = 0;
};

}  // namespace gameAPI
