#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

class GameLuaObject;

// The path follower of one unit, hero or drone: asks the path finder for a path to a point or a target
// object, follows it at the unit's speed, turns each segment into an angle and one of eight directions and
// moves its owner's position. In an attack each new path goes to the battle record. The scripts own it
// (created by createPath, ended by destroy): at its end its script handles answer gone, its units no longer see it
// (they hold it by a tracked reference) and the graveyard frees it later. It holds its owner, target and obstacle
// by tracked reference too: each is none once it ended, whenever the scripts named it.
class UnitPath : public lifetime::LiveObject {
public:
    UnitPath(const Vec2& position, int32_t attackRange, int32_t walkerType, GameLuaObject* owner, float speed);
    UnitPath(const UnitPath&) = delete;
    UnitPath& operator=(const UnitPath&) = delete;

    // Ends every follower still alive (the map's end).
    static void destroyAll();
    static int32_t getNumAlive();

    // The end above; a second call does nothing.
    void destroy();

    // A new request; true when a path was found or the search was postponed.
    bool gotoPos(const Vec2& target) { return goTo(target, nullptr, false); }
    bool gotoTarget(GameLuaObject* target);
    // Repeats the last request while its search is postponed.
    bool retry();
    bool isSearchDone() const { return mResult != pathFinder::ssPostponed; }
    // Follows the path for dt seconds; answers the position.
    const Vec2& update(float dt);
    // A recorded path (replays): points as pairs of signed bytes, no search.
    void setRecordedPath(const Vec2& position, const int8_t* points, int32_t count, float angle);

    const Vec2& getPosition() const { return mPosition; }
    void setPosition(const Vec2& position);
    float getAngle() const { return mAngle; }
    void setAngle(float angle);
    float getAngleDegrees() const;
    uint32_t getDir() const { return static_cast<uint32_t>(mDirection); }
    bool isFinished() const { return mFinished; }
    GameLuaObject* getObstacle() const;
    int32_t getResult() const { return mResult; }
    bool meetsAnObstacle() const { return mMeetsObstacle; }
    void setSpeed(float speed) { mSpeed = speed; }
    void setDPS(float dps) { mDPS = dps; }
    void setWayProgressionCoef(float coef) { mWayCoef = coef; }
    void setAttackRange(float range) { mAttackRange = range; }
    void setShootOverWall(bool value) { mShootOverWall = value; }
    bool doesShootOverWall() const { return mShootOverWall; }
    void setBypassWallsPriority(bool value) { mBypassWallsPriority = value; }
    void setWalkerType(int32_t type) { mWalkerType = type; }
    void setIsAfterBattle(bool value) { mAfterBattle = value; }
    void setUnitID(int32_t uid) { mUnitID = uid; }
    int32_t getUnitID() const { return mUnitID; }
    void setWallTargetsNumAt(int32_t col, int32_t row, bool add);
    void updateWayProgressionCoef(const char* name);

    const pathFinder::PathPoints& getPath() const { return mPath; }
    int32_t getIndex() const { return mIndex; }
    float getProgress() const { return mProgress; }
    float getStepSpeed() const { return mStepSpeed; }

    // The direction 0 ... 8 of an angle (8 is the same as 0).
    static int32_t directionOf(float angle);

    // What the follower holds on the script memory account when a script made it.
    luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }

private:
    bool goTo(const Vec2& target, GameLuaObject* targetObject, bool retry);
    void setStepSpeed(const Vec2& s, const Vec2& e);
    void moveTo(const Vec2& position);
    // In an attack, with a unit or hero UID: the move to the battle record.
    bool mayRecordMove() const;
    void recordMove(const Vec2* points, int32_t count);

    luaScriptMemory::Charge mScriptMemory;
    pathFinder::PathPoints mPath;
    int32_t mResult = pathFinder::ssNoPath;
    bool mMeetsObstacle = false;
    lifetime::TrackedRef<GameLuaObject> mObstacle;
    Vec2 mPosition;
    Vec2 mTargetPoint{0.0f, 0.0f};
    int32_t mIndex = 0;
    float mProgress = 0.0f;
    float mSpeed;
    float mDPS = 1.0f;
    float mWayCoef = 0.0f;
    float mAttackerFactor = 1.0f;
    int32_t mWalkerType;
    float mAttackRange;
    bool mFinished = true;
    float mStepSpeed = 0.0f;
    int32_t mDirection = 0;
    float mAngle = 0.0f;
    bool mMoveLogged = false;
    bool mShootOverWall = true;
    bool mBypassWallsPriority = false;
    bool mSearchDone = false;
    lifetime::TrackedRef<GameLuaObject> mOwner;
    lifetime::TrackedRef<GameLuaObject> mTargetObject;
    int32_t mUnitID = -1;
    bool mAfterBattle = false;
};
