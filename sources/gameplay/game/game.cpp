#include "sources/gameplay/game/game.h"

#include "ZEVEngine/native/core/Vary.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/map/map_coords.h"

namespace game {

void setGameSpeed(float speed) {
    constexpr int32_t kFirstGameQueue = 10;
    constexpr int32_t kLastGameQueue = 14;
    for (int32_t queue = kFirstGameQueue; queue <= kLastGameQueue; ++queue) vary::setQueueSpeed(queue, speed);
}

bool createBuildingObject(gameAPI::Building* building) {
    if (!building) return false;
    const int32_t side = gameAPI::Building::getFootprintSize(building->getBuildingType());
    if (checkEstablishHere(building->getPosition(), side)) return true;
    gameAPI::Building::destroy(building);
    return false;
}

gameAPI::StarBase* getStarBase() { return gameAPI::profile::getStarBase(); }

}  // namespace game
