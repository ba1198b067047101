/*
 * Keeps the affected units and heroes in one byte mask, units first and heroes behind them, and
 * turns slots back into uids when the buffs are handed back. An unmarkable uid reads as unmarked
 * and marks nothing.
 */
#include "sources/gameplay/techs_logic/TechUpdateLogicWTF.h"

#include "ZEVEngine/native/core/prerequisites.h"

int32_t TechUpdateLogicWTF::slotOf(int32_t uid) {
    if (uid >= 0 && uid < kUnitSlots) return uid;
    // Hero uids run downward: -1001 takes slot 1024 and -1008 slot 1031, the last one.
    if (uid <= kFirstHeroUID && kFirstHeroUID - uid < kHeroSlots) return kUnitSlots + (kFirstHeroUID - uid);
    __zev_assert(__FILE__, __LINE__,
                 "(uid >= 0 && uid < (sizeof(mUnits)/sizeof(mUnits[0]))) || (uid < HeroUpdateLogic::heroUID_Offset "
                 "&& (HeroUpdateLogic::heroUID_Offset - uid - 1) < (sizeof(mHeroes)/sizeof(mHeroes[0])))");
    return -1;
}

bool TechUpdateLogicWTF::isMarkableUID(int32_t uid) {
    return (uid >= 0 && uid < kUnitSlots) || (uid <= kFirstHeroUID && kFirstHeroUID - uid < kHeroSlots);
}

bool TechUpdateLogicWTF::isMarked(int32_t uid) const {
    const int32_t slot = slotOf(uid);
    return slot >= 0 && mMask[slot] != 0;
}

void TechUpdateLogicWTF::mark(int32_t uid, bool flag) {
    const int32_t slot = slotOf(uid);
    if (slot >= 0) mMask[slot] = flag ? 1 : 0;
}

void TechUpdateLogicWTF::release(BuffType type) {
    for (int32_t slot = 0; slot < kUnitSlots + kHeroSlots; ++slot) {
        if (!mMask[slot]) continue;
        // Cleared before the buff goes, so a release nested in removeBuff skips this slot.
        mMask[slot] = 0;
        const int32_t uid = slot < kUnitSlots ? slot : kFirstHeroUID - (slot - kUnitSlots);
        UnitUpdateLogic* unit = UnitUpdateLogic::findByUID(uid);
        if (unit && unit->isAlive()) unit->removeBuff(static_cast<int32_t>(type));
    }
}
