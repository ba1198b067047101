/*
 * Estimates the server's time between answers as the last accepted server time plus the seconds
 * counted locally since then. _updateServerClock sets that base, readServerTime moves the count on
 * at each look, and gHighestTime keeps the result from going back. All of this state is guarded by
 * gClockLock, so _initServerClock has to run before the other functions.
 */
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/GSProtocolInternal.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

CriticalSection* gClockLock = nullptr;
int64_t gLastServerTime = 0;
uint64_t gTickStamp = 0;
double gAccumulatedSeconds = 0;
int64_t gHighestTime = 0;

}  // namespace

namespace GSProtocol {

bool _initServerClock() {
    gClockLock = createCriticalSection();
    gLastServerTime = 0;
    gTickStamp = zev_time::getTicks();
    gAccumulatedSeconds = 0;
    gHighestTime = 0;
    return gClockLock != nullptr;
}

void _shutdownServerClock() {
    destroyCriticalSection(gClockLock);
    gClockLock = nullptr;
}

void _updateServerClock(int64_t serverTime, double startTransferSeconds) {
    CriticalSectionLock lock(gClockLock);
    const int64_t candidate = serverTime + static_cast<int64_t>(startTransferSeconds);
    if (candidate <= gLastServerTime) return;
    gLastServerTime = candidate;
    // The seconds counted so far belong to the old base and are dropped with it.
    gTickStamp = zev_time::getTicks();
    gAccumulatedSeconds = 0;
}

namespace {

// The clock's lock is held.
int64_t readServerTime() {
    uint64_t now = 0;
    const double elapsed = zev_time::getElapsedMs(gTickStamp, &now) * 0.001;
    // The stamp moves on even for a negative span, so such a span is skipped once and not measured
    // again.
    gTickStamp = now;
    if (elapsed < 0) {
        ZEV_LOG_WARNING("Server time from last update is negative %d! Ignore it...\n", static_cast<int>(elapsed));
    } else {
        gAccumulatedSeconds += elapsed;
    }
    const int64_t estimate = gLastServerTime + static_cast<int64_t>(gAccumulatedSeconds);
    // With base 1000 and 5.4 s counted the answer is 1005; a new base of 1003 then estimates 1003,
    // so 2 s are added and a second later the answer is 1006.
    if (estimate < gHighestTime) {
        // Continue from the highest time answered so far.
        gAccumulatedSeconds += static_cast<double>(gHighestTime - estimate);
        return gHighestTime;
    }
    gHighestTime = estimate;
    return estimate;
}

}  // namespace

int64_t getServerTimeCurrent() {
    CriticalSectionLock lock(gClockLock);
    return readServerTime();
}

int64_t getServerTimeCurrentIfSet() {
    CriticalSectionLock lock(gClockLock);
    return gLastServerTime > 0 ? readServerTime() : 0;
}

int64_t getLastServerTime() {
    CriticalSectionLock lock(gClockLock);
    return gLastServerTime;
}

}  // namespace GSProtocol
