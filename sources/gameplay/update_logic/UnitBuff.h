#pragma once

#include <cstdint>

enum class BuffType : int32_t {
    kineticArmor = 0,
    moveSpeed,
    attackDPS,
    attackRange,
    invulnerability,
    healthRecover,
    NUM,
};

// One buff slot of a unit: reference counted, with a value and an optional time limit.
class UnitBuff {
public:
    // True for the first reference; a value and time both below 0.001 change nothing and answer false.
    bool add(BuffType type, float value, float time);
    // Drops one reference; true when the slot became empty.
    bool destroy();
    // Counts a timed slot down; false once its time ran out.
    bool update(float dt);

    bool isReferenced() const { return mRefs > 0; }
    int32_t getRefs() const { return mRefs; }
    float getValue() const { return mValue; }
    void setValue(float value) { mValue = value; }
    float getTimeLeft() const { return mTimeLeft; }
    BuffType getType() const { return mTypeID; }

private:
    float mTimeLeft = 0.0f;
    float mValue = 0.0f;
    BuffType mTypeID = BuffType::NUM;
    int32_t mRefs = 0;
};
