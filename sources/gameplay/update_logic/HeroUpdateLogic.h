#pragma once

#include <cstdint>
#include <memory>

#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameplay/update_logic/HeroAbility.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

class Entity;

// A hero in battle: a unit with wall portal effects, a 3D model that follows it (when one can be made) and up
// to eight timed abilities. Heroes are listed among the units and among the heroes.
class HeroUpdateLogic final : public UnitUpdateLogic {
public:
    static constexpr int32_t kMaxHeroes = 8;
    static constexpr int32_t kMaxAbilities = 8;

    HeroUpdateLogic(GamePosition* position, UnitPath* path);

    bool update(float dt) override;
    void updateSprites(float dt) override;
    int32_t getUnitCType() override;

    // Script operations.
    UnitUpdateLogic* getUnitUpdateLogic() { return this; }
    void setHeroType(uint32_t type);
    bool addAbility(uint32_t type, int32_t level);
    Entity* addHeroEntity(const Vec2& offset, float scale);
    void setHeroScale(float scale);
    void startIdleAnimation() { startAnimation(mIdleAnim); }
    void startWalkAnimation() { startAnimation(mWalkAnim); }
    void startFireAnimation() { startAnimation(mFireAnim); }
    void setMainAnimationsSpeed(float idle, float walk, float fire);

    // The buff with its notice only when it took its first reference.
    bool addBuffForce(int32_t type, float value, float time);
    // A recorded ability of a replay.
    bool replayAbility(uint32_t type, float firstStart, float duration, float reload);

    int32_t getHeroType() const { return mHeroType; }
    bool isInWallPortal() const { return mInWallPortal; }
    float getDisplayedYaw() const { return mYaw; }
    int32_t getNumAbilities() const { return static_cast<int32_t>(mAbilities.size()); }
    HeroAbility* getAbility(int32_t index) const { return mAbilities[static_cast<uint32_t>(index)].get(); }
    bool isReplay() const { return mIsReplay; }

    static int32_t getNumHeroes();
    static HeroUpdateLogic* getHero(int32_t index);
    static HeroUpdateLogic* findByUID(int32_t uid);
    static const LogicRegistry<HeroUpdateLogic, kMaxHeroes>& heroes();

    // The displayed yaw turned towards the path angle (+45 degrees) the short way round.
    static float turnYaw(float yaw, float pathDegrees, float dt);

private:
    void leaveBattle() override;
    void checkWallPortal();
    void startAnimation(uint8_t index);
    void followEntity(float dt);

    int32_t mHeroType = 3;
    int32_t mHeroUnitCType = units::numUnitTypes;
    bool mInWallPortal = false;
    int32_t mLastWaypoint = -1;
    Entity* mEntity = nullptr;
    float mYaw = 0.0f;
    Vec2 mEntityOffset{-15.0f, 30.0f};
    float mEntityHeightOffset = 0.0f;
    uint8_t mIdleAnim = 255;
    uint8_t mWalkAnim = 255;
    uint8_t mFireAnim = 255;
    bool mMuzzleFlicker = false;
    int32_t mCurrentAnim = -1;
    float mBlendTime = 1.5f;
    float mAnimSpeeds[16] = {1.0f};
    float mAppliedSpeeds[16] = {};
    Entity* mMuzzles[4] = {};
    SimpleArray<std::unique_ptr<HeroAbility>, kMaxAbilities> mAbilities;
    bool mHeroListed;
};
