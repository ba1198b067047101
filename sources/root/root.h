#pragma once

#include <cstdint>

namespace GSProtocol {
struct Response;
}
class Sprite;
struct TouchEvent;

// The game root: the game's top level inside the engine. The shell calls init after engine start-up and shutdown
// at termination; event 5 starts the game. It owns the order of the game's modules, the request-error dialogs,
// the restart at the first screen and a few global script functions. Main thread only.
namespace root {

// The first screen.
constexpr const char* kHUDPage = "GUIPage";
constexpr const char* kHUDScript = "scripts/ui/HUD.lua";
constexpr int32_t kHUDLayer = 10000;

bool init();
// The game start (event 5).
void start();
void shutdown();
bool isStarted();
// The first-launch flag: cleared when the account changes and never set on this platform.
bool isFirstGameLaunch();
void onEvent(unsigned char event, void* data);

// Resets pages and the session and opens the first screen; a pending account migration switches the account
// there, and the next own-base request names the account left as its source.
void restartToHUD();
// When the configuration "sounds" is among the changed ones (a bit per configuration index): the game sounds,
// their groups and templates are dropped and loaded again from it.
void reloadGameSounds(uint64_t changedConfigs);

// The request-error dialog of a failed request (event 129); none: a failure without a record.
void onRequestError(const GSProtocol::Response* response);
// Shows the one-button dialog unless one is on screen; closing it runs onClosed.
void showErrorDialog(const char* title, const char* text, void (*onClosed)(), bool releaseSession);
bool isErrorDialogShown();
// Forgets the dialog on screen (a restart does); its close callback will not run.
void clearErrorDialog();
// The store address of the update-available dialog (error 505).
const char* getUpdateUrl();
// Hands a request error to the loaded base's script listener.
void reportNetworkError(const char* tag, const char* errorName, const char* errorText, int32_t code);

void onLuaError(const char* text);
uint32_t getNumLuaErrors();
void onAssertionFault(const char* file, int line, const char* expression, const char* traceback);
void onEnterBackground();

// Empties the texture cache.
void resetTextureCache();
// Disconnects the chat; the next chat-disconnected event connects it again with the player's country.
void reconnectChat();

// The build-information label (made when the define service's parameters exist) and the admin-panel link,
// logged with the account id masked whenever the account or the server changes.
void updateHomeBuildInfo();
void destroyHomeBuildInfo();
// Destroys the label and forgets the link and the tap subscription (shutdown).
void forgetHomeBuildInfo();
Sprite* getHomeBuildInfoLabel();
void setHomeBuildInfoVisible(bool visible);
// A one-finger touch with modifier bit 0 strictly inside the visible label opens the admin panel.
bool onHomeBuildInfoTap(const TouchEvent& touch);

// Developer keys on key release, while a started base is loaded: 112 keeps the own base and restarts,
// 113 toggles the details, 114 restarts, 123 empties the texture cache.
void startDeveloperKeys();
void stopDeveloperKeys();
bool onDeveloperKey(const TouchEvent& key);
bool areHomeInfoDetailsShown();

// Support kinds: 1 missing purchase, 2 lost account, 3 bug, 4 other.
void sendSupportEmail(int32_t kind, const char* text);
void sendCorporationReportEmail(const char* uid, const char* name, const char* description);

}  // namespace root

#ifdef ZEV_TEST_HOOKS
#include <span>

#include "ZEVEngine/native/app/steps.h"

namespace root::testing {

// Test builds only: runs the start or stop step of that name, so that a rig starts a module as the client does;
// false when no step has the name.
bool runStep(const char* name);
// The root's start steps (the start-up, then the start on event 5) and its stop steps, in order.
std::span<const app::StartStep> startSteps();
std::span<const app::StopStep> stopSteps();

}  // namespace root::testing
#endif
