/*
 * Watches how long the application was away and restarts the game once that time reaches the limit
 * given to init. The same handler runs from the update queue and on activation, and each active
 * pass moves the last active time forward, so the gap only grows while passes are missing. A
 * restart takes two stages: running work is cancelled and actions are disabled first, then later
 * passes wait for that work to end before the restart is called.
 */
#include "sources/tools/GameRestartChecker.h"

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/perf_manager/perf_manager.h"

namespace {

// A step back of one second is tolerated; two or more count as a changed clock.
constexpr int64_t kClockWentBack = -2;

bool gArmed = false;
bool gRestarting = false;
int64_t gLastActiveTime = 0;
int32_t gLifetime = 0;

void onActivate(unsigned char, void*) { GameRestartChecker::updateHandler(0); }

}  // namespace

namespace GameRestartChecker {

void init(int32_t queue, int32_t lifetimeSeconds) {
    gRestarting = false;
    gArmed = false;
    gLastActiveTime = zev_time::getSecondsSince1970();
    gLifetime = lifetimeSeconds;
    vary::addHandler(&updateHandler, queue);
    event::subscribeHandler(EVENT_APP_ACTIVATE, &onActivate);
}

void shutdown() {
    vary::removeHandler(&updateHandler);
    event::unsubscribeHandler(EVENT_APP_ACTIVATE, &onActivate);
}

void setArmed(bool armed) { gArmed = armed; }
bool isArmed() { return gArmed; }
void touch() { gLastActiveTime = zev_time::getSecondsSince1970(); }

void updateHandler(float) {
    // Returning before the time is stored keeps the last active time at the moment before the
    // pause.
    if (!app::isActive()) return;
    const int64_t now = zev_time::getSecondsSince1970();
    if (gArmed) {
        if (gRestarting) {
            // A pass or a download of the old base must end before the next base is asked for.
            if (!resource_loader::isProcessingAsync() && !perf_manager::isBusy()) {
                // The flags are cleared before the call, so arming done during the restart is not
                // overwritten. Without a new setArmed(true) no further restart follows.
                gRestarting = false;
                gArmed = false;
                client_services::restartToHUD();
            }
        } else if (gameAPI::profile::getStarBase()) {
            const int64_t away = now - gLastActiveTime;
            // With a lifetime of 600 and a last active time of 1000, 1600 restarts and 1599 does
            // not; 998 gives -2 and restarts, 999 gives -1 and does not.
            if (away >= gLifetime || away <= kClockWentBack) {
                ZEV_LOG_INFO("Try to restart game after inactive time '%d' seconds\n", static_cast<int32_t>(away));
                if (resource_loader::isProcessingAsync()) resource_loader::cancelAsyncProcess();
                if (perf_manager::isBusy()) perf_manager::cancel();
                gRestarting = true;
                gameAPI::protocol::disableActions();
            }
        }
    }
    gLastActiveTime = now;
}

}  // namespace GameRestartChecker
