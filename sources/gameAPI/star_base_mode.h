#pragma once

#include <cstdint>

namespace gameAPI {

// The six modes a star base is loaded in; the protocol's value is the mode plus one.
enum StarBaseMode : int32_t {
    modeOwn = 0,
    modeGuest,
    modeAttack,
    modeReplay,
    modeDeveloper,
    modeEditor,
    numStarBaseModes,
};

}  // namespace gameAPI
