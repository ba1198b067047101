#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/map_coords.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/map.h"

namespace {

// The pre-builder's cell, else the even cell under the screen centre; the map's centre without the map.
Vec2 targetCell() {
    if (input_manager::isPrebuilderMode()) {
        const Vec2 cell = input_manager::getBuilderCell();
        ZEV_ASSERT(cell.x != -1);
        ZEV_ASSERT(cell.y != -1);
        return cell;
    }
    if (!map::isInited()) return Vec2(static_cast<float>(kMapSize / 2));
    Vec2 screen(0.0f);
    if (Render* render = render::getRender()) render->getScreenSize(screen.x, screen.y);
    const Vec2 cell = map::posToCell(screen * 0.5f, true);
    const auto even = [](float v) { return static_cast<float>(static_cast<int32_t>(v / 2) * 2); };
    return Vec2(even(cell.x), even(cell.y));
}

// The map's check once it runs, else the placement check alone.
bool canStand(const Vec2& cell, int32_t side) {
    if (map::isInited()) return map::checkEstablishHere(cell, Vec2(static_cast<float>(side)));
    return checkEstablishHere(cell, side);
}

}  // namespace

namespace game {

editor_scene::Scene editorScene() {
    editor_scene::Scene scene;
    scene.targetCell = targetCell;
    scene.canStand = canStand;
    scene.standBuilding = createBuildingObject;
    scene.standMapObject = createMapObject;
    return scene;
}

}  // namespace game
