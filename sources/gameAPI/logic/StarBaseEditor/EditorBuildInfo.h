#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace gameAPI {

// One object of the layout editor's build groups, as the scripts read it.
struct EditorBuildInfo : lifetime::LiveObject {
    bool isDecor = false;
    int32_t uid = 0;
    int32_t type = 0;
    int32_t level = 1;
    bool upgrade = false;

    bool isDecoration() const { return isDecor; }
    int32_t getUid() const { return uid; }
    int32_t getType() const { return type; }
    int32_t getLevel() const { return level; }
    bool isUpgrade() const { return upgrade; }
};

}  // namespace gameAPI
