#pragma once

#include <initializer_list>
#include <type_traits>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace lifetime {

// Calls fn with each element of `present`, a copy taken at the call, so that what the callbacks add or end does
// not move the walk: an element that is a live object ended meanwhile is skipped (so is a null one), and the walk
// stops once one of `stands` ended.
template <class Snapshot, class Fn>
void forEachStanding(Snapshot present, Fn&& fn, std::initializer_list<const LiveObject*> stands = {}) {
    for (auto& element : present) {
        if (!allStand(stands)) return;
        using Element = std::remove_cvref_t<decltype(element)>;
        if constexpr (std::is_convertible_v<Element, const LiveObject*>) {
            if (!element || static_cast<const LiveObject*>(element)->hasEnded()) continue;
        }
        fn(element);
    }
}

}  // namespace lifetime
