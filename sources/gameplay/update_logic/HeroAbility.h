#pragma once

#include <cstdint>
#include <memory>

class HeroUpdateLogic;

// A timed hero ability: after its first start countdown and a reload countdown it runs for its duration, then
// reloads and runs again. Parameters come from the "heroes" document's "abilities".
class HeroAbility {
public:
    enum class AbilityType : uint32_t {
        fullShield = 0,
        criticalDamage,
        healing,
        NUM,
    };

    HeroAbility(AbilityType type, HeroUpdateLogic* owner) : mType(type), mOwner(owner) {}
    virtual ~HeroAbility() = default;
    HeroAbility(const HeroAbility&) = delete;
    HeroAbility& operator=(const HeroAbility&) = delete;

    // Reads the timers and the ability's own keys; false without configuration (nothing changes).
    virtual bool setup(int32_t level);
    virtual bool canActivate() const { return true; }
    // One step; answers whether the ability is active.
    virtual bool update(float dt);
    virtual void start() = 0;
    virtual void finish() {}

    // Null, logged, for an unknown type.
    static std::unique_ptr<HeroAbility> createAbylity(uint32_t type, HeroUpdateLogic* hero);

    AbilityType getType() const { return mType; }
    bool isActive() const { return mActive; }
    float getFirstStartCountdown() const { return mFirstStartCountdown; }
    float getReloadCountdown() const { return mReloadCountdown; }
    float getDuration() const { return mDuration; }
    int32_t getLevel() const { return mLevel; }
    // Recorded timers (replays): the countdowns restart from them.
    void setTimers(float firstStart, float duration, float reload);

protected:
    // The ability's own keys of its dictionary.
    virtual void readParams(const struct AbilityParams& params) = 0;

    AbilityType mType;
    bool mActive = false;
    bool mFirstStartDone = false;
    HeroUpdateLogic* mOwner;
    float mFirstStartCountdown = 1000.0f;
    float mReloadCountdown = 1000.0f;
    float mDuration = 0.0f;
    float mFirstStartTimer = 1000.0f;
    float mReloadTimer = 1000.0f;
    float mDurationTimer = 0.0f;
    int32_t mLevel = 0;
};

// The ability's dictionary, read by key with defaults of 0.
struct AbilityParams {
    float getFloat(const char* key) const;
    int32_t getInt(const char* key) const;
    int32_t ability;
};

// An armour buff on the hero for the duration.
class FullShield final : public HeroAbility {
public:
    explicit FullShield(HeroUpdateLogic* owner) : HeroAbility(AbilityType::fullShield, owner) {}
    void start() override;
    float getCapacity() const { return mShieldCapacity; }

private:
    void readParams(const AbilityParams& params) override;
    float mShieldCapacity = 0.0f;
};

// Handed to the script, which applies the extra damage.
class CriticalDamage final : public HeroAbility {
public:
    explicit CriticalDamage(HeroUpdateLogic* owner) : HeroAbility(AbilityType::criticalDamage, owner) {}
    void start() override;

private:
    void readParams(const AbilityParams& params) override;
    float mDpsAdd = 0.0f;
    int32_t mShotsCount = 0;
};

// Heals the friendly units, heroes and (for a defender) towers around the hero.
class Healing final : public HeroAbility {
public:
    explicit Healing(HeroUpdateLogic* owner) : HeroAbility(AbilityType::healing, owner) {}
    void start() override;

private:
    void readParams(const AbilityParams& params) override;
    float mRadius = 1.0f;
    float mHpRecover = 0.0f;
};
