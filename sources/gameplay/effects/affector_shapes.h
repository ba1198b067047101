#pragma once

#include "sources/gameplay/effects/AffectorInterval.h"

namespace effects {

// Running and end: the rule applies from begin on, the last time with progress 1; true until finished.
template <class Rule>
bool runUntilEnd(AffectorInterval& interval, float dt, Rule&& rule) {
    interval.advance(dt);
    if (interval.isActiveOrFinished()) rule(interval.getProgress());
    return !interval.isFinished();
}

// Running, then end value: the rule applies while active; once finished the end value is set instead.
template <class Rule, class End>
bool runThenEndValue(AffectorInterval& interval, float dt, Rule&& rule, End&& endValue) {
    interval.advance(dt);
    if (interval.isActive()) rule(interval.getProgress());
    if (!interval.isFinished()) return true;
    endValue();
    return false;
}

}  // namespace effects
