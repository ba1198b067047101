#include "sources/gameplay/game/game.h"

#include "ZEVEngine/native/core/Vary.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/profile/profile.h"

namespace game {

void setGameSpeed(float speed) {
    constexpr int32_t kFirstGameQueue = 10;
    constexpr int32_t kLastGameQueue = 14;
    for (int32_t queue = kFirstGameQueue; queue <= kLastGameQueue; ++queue) vary::setQueueSpeed(queue, speed);
}

bool createBuildingObject(gameAPI::Building* building) {
    // The scene has no map objects yet: every building stands where the model put it.
    return building != nullptr;
}

gameAPI::StarBase* getStarBase() { return gameAPI::profile::getStarBase(); }

}  // namespace game
