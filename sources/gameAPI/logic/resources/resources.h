#pragma once

#include <cstdint>

// Resource kinds and the two crystal prices every "finish now" and instant upgrade is built from.
namespace gameAPI::resources {

enum ResourceType : int32_t {
    rtTitan = 0,
    rtEnergy = 1,
    rtAntimatter = 2,
    numResourceTypes = 3,
};

// "titan", "energy", "antimatter"; numResourceTypes (asserted) for any other name.
ResourceType getTypeByName(const char* name);
const char* getTypeName(ResourceType type);
// Wire values are the bits 1, 2 and 4.
ResourceType fromProto(int32_t value);
int32_t toProto(ResourceType type);

// Crystal price of that many seconds of remaining time.
int32_t getNumCrystalsForTime(int32_t seconds);
// Minutes: upgrades whose whole duration is at most this long finish for free.
int32_t getFreeTimeForUpgrade();

}  // namespace gameAPI::resources
