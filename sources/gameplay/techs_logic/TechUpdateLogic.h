#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameplay/update_logic/UpdateLogic.h"
#include "sources/gameplay/update_logic/logic_registry.h"

class BuildingUpdateLogic;
class UnitUpdateLogic;
namespace gameAPI {
class Module;
}

// A battle technology dropped by the attacker: its uid, range and live time, the level with the player's module
// bonuses, the countdown that ends it and the forced end the battle log records. Once ended (by its countdown,
// `end` or `forceEnd`) it applies nothing more. Technologies never remove their map object; the scripts do.
class TechUpdateLogic : public UpdateLogic {
public:
    static constexpr int32_t kMaxTechs = 32;

    explicit TechUpdateLogic(GamePosition* position);

    // Counts the live time down; the step in which it falls below 0 ends the technology.
    bool update(float dt) override;
    virtual void setLevel(int32_t level);
    virtual void start() {}
    virtual void forceEnd();
    virtual int32_t getTechType() const = 0;
    // Runs the ending effect once.
    void end();

    // Script operations.
    void setUID(int32_t uid) { mUID = uid; }
    void setType(int32_t type);
    void setRange(float range) { mRange = range; }
    void setLiveTime(float seconds) { mLiveTime = mTotalLiveTime = seconds; }
    void setState(float range, float liveTime, float value);
    void setPosition(const Vec2& corner);
    Vec2 getCenterPosition() const;
    int32_t getLevel() const { return mLevel; }
    float getRange() const { return mRange; }
    float getLiveTime() const { return mLiveTime; }

    int32_t getUID() const { return mUID; }
    float getTotalLiveTime() const { return mTotalLiveTime; }
    float getValue() const { return mValue; }
    bool hasExpired() const { return mEnded; }
    bool isReplay() const { return mIsReplay; }
    // The player's module for the kind, null once it is deleted.
    const gameAPI::Module* getModule() const;

    // Some listed technology of the type has live time left above 0; an early end leaves the live time as it is.
    static bool hasAliveTech(int32_t type);
    // The listed technology with the uid; null for none.
    static TechUpdateLogic* findByUID(int32_t uid);
    static const LogicRegistry<TechUpdateLogic, kMaxTechs>& techs();

protected:
    void leaveBattle() override;
    virtual bool updateTech(float) { return true; }
    // The ending effect of the kind.
    virtual void onEnd() {}

    // The module's attribute in percent, 0 without module; for a unit or building type with its personal bonus.
    float modulePercent(int32_t attribute) const;
    float modulePercentForUnit(int32_t attribute, int32_t unitType) const;
    float modulePercentForBuilding(int32_t attribute, int32_t buildingType) const;
    // The level's "rates" weight of the unit's objects group; 1 for units of no group.
    float unitRate(UnitUpdateLogic* unit) const;
    // The level's "rates" weight of the towers.
    float towersRate() const;
    // Strictly inside the range of the technology's centre.
    bool covers(const Vec2& cell) const;
    // An attacking unit or hero that lives.
    static bool isLivingAttacker(const UnitUpdateLogic* unit);
    // A building that takes technology hits: listed, not destroyed, and appeared when it hides until then.
    static BuildingUpdateLogic* hittableBuilding(int32_t buildingUID);
    // A strike on the building through the scripts' damage functions.
    static void hitBuilding(int32_t buildingUID, float amount);

    int32_t mUID;
    float mRange = 0.0f;
    float mLiveTime = 0.0f;
    float mTotalLiveTime = 0.0f;
    float mValue = 0.0f;
    int32_t mLevel = -1;
    // The inventory may delete it while the technology runs.
    lifetime::TrackedRef<gameAPI::Module> mModule;
    const bool mIsReplay;

private:
    bool mEnded = false;
    bool mListed;
};
