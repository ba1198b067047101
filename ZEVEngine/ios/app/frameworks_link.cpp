#include "ZEVEngine/ios/app/frameworks_link.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "frameworks/Foundation/FrameworkHost.h"

namespace host {

namespace {

void logToEngine(int32_t level, const char* file, const char* function, int32_t line, const char* message) {
    // Passed as an argument, the message may contain percent signs.
    zev_log(level, file, function, line, "%s", message);
}

}  // namespace

void connectFrameworks() {
    framework_host::install(framework_host::Host{
        &logToEngine,
        &zev_time::getTicks,
        [](double ms) { zev_time::sleepMs(ms); },
        &zev_time::getSecondsSince1970,
    });
}

}  // namespace host
