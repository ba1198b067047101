#pragma once

#include "sources/gameplay/update_logic/UnitUpdateLogic.h"
#include "sources/gameplay/update_logic/life_guard.h"

template <class F>
void TechUpdateLogicWTF::forEachUnit(F&& fn) {
    UnitUpdateLogic::units().forEach(fn);
}

template <class Take>
void TechUpdateLogicWTF::stepAura(BuffType type, Take&& take) {
    const LifeGuard guard(*this);
    forEachUnit([&](UnitUpdateLogic* unit) {
        const int32_t uid = unit->getUID();
        if (!guard.alive() || !isLivingAttacker(unit) || !isMarkableUID(uid)) return;
        const bool marked = isMarked(uid);
        if (covers(unit->getCenter())) {
            float value = 0.0f;
            float time = 0.0f;
            if (!take(unit, marked, value, time) || marked) return;
            // Marked only when the buff took a reference, so that leaving never drops another's.
            const int32_t refs = unit->getBuff(type).getRefs();
            unit->addBuff(static_cast<int32_t>(type), value, time);
            if (unit->getBuff(type).getRefs() > refs) mark(uid, true);
        } else if (marked) {
            unit->removeBuff(static_cast<int32_t>(type));
            mark(uid, false);
        }
    });
}
