#pragma once

#include <cstdint>
#include <memory>

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameplay/towers_logic/LogicalBullet.h"
#include "sources/gameplay/towers_logic/Target.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

class GameSound;
namespace towers_logic {

// What the six tower kinds share: battle parameters, the sticky target, the reload and firing loop, bullets
// in flight, damage per shot with the favourite-unit bonus, turret and shadow sprites, the attack sound, the
// EMP and hacking blocks and the battle records of targets and shots. Kinds add their shot and their step.
class TowerLogicBase : public BuildingUpdateLogic {
public:
    static constexpr int32_t kMaxTowers = 64;
    static constexpr uint32_t kMaxBullets = 300;
    static constexpr uint32_t kNameSize = 64;
    static constexpr int32_t kNumDirections = 8;
    static constexpr int32_t kNoFavourite = 10;
    using Name = SimpleString<kNameSize>;

    explicit TowerLogicBase(GamePosition* position);

    // The block timers and the building's external update; kinds run it at the end of their step.
    bool update(float dt) override;
    bool isEmpBlocking() const override { return mEmpTime > 0.0f; }
    bool isHacking() const override { return mHackingTime > 0.0f; }
    virtual void shoot() = 0;

    // Script operations.
    void pause();
    bool isActive() const;
    void setDestroyed();
    bool isPointInside(const Vec2& point) const;
    void setAttackRange(float range) { mAttackRange = range; }
    void setDeadZone(float zone) { mDeadZone = zone; }
    void setDPS(float dps) { mDPS = dps; }
    float getDPS() const { return mDPS; }
    void configureAttackSound(const char* templateName, bool looped);
    void configureAnimation(const char* turretFormat, const char* shadowFormat, const Vec2& offset, float frameRate,
                            int32_t frameCount, float shadowAlpha);
    void setSpriteNames(const char* turretFormat, const char* shadowFormat);
    virtual void createSprites();
    void destroySprites();
    // Null once gone: scripts get both sprites and may destroy them.
    AnimSprite* getSprite() const { return mTurret.get(); }
    Sprite* getShadowSprite() const { return mShadow.get(); }
    void setCanRotate(bool rotate) { mCanRotate = rotate; }
    void setAttackCycleTime(float seconds) { mCycleTime = seconds; }
    void setTargetType(int32_t type) { mTarget.setTargetType(type); }
    float getRotation() const { return mAngle; }
    void setVisible(bool visible);
    void setGameAPIUID(uint32_t uid);
    void updateSpritePosition(int32_t layer);
    int32_t getDirection() const;
    BuildingUpdateLogic* asBuildingUpdateLogic() { return this; }
    float getTargetsAvg() const;
    void clearTarget();

    // For the kinds, technologies and the replay.
    bool canAttack() const;
    float getShotDamage() const;
    float getShotDamage(int32_t unitType) const;
    bool addUnitBullet(UnitUpdateLogic* unit, float flightTime, float damage);
    bool addBuildingBullet(BuildingUpdateLogic* building, float flightTime, float damage);
    bool addBullet(std::unique_ptr<LogicalBullet> bullet);
    void startAttackSound();
    void addEmpBlock(float seconds);
    void addHacking(float seconds, float damageCoef);
    void shootNow();
    Target& getTarget() { return mTarget; }
    const Target& getTarget() const { return mTarget; }
    // The tower's building, or null once it ended (a script or the base's teardown may end it mid-battle).
    gameAPI::BaseTower* getTowerModel() const { return mTowerModel.get(); }
    int32_t getTowerType() const;
    int32_t getNumBullets() const { return static_cast<int32_t>(mBullets.size()); }
    float getReload() const { return mReload; }
    float getAttackRange() const { return mAttackRange; }
    float getDeadZone() const { return mDeadZone; }
    int32_t getFavouriteUnit() const { return mFavouriteUnit; }
    float getFavouriteCoef() const { return mFavouriteCoef; }
    const Name& getTurretFormat() const { return mTurretFormat; }
    const Name& getShadowFormat() const { return mShadowFormat; }
    bool isDestroyed() const { return mDestroyed; }
    // The point of the tower's centre on the map.
    Vec2 getWorldPoint() const;

    static int32_t getNumTowers();
    static TowerLogicBase* getTower(int32_t index);
    static TowerLogicBase* findByUID(int32_t uid);
    static const LogicRegistry<TowerLogicBase, kMaxTowers>& towers();
    // Set while the replay drives the towers.
    static void setReplay(bool replay);
    static bool isReplay();

protected:
    void leaveBattle() override;
    // Target search, reload, EMP clear, turning and, unless held, the due shots (only turning during replays).
    void firingLoop(float dt, bool mayFire = true);
    // Target search (when allowed), reload countdown and EMP clear; answers whether a target remains.
    bool acquireTarget(float dt, bool search);
    // Fires while a shot is due and the target stays alive.
    void fireDueShots();
    void turnToTarget();
    void idleRotation(float dt);
    void stepBullets(float dt);
    void stepShadowAndPlate();
    void stopAttackSound();
    // Turret frames of the direction, switched when it changed since the last call.
    void changeDirectionFrames(int32_t& currentDirection);
    void countHits(int32_t hits);
    // The damage of one shot at the current target.
    float getTargetDamage();
    // Seconds a bullet of the speed needs to the current target.
    float getFlightTime(float speed) const;
    // A plain bullet at the current target.
    bool addTargetBullet(float flightTime);
    // Script arguments: the current target's table, or nil.
    int32_t getTargetRef() const { return mTarget.getScriptRef(); }
    // One cycle more of reload; a cycle of 0 or less leaves one shot per step.
    void reloadOnce();
    // Frees the sprites and frame storages without telling the script.
    void releaseSprites();

    int32_t mPauseCount = 0;
    bool mDestroyed = false;
    float mAttackRange = 1.0f;
    float mDeadZone = 0.0f;
    float mDPS = 0.0f;
    float mAngle;
    float mIdleTimer = 0.0f;
    Name mTurretFormat;
    Name mTurretName;
    Name mShadowFormat;
    Name mShadowName;
    Vec2 mTurretOffset{0.0f, 0.0f};
    float mFrameRate = 0.0f;
    int32_t mFrameCount = 0;
    bool mCanRotate = false;
    float mShadowAlpha = 1.0f;
    lifetime::TrackedRef<GameSound> mAttackSound;
    Name mAttackSoundTemplate;
    int32_t mSpriteFrameStorageIds[kNumDirections];
    lifetime::TrackedRef<AnimSprite> mTurret;
    lifetime::TrackedRef<Sprite> mShadow;
    lifetime::TrackedRef<gameAPI::BaseTower> mTowerModel;
    Target mTarget;
    int32_t mFavouriteUnit = kNoFavourite;
    float mFavouriteCoef = 1.0f;
    float mReload = 0.0f;
    float mCycleTime = 1.0f;
    SimpleArray<std::unique_ptr<LogicalBullet>, kMaxBullets> mBullets;
    int32_t mTargetsHit = 0;
    int32_t mShots = 0;
    float mEmpTime = 0.0f;
    float mHackingTime = 0.0f;
    float mHackingCoef = 1.0f;
    int32_t mVisualLevel = 1;

private:
    bool mTowerListed;
};

}  // namespace towers_logic
