#pragma once

#include <cstdint>

#include "ZEVEngine/native/ui/Page.h"

// What the model and the session ask of the running client above them. The client's root installs the services at
// its start-up and removes them at its stop; without them (a program that starts no client) each asks nothing:
// the calls do nothing, isFirstGameLaunch answers false, numLuaErrors 0 and, as for a device not rated yet,
// highDefinitionMedia answers true.
namespace client_services {

struct Services {
    // The game runs for the first time on this device (the account is made without asking the server).
    bool (*isFirstGameLaunch)() = nullptr;
    // Drops the session and opens the first screen again.
    void (*restartToHUD)() = nullptr;
    // Reconnects the chat once the current one has closed (a new country or name).
    void (*reconnectChat)() = nullptr;
    // Opens the support mail of the given kind with the player's text.
    void (*sendSupportEmail)(int32_t kind, const char* text) = nullptr;
    // Forgets every queued popup.
    void (*clearPopups)() = nullptr;
    // Tells the game's scripts that the game server's connection changed state.
    void (*onServerConnectionState)(int32_t state) = nullptr;
    // The device is rated above the lowest level, so media come in their high-definition form.
    bool (*highDefinitionMedia)() = nullptr;
    // Takes a script error of the client's script state (counted and shown once at a time).
    void (*onLuaError)(const char* text) = nullptr;
    // The script errors taken so far in this run of the program.
    uint32_t (*numLuaErrors)() = nullptr;
    // Fades the current page out over the given seconds and opens the game page with the given parameters.
    void (*gotoPage)(const PageParams& params, float fadeSeconds) = nullptr;
};

void install(const Services& services);
void remove();

bool isFirstGameLaunch();
void restartToHUD();
void reconnectChat();
void sendSupportEmail(int32_t kind, const char* text);
void clearPopups();
void onServerConnectionState(int32_t state);
bool highDefinitionMedia();
void onLuaError(const char* text);
uint32_t numLuaErrors();
void gotoPage(const PageParams& params, float fadeSeconds);

}  // namespace client_services
