#pragma once

#include <cstdint>

#include "sources/gameplay/techs_logic/TechUpdateLogic.h"
#include "sources/gameplay/update_logic/UnitBuff.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

// An area technology that keeps the units and heroes it currently affects in a mask, so that their buffs can be
// taken back when they leave the area or the technology ends.
class TechUpdateLogicWTF : public TechUpdateLogic {
public:
    static constexpr int32_t kUnitSlots = 1024;
    static constexpr int32_t kHeroSlots = 8;
    static constexpr int32_t kFirstHeroUID = -1001;

    explicit TechUpdateLogicWTF(GamePosition* position) : TechUpdateLogic(position) {}

    // Unit uids 0..1023 and the eight hero uids from -1001 downward.
    static bool isMarkableUID(int32_t uid);
    bool isMarked(int32_t uid) const;
    void mark(int32_t uid, bool flag);
    // Every marked unit or hero that lives loses one reference of the buff; the mask is cleared.
    void release(BuffType type);

protected:
    // Calls fn once for every listed unit (heroes included), in list order.
    template <class F>
    static void forEachUnit(F&& fn);
    // The step of an aura: a living attacker inside the range takes the buff once (when `take` lets it) and
    // loses it when it leaves. `take`(unit, marked, value, time) is asked for every unit inside; for an unmarked
    // one it sets the buff, or answers false to leave the unit alone.
    template <class Take>
    void stepAura(BuffType type, Take&& take);

private:
    // The mask slot of a valid uid; -1 (with the assertion) for any other.
    static int32_t slotOf(int32_t uid);

    uint8_t mMask[kUnitSlots + kHeroSlots] = {};
};

template <class F>
void TechUpdateLogicWTF::forEachUnit(F&& fn) {
    UnitUpdateLogic::units().forEach(fn);
}

template <class Take>
void TechUpdateLogicWTF::stepAura(BuffType type, Take&& take) {
    forEachUnit([&](UnitUpdateLogic* unit) {
        const int32_t uid = unit->getUID();
        // By hand: inside a walk's callback, whose answer the walk skips or stops on; no list of steps.
        if (hasEnded() || !isLivingAttacker(unit) || !isMarkableUID(uid)) return;
        const bool marked = isMarked(uid);
        if (covers(unit->getCenter())) {
            float value = 0.0f;
            float time = 0.0f;
            if (!take(unit, marked, value, time) || marked) return;
            // Marked only when the buff took a reference, so that leaving never drops another's.
            const int32_t refs = unit->getBuff(type).getRefs();
            unit->addBuff(static_cast<int32_t>(type), value, time);
            if (unit->getBuff(type).getRefs() <= refs) return;
            // A technology that ended meanwhile has given its buffs back: this one goes back as well.
            if (hasEnded())
                unit->removeBuff(static_cast<int32_t>(type));
            else
                mark(uid, true);
        } else if (marked) {
            // Unmarked first: a technology ended by the call gives back only what it still holds.
            mark(uid, false);
            unit->removeBuff(static_cast<int32_t>(type));
        }
    });
}
