#include "sources/gameAPI/logic/resources/resources.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/config_reader.h"

namespace {

const char* const gResourceNames[gameAPI::resources::numResourceTypes] = {"titan", "energy", "antimatter"};

using namespace gameAPI::config_reader;

plist::Elem resourcesDocument() { return document(ctResources); }

}  // namespace

namespace gameAPI::resources {

ResourceType getTypeByName(const char* name) {
    if (!name || !*name) {
        ZEV_ASSERT(name && *name);
        return numResourceTypes;
    }
    for (int32_t type = 0; type < numResourceTypes; ++type)
        if (std::strcmp(gResourceNames[type], name) == 0) return static_cast<ResourceType>(type);
    ZEV_ASSERT(!"Unknown resource name!");
    return numResourceTypes;
}

const char* getTypeName(ResourceType type) {
    return type >= 0 && type < numResourceTypes ? gResourceNames[type] : "";
}

ResourceType fromProto(int32_t value) {
    switch (value) {
        case 1: return rtTitan;
        case 2: return rtEnergy;
        case 4: return rtAntimatter;
        default: ZEV_ASSERT(!"Unknown proto resource type!"); return numResourceTypes;
    }
}

int32_t toProto(ResourceType type) {
    if (type < 0 || type >= numResourceTypes) {
        ZEV_ASSERT(!"Unknown resource type!");
        return 0;
    }
    return 1 << type;
}

int32_t getNumCrystalsForTime(int32_t seconds) {
    ZEV_ASSERT(seconds >= 0);
    if (seconds <= 0) return 0;
    plist::Elem prices = entry(resourcesDocument(), "finish_crystal_price");
    const double m = getInt(prices, "minute_cost", 1);
    const double h = getInt(prices, "hour_cost", 20);
    const double d = getInt(prices, "day_cost", 260);
    const double w = getInt(prices, "week_cost", 1000);
    const double s = seconds;
    double price;
    if (seconds <= 60) {
        price = m;
    } else if (seconds <= 3600) {
        price = (s - 60) * (h - m) / 3540 + m;
    } else if (seconds <= 86400) {
        price = (s - 3600) * (d - h) / 82800 + h;
    } else {
        price = (s - 86400) * (w - d) / 518400 + d;
    }
    return price >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(price);
}

int32_t getFreeTimeForUpgrade() { return getInt(resourcesDocument(), "freeTimeForUpgradingBuildingAndShip", 30); }

}  // namespace gameAPI::resources
