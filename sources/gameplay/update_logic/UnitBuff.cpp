/*
 * Counts references on one buff slot; an accepted add overwrites value and time, so the latest
 * caller wins.
 */
#include "sources/gameplay/update_logic/UnitBuff.h"

#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

bool UnitBuff::add(BuffType type, float value, float time) {
    ZEV_ASSERT(type < BuffType::NUM);
    ZEV_ASSERT(mTypeID == BuffType::NUM || mTypeID == type);
    if (time < 0.001f && std::fabs(value) < 0.001f) return false;
    mTimeLeft = time;
    mValue = value;
    mTypeID = type;
    return ++mRefs == 1;
}

bool UnitBuff::destroy() {
    if (mRefs <= 0) {
        ZEV_ASSERT(mRefs > 0);
        ZEV_LOG_INFO("error: try to destroy unreferenced buf!\n");
        return false;
    }
    if (--mRefs > 0) return false;
    mTimeLeft = 0.0f;
    mValue = 0.0f;
    mTypeID = BuffType::NUM;
    return true;
}

bool UnitBuff::update(float dt) {
    // A slot added with no time limit answers true here and lasts until destroy. A timed one
    // answers false in the step that reaches zero.
    if (mRefs <= 0 || mTimeLeft <= 0.0f) return true;
    mTimeLeft -= dt;
    return mTimeLeft > 0.0f;
}
