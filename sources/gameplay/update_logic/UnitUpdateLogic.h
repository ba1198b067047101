#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameAPI/logic/units/units.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameplay/update_logic/UnitBuff.h"
#include "sources/gameplay/update_logic/UpdateLogic.h"
#include "sources/gameplay/update_logic/logic_registry.h"

class GameLuaObject;
class Sprite;

// A ground or air unit in battle: follows its path, keeps its attached sprites in place, carries a one-time
// shield and six buff slots, chooses targets and tells its script table what to show. Hit points and death
// belong to the script.
class UnitUpdateLogic : public UpdateLogic {
public:
    enum State : int32_t {
        stateAlive = 0,
        stateDead,
        statePaused,
        stateNumStates,
    };
    enum TargetType : int32_t {
        ttGround = 0,
        ttAir,
        ttAll,
    };
    static constexpr int32_t kMaxUnits = 1024;
    static constexpr int32_t kMaxSprites = 16;
    static constexpr int32_t kMaxTriedPoints = 128;
    static constexpr int32_t kNumBuffs = static_cast<int32_t>(BuffType::NUM);

    // Listed units (and heroes) enter the registry that towers, technologies and searches walk.
    UnitUpdateLogic(GamePosition* position, UnitPath* path, bool listed = true);

    bool update(float dt) override;
    virtual void updateSprites(float dt);
    // The target's script reference, or -1.
    virtual int32_t findTarget(float range);

    // Script operations.
    void setState(int32_t state) { mState = state; }
    void addSpriteToUpdateList(Sprite* sprite, const Vec2& offset, int32_t layerOffset, bool keepOwnLayer,
                               bool animated);
    void removeAllSpritesFromUpdateList();
    void removeSpriteFromUpdateList(Sprite* sprite);
    void setIsEnemy(bool enemy) { mIsEnemy = enemy; }
    void setTargetType(int32_t type) { mTargetType = type; }
    void setUID(int32_t uid) { mUID = uid; }
    void setupShield(float time);
    int32_t findNearestHero(float range) const;
    int32_t findClosestBuildingOnAttackLines(bool minusY, bool plusY, bool minusX, bool plusX) const;
    bool mayBeNeedAnotherPosNearTarget() const;
    Vec2 gotoAnotherPointNearTarget(const Vec2& target, GameLuaObject* targetObject, float range);

    // For the other logics.
    Vec2 getCenter() const;
    bool isAlive() const { return mState == stateAlive; }
    bool isEnemy() const { return mIsEnemy; }
    // In the unit list (a full list leaves later units out).
    bool isListed() const { return mListed; }
    int32_t getState() const { return mState; }
    int32_t getTargetType() const { return mTargetType; }
    int32_t getUID() const { return mUID; }
    // The unit's path; null once its script destroyed it.
    UnitPath* getPath() const { return mPath.get(); }
    Sprite* getFirstSprite() const;
    int32_t getNumSprites() const { return static_cast<int32_t>(mSprites.size()); }
    bool addBuff(int32_t type, float value, float time);
    bool removeBuff(int32_t type);
    bool hasBuff(int32_t type) const;
    const UnitBuff& getBuff(BuffType type) const { return mBuffs[static_cast<int32_t>(type)]; }
    void receiveDamage(float amount);
    void heal(float amount);
    virtual int32_t getUnitCType();
    float getRoboMineDeadZone();
    bool hasShield() const { return mHasShield; }
    bool isShieldRunning() const { return mUseShield; }
    float getShieldTime() const { return mShieldTime; }

    // Replay operations.
    void replayReceiveDamage(int32_t amount);
    void replaySetHealthPercent(int32_t percent);
    void replayNewDestination(const Vec2& position, const int8_t* points, int32_t count, float angle);
    void replaySetTarget(int32_t uid, bool targetIsBuilding);
    void replayAttackTarget();
    void replaySetShield(bool on);
    void replayTechEffect(int32_t techType, bool on);

    // The listed units.
    static int32_t getNumUnits();
    static UnitUpdateLogic* getUnit(int32_t index);
    static UnitUpdateLogic* findByUID(int32_t uid);
    static bool isValidUID(int32_t uid);
    // The average cell of the listed units still in play (alive, sprites not released); false when there is none.
    static bool averageActiveCell(Vec2& cell);
    static const LogicRegistry<UnitUpdateLogic, kMaxUnits>& units();

protected:
    void leaveBattle() override;
    bool buffTypeOk(int32_t type) const;
    void shieldOn();
    void shieldOff();
    // The kinetic armour takes what it can of the damage: false when it took it all (the rest is left in amount).
    bool absorbByArmour(float& amount);
    void stepBuffs(float dt);
    // The path step; a failed search is reported unless the caller is a drone.
    void stepPath(float dt, bool reportFailure);
    void stepShield(float dt);
    void placeSprites(float dt);
    int32_t askPriorityBuildingGroup();

    // A script may end an attached sprite while it is listed: it is held by tracked reference and skipped then.
    struct AttachedSprite {
        lifetime::TrackedRef<Sprite> sprite;
        Vec2 offset;
        int16_t layerOffset;
        bool keepOwnLayer;
        bool animated;
    };

    SimpleArray<Vec2, kMaxTriedPoints> mTriedPoints;
    // The object the tried points were near; none once it ended (another object may take its address).
    lifetime::TrackedRef<GameLuaObject> mTriedPointsObject;
    lifetime::TrackedRef<UnitPath> mPath;
    int32_t mUID = -1;
    int32_t mPriorityGroup = -1;
    int32_t mTargetType = ttGround;
    int32_t mUnitCType = units::numUnitTypes;
    float mRoboMineDeadZone = -1.0f;
    int32_t mState = stateAlive;
    bool mIsEnemy = false;
    uint32_t mLastDir = 0;
    SimpleArray<AttachedSprite, kMaxSprites> mSprites;
    bool mIsReplay;
    bool mListed;
    bool mHasShield = false;
    bool mUseShield = false;
    float mShieldTime = 0.0f;
    UnitBuff mBuffs[kNumBuffs];
    bool mSpritesReleased = false;
};
