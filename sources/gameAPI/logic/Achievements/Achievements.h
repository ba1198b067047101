#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The player's achievements that the "achievements" rules know: stars claimed and the server's progress, measured
// against the target of the next star. A claim pays the star's crystals and experience and tells the server.
class Achievements : public event::Listener {
public:
    static constexpr int32_t kMaxStars = 3;

    struct Info {
        SimpleString<32> name;
        int32_t stars = 0;
        int64_t progress = 0;
    };

    explicit Achievements(StarBase* starBase);
    Achievements(const Achievements&) = delete;
    Achievements& operator=(const Achievements&) = delete;
    virtual ~Achievements();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    // Entries whose key the rules lack are left out.
    bool load(const game_logic::profile_data::ProfileData& info);

    int32_t getNum() const { return static_cast<int32_t>(mInfos.size()); }
    // Each answers its zero value, with the assertion "index < mNumInfos", for an index outside the list.
    const char* getName(int32_t index) const;
    int32_t getNumStars(int32_t index) const;
    int64_t getProgress(int32_t index) const;
    // Progress against the next star's target, 0 to 100; 0 without a next star or with a target not above 0.
    int32_t getCompletePercent(int32_t index) const;
    bool canClaimReward(int32_t index) const;
    bool claimReward(int32_t index);

    // The star's entry of the rules (the assertion "attr.isValid()" when missing) and its values (default 0).
    static plist::Elem getStarInfo(const char* name, int32_t star);
    static int32_t getInfo_target(const char* name, int32_t star);
    static int32_t getInfo_exp(const char* name, int32_t star);
    static int32_t getInfo_crystals(const char* name, int32_t star);

    void onEvent(unsigned char event, void* data) override;

private:
    const Info* infoAt(int32_t index) const;
    // Mirrors claimed achievements to Game Center once it has loaded its own.
    void syncGameCenter() const;

    StarBase* mStarBase;
    std::vector<Info> mInfos;
    bool mWaitingForGameCenter = false;
};

}  // namespace gameAPI
