/*
 * Forwards placement questions to the installed scene's functions and answers from the model when
 * a function pointer is null. The choice is made per function, so a scene may supply only some of
 * them. install copies the table, replacing the previous one, and remove empties it again.
 */
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"

#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/map_coords.h"

namespace {

editor_scene::Scene gScene;

}  // namespace

namespace editor_scene {

void install(const Scene& scene) { gScene = scene; }
void remove() { gScene = Scene{}; }

Vec2 targetCell() { return gScene.targetCell ? gScene.targetCell() : Vec2(static_cast<float>(kMapSize / 2)); }

bool canStand(const Vec2& cell, int32_t side) {
    return gScene.canStand ? gScene.canStand(cell, side) : checkEstablishHere(cell, side);
}

bool standBuilding(gameAPI::Building* building) {
    return gScene.standBuilding ? gScene.standBuilding(building) : gameAPI::Building::keepIfPlaceable(building);
}

bool standMapObject(const BaseMapObject& object) {
    return gScene.standMapObject ? gScene.standMapObject(object) : checkEstablishHere(object.cell, object.size);
}

}  // namespace editor_scene
