/*
 * Forwards each call to a function pointer in one shared table, gServices, after testing that
 * pointer, so a table may be filled only in part. install copies the whole table over the previous
 * one, and remove puts back one whose pointers are all null.
 */
#include "sources/gameAPI/client_services.h"

namespace {

client_services::Services gServices;

}  // namespace

namespace client_services {

void install(const Services& services) { gServices = services; }
void remove() { gServices = Services{}; }

bool isFirstGameLaunch() { return gServices.isFirstGameLaunch && gServices.isFirstGameLaunch(); }

void restartToHUD() {
    if (gServices.restartToHUD) gServices.restartToHUD();
}

void reconnectChat() {
    if (gServices.reconnectChat) gServices.reconnectChat();
}

void sendSupportEmail(int32_t kind, const char* text) {
    if (gServices.sendSupportEmail) gServices.sendSupportEmail(kind, text);
}

void clearPopups() {
    if (gServices.clearPopups) gServices.clearPopups();
}

void onServerConnectionState(int32_t state) {
    if (gServices.onServerConnectionState) gServices.onServerConnectionState(state);
}

// A missing pointer means yes here, hence the negated test; the other questions fall back to false
// or 0.
bool highDefinitionMedia() { return !gServices.highDefinitionMedia || gServices.highDefinitionMedia(); }

void onLuaError(const char* text) {
    if (gServices.onLuaError) gServices.onLuaError(text);
}

uint32_t numLuaErrors() { return gServices.numLuaErrors ? gServices.numLuaErrors() : 0; }

void gotoPage(const PageParams& params, float fadeSeconds) {
    if (gServices.gotoPage) gServices.gotoPage(params, fadeSeconds);
}

}  // namespace client_services
