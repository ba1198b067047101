#include "ZEVEngine/native/common/game_center.h"

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

platform::DeviceText gPlayerId;
platform::DeviceText gPlayerName;

void onStatus(bool, bool) { event::fire(EVENT_GAME_CENTER_STATUS, nullptr); }

}  // namespace

namespace game_center {

void init() { platform::gameCenterSetStatusCallback(&onStatus); }

void shutdown() {
    platform::gameCenterSetStatusCallback(nullptr);
    gPlayerId.clear();
    gPlayerName.clear();
}

bool isSupported() { return platform::gameCenterIsSupported(); }

bool isLoggedIn() { return platform::gameCenterIsLoggedIn(); }

bool login() {
    if (isLoggedIn()) {
        ZEV_LOG_WARNING("Attempt to login was ignored, because player is laready logged in.\n");
        return false;
    }
    if (!platform::gameCenterLogin()) {
        ZEV_LOG_ERROR("Fail to login to Game Center! Unknown error!\n");
        return false;
    }
    return true;
}

bool logout() {
    if (!isLoggedIn()) {
        ZEV_LOG_WARNING("Attempt to logout was ignored, because player is not logged in.\n");
        return false;
    }
    if (!platform::gameCenterLogout()) {
        ZEV_LOG_ERROR("Fail to logout from Game Center! Unknown error!\n");
        return false;
    }
    return true;
}

const char* getPlayerId() {
    if (!isLoggedIn()) {
        ZEV_LOG_WARNING("Request Player ID without logged in!\n");
    } else {
        platform::DeviceText id;
        if (platform::gameCenterGetPlayerId(id)) gPlayerId = id;
    }
    return gPlayerId.c_str();
}

const char* getPlayerName() {
    if (!isLoggedIn()) {
        ZEV_LOG_WARNING("Request Player Name without logged in!\n");
    } else {
        platform::DeviceText name;
        if (platform::gameCenterGetPlayerName(name)) gPlayerName = name;
    }
    return gPlayerName.c_str();
}

}  // namespace game_center
