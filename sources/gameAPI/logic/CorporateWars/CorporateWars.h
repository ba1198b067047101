#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace game_logic::profile_data {
class ProfileData;
}
namespace game_logic::common {
class CorporationLogo;
}

namespace gameAPI {

class StarBase;

// The war of the player's corporation as the server last described it: status, timers, the corporations taking
// part, the reward chests, the last war's results and, in an attack on a war base, the attacked side's bases.
// Owned by the star base. The qualification failure and the flags of the war screens outlive the base.
class CorporateWars final : public event::Listener, public lifetime::LiveObject {
public:
    enum Status : int32_t {
        FAIL_RESULTS = -1,
        NO_ACTIVE = 0,
        QUALIFICATION,
        WAITING,
        WAR,
        WAITING_RESULTS,
        STATUS_NUM,
    };
    static constexpr int32_t BASE_COUNT = 10;
    static constexpr int32_t kMaxCorporations = 4;
    static constexpr int32_t kMaxRewards = 10;
    static constexpr int32_t kMaxResults = 3;

    struct LogoInfo : lifetime::LiveObject {
        uint32_t bg = 0;
        uint32_t fg = 0;
        uint32_t shape = 0;
        SimpleString<128> bgColor;
        SimpleString<128> fgColor;
        SimpleString<128> shapeColor;

        void load(const game_logic::common::CorporationLogo& logo);
    };

    struct Corporation {
        SimpleString<128> id;
        SimpleString<128> name;
        LogoInfo logo;
        uint32_t totalDamage = 0;
        uint32_t membersCount = 0;
    };

    struct Reward {
        int32_t chestType = 0;
        int32_t chestCount = 0;
    };

    explicit CorporateWars(StarBase* starBase);
    ~CorporateWars();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();
    CorporateWars(const CorporateWars&) = delete;
    CorporateWars& operator=(const CorporateWars&) = delete;

    void load(const game_logic::profile_data::ProfileData& info);
    void onEvent(unsigned char event, void* data) override;

    int32_t getStatus() const { return mWarStatus; }
    int32_t getLastWarResultsCount() const { return static_cast<int32_t>(mLastWarResults.size()); }
    int32_t getLastWarResult(int32_t index) const;
    uint32_t getDestroyPercent(int32_t index) const;
    // Index -1 reads the qualification failure; other indexes outside the corporations answer 0 or nil.
    uint32_t totalDamage(int32_t index) const;
    const char* getCorporationName(int32_t index) const;
    const char* getCorporationId(int32_t index) const;
    LogoInfo* getLogo(int32_t index);
    int32_t selectedBase() const { return mSelectedBase; }
    int32_t corporationsCount() const { return static_cast<int32_t>(mCorporations.size()); }
    const char* getPlayerRole() const;
    uint32_t getMembersCount() const;
    const char* playerCorporationId() const { return mPlayerCorporationId.c_str(); }
    int32_t rewardsCount() const { return static_cast<int32_t>(mRewards.size()); }
    int32_t chestCount(int32_t index) const;
    int32_t chestType(int32_t index) const;
    uint32_t getFinishTime() const { return mFinishTime; }
    uint32_t getWaitingTime() const { return mWaitingTime; }
    bool canJoinWar() const { return mCanJoinWar; }
    // Seconds until the player may join, by the server's clock; negative once that time has passed.
    int32_t getCantJoinTimer() const;
    bool isWar_2_Disabled() const { return mWar2Disabled; }
    void setSelectedBase(int32_t index);

    void requestStartWar();
    // Only for a player in a corporation.
    void requestWarStatus();
    void requestWarRating(const char* corporationId);

    void setPlayerCorporationId(const char* corporationId);

    // The process-wide values of the war screens.
    static bool isQualificationFail();
    static void resetQualificationFail();
    // Fills the failed corporation from "corp_name", "result", "bg", "fg", "shape", "bg_color", "fg_color" and
    // "shape_color".
    static void qualificationFail(plist::Elem info);
    static bool needTutorial();
    // Answers the flag and clears it.
    static bool needShowInHUD();
    static void showInHUD();

    // Back to the values at program start.
    static void resetProcessValues();

private:
    struct Base {
        uint32_t destroyPercent = 0;
        bool selected = false;
    };

    const Corporation* corporationAt(int32_t index) const;
    void onStateAnswer(const GSProtocol::Response& response);

    StarBase* mStarBase;
    SimpleString<128> mPlayerCorporationId;
    SimpleString<128> mPlayerRole;
    SimpleArray<Corporation, kMaxCorporations> mCorporations;
    int32_t mWarStatus = STATUS_NUM;
    SimpleArray<uint32_t, kMaxResults> mLastWarResults;
    GSRequest* mStartWarHandle = nullptr;
    GSRequest* mRatingHandle = nullptr;
    GSRequest* mStatusHandle = nullptr;
    Base mBases[BASE_COUNT];
    int32_t mSelectedBase = -1;
    uint32_t mFinishTime = 0;
    uint32_t mWaitingTime = 0;
    SimpleArray<Reward, kMaxRewards> mRewards;
    bool mWar2Disabled = false;
    bool mCanJoinWar = true;
    uint32_t mCantJoinTime = 0;
};

}  // namespace gameAPI
