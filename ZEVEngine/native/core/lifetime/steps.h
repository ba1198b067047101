#pragma once

#include <initializer_list>
#include <type_traits>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace lifetime {

// Runs an operation's steps in order while each of `stands` (its object, its base) stands: a step may reach the
// scripts, which may end them, and the steps after it are then for nobody. A step that answers false stops the
// run itself. True when every step ran and none answered false.
template <class... Steps>
bool runWhileStands(std::initializer_list<const LiveObject*> stands, Steps&&... steps) {
    const auto run = [](auto& step) {
        if constexpr (std::is_void_v<decltype(step())>) {
            step();
            return true;
        } else {
            return static_cast<bool>(step());
        }
    };
    return ((allStand(stands) && run(steps)) && ...);
}

}  // namespace lifetime
