#pragma once

#include "ZEVEngine/native/tools/zev_time.h"

namespace support {

// Drives the engine clock while it lives: from the real time of its making, time moves only when advanced.
class DrivenClock {
public:
    DrivenClock() { zev_time::testing::setDriven(true); }
    ~DrivenClock() { zev_time::testing::setDriven(false); }
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;

    void advanceMs(double ms) { zev_time::testing::advanceMs(ms); }
};

}  // namespace support
