#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

struct BaseMapObject;
namespace gameAPI {
class Building;
}

// What the model asks of the scene it places objects in (the layout editor and the script handler's new buildings,
// garbage and decorations, the offline tutorial's carried-over buildings). The client's root installs it for its run;
// without it (the model run alone) the editor aims at the map's centre, where the game's camera starts, and the
// placement check alone says where an object can stand.
namespace editor_scene {

struct Scene {
    // The cell the editor builds around.
    Vec2 (*targetCell)() = nullptr;
    // Whether an object of the side can stand with its corner on the cell.
    bool (*canStand)(const Vec2& cell, int32_t side) = nullptr;
    // Makes the scene object of a placed building; false, with the building destroyed, when it cannot stand.
    bool (*standBuilding)(gameAPI::Building* building) = nullptr;
    // Makes the scene object of a placed decoration; false when it cannot stand.
    bool (*standMapObject)(const BaseMapObject& object) = nullptr;
};

void install(const Scene& scene);
void remove();

Vec2 targetCell();
bool canStand(const Vec2& cell, int32_t side);
bool standBuilding(gameAPI::Building* building);
bool standMapObject(const BaseMapObject& object);

}  // namespace editor_scene
