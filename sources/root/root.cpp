#include "sources/root/root.h"

#include <span>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

struct Step {
    const char* name;
    void (*run)();
};

void createGameQueues() { vary::createQueue(root::kGameAPIQueue, root::kGameAPIQueueDesc); }
void destroyGameQueues() { vary::destroyQueue(root::kGameAPIQueue); }

const Step kStartSteps[] = {
    {"game queues", &createGameQueues},
    {"user actions", &gameAPI::protocol::init},
};

const Step kStopSteps[] = {
    {"star base", &gameAPI::profile::releaseStarBase},
    {"user actions", &gameAPI::protocol::shutdown},
    {"game queues", &destroyGameQueues},
};

void runSteps(std::span<const Step> steps) {
    for (const Step& step : steps) {
        ZEV_LOG_INFO("Game step: %s\n", step.name);
        step.run();
    }
}

}  // namespace

namespace root {

void init() { runSteps(kStartSteps); }
void shutdown() { runSteps(kStopSteps); }

void setBGRunTime(int32_t seconds) { app::setBGRunTime(seconds); }

void updateBGRunTime() {
    plist::Elem setting = plist::Elem(config::get(ctConfig)).getElemByPath("network.run_in_bg");
    if (setting.isValid()) app::setBGRunTime(setting.getInt(0));
}

}  // namespace root
