#pragma once

namespace gameAPI {
class Building;
class StarBase;
}  // namespace gameAPI

// The game object: the scene side of the loaded star base.
namespace game {

// The time scale of update queues 10 to 14.
void setGameSpeed(float speed);
// Makes the map object of a building; a building that cannot be placed is removed and false answered.
bool createBuildingObject(gameAPI::Building* building);
// The current star base (the profile's).
gameAPI::StarBase* getStarBase();

}  // namespace game
