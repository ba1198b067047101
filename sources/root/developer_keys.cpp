// The developer function keys (key releases of event 3).
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/root/root.h"

namespace {

constexpr int32_t kKeyKeepBaseAndRestart = 112;
constexpr int32_t kKeyToggleDetails = 113;
constexpr int32_t kKeyRestart = 114;
constexpr int32_t kKeyResetTextureCache = 123;

// Shared by the profiler and the build label, so one key press switches both; startDeveloperKeys
// sets it back to shown.
bool gDetailsShown = true;

// Key releases arrive as touch events, with the key's data in the same TouchEvent structure.
void onKeyEvent(unsigned char, void* data) {
    if (data) root::onDeveloperKey(*static_cast<const TouchEvent*>(data));
}

}  // namespace

namespace root {

void startDeveloperKeys() {
    gDetailsShown = true;
    event::subscribeHandler(EVENT_TOUCH, &onKeyEvent);
}

void stopDeveloperKeys() { event::unsubscribeHandler(EVENT_TOUCH, &onKeyEvent); }

bool areHomeInfoDetailsShown() { return gDetailsShown; }

// Returns true when the key did something. Nothing works before a StarBase exists and has started.
bool onDeveloperKey(const TouchEvent& key) {
    if (key.kind != TouchEvent::kKeyUp) return false;
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base || !base->isStarted()) return false;
    switch (key.keyCode) {
        case kKeyKeepBaseAndRestart:
            // This key acts only without modifiers and in the player's own base; otherwise it
            // counts as not handled.
            if (key.modifiers != 0 || base->getMode() != gameAPI::modeOwn) return false;
            // The base must be marked for keeping before the restart, because restartToHUD stops
            // the session.
            gameAPI::profile::keepStarBaseForReuse();
            restartToHUD();
            return true;
        case kKeyToggleDetails:
            gDetailsShown = !gDetailsShown;
            profiler::setShowDetails(gDetailsShown);
            // Hiding the label also turns off its tap, since onHomeBuildInfoTap ignores an
            // invisible label.
            setHomeBuildInfoVisible(gDetailsShown);
            return true;
        case kKeyRestart:
            restartToHUD();
            return true;
        case kKeyResetTextureCache:
            resetTextureCache();
            return true;
        default:
            return false;
    }
}

}  // namespace root
