#pragma once

#include <cstdint>

namespace game_logic::mini_boosts {
class MiniBoost;
}

namespace gameAPI {

// One active mini boost: a temporary bonus of one parameter kind for one target, keyed by both.
class MiniBoost {
public:
    enum ParamKind : int32_t {
        mbpCapacity = 0,
        mbpHelicopters,
        mbpResourceSteal,
        mbpResourceProduce,
        mbpDamageUnit,
        mbpDamageBuild,
        mbpUnitRecreation,
        numMiniBoostParams,
    };
    // Kind in the low 32 bits, target in the high 32 bits.
    using Key = uint64_t;
    static constexpr int32_t kFirstType = 1;
    static constexpr int32_t kLastType = 23;

    static Key makeKey(int32_t kind, int32_t target);
    static int32_t getKind(Key key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }
    static int32_t getTarget(Key key) { return static_cast<int32_t>(static_cast<uint32_t>(key >> 32)); }

    // The wire type's name ("ADDITIONAL_UNIT_PLACES" ...); "" (asserted) outside 1..23.
    static const char* getTypeName(int32_t type);
    // The key of a type; false (asserted) outside 1..23.
    static bool getParamInfo(int32_t type, Key* key);
    // The type of a key; -1 (asserted) for a key no type has.
    static int32_t getType(Key key);
    static bool isAttackType(int32_t type);
    static bool isAttackBoost(const game_logic::mini_boosts::MiniBoost& message);

    // The "mini_boosts" document, by the type's lower-case name.
    static int32_t getConfigDuration(Key key);
    static uint32_t getConfigValue(Key key, int32_t level);
    static int32_t getConfigPrice(Key key, int32_t index);
    static int32_t getMinHeadquartersLevel();

    bool load(const game_logic::mini_boosts::MiniBoost& message);
    void start(Key key, int32_t level, uint32_t value, uint32_t endTime);
    // Moves the end by one configured duration.
    void prolong();

    Key getKey() const { return makeKey(mKind, mTarget); }
    int32_t getParamKind() const { return mKind; }
    int32_t getTarget() const { return mTarget; }
    int32_t getLevel() const { return mLevel; }
    uint32_t getValue() const { return mValue; }
    uint32_t getEndTime() const { return mEndTime; }
    bool isValid() const { return mValid; }

private:
    int32_t mKind = numMiniBoostParams;
    int32_t mTarget = -1;
    int32_t mLevel = 0;
    uint32_t mValue = 0;
    uint32_t mEndTime = 0;
    bool mValid = false;
};

}  // namespace gameAPI
