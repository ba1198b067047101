#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sources/gameAPI/protocol/protocol.h"

// The channel's file-level state, shared by the files of the channel only.
namespace gameAPI::protocol {

constexpr size_t kMaxActionsUrl = 255;

// Hits and grabs of one building in the current attack.
struct BuildingHit {
    int32_t uid;
    double damage;
    double titan;
    double energy;
};

// Star-port production added since the last flush.
struct PendingProduction {
    int32_t starPortUID = 0;
    int32_t unitType = kNoUnitType;
    int32_t count = 0;
    int64_t timeOfFirstAdd = 0;
};

struct ChannelState {
    int32_t mode = kModeStopped;
    bool attackHeartbeat = false;
    bool timers = false;
    std::string actionsUrl;
    float sendInterval = 0;
    float accumulated = 0;
    // Every batch sent and not answered yet.
    std::vector<GSRequest*> inFlight;
    KeyValues batch;
    uint32_t nextActionIndex = 0;
    int64_t nextHeartbeatTime = 0;
    float noActionTimeLeft = 0;
    // "game.max_no_action_time", read when the channel starts.
    float maxNoActionTime = 0;
    bool expired = false;
    bool disabled = false;
    PendingProduction production;
    std::vector<BuildingHit> hits;
    RequestProxy proxy = nullptr;
};

extern ChannelState gChannel;

void resetProduction();

}  // namespace gameAPI::protocol
