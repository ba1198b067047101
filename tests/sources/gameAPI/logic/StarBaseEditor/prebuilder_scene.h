#pragma once

// A stand-in for the scene the layout editor places objects in: the editor builds around the cell its pre-builder
// stands on (the map's centre until a test moves it); the placement checks are the model's own.

#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/map_coords.h"

namespace star_base_test {

class PrebuilderScene {
public:
    void install() {
        sCell = Vec2(static_cast<float>(kMapSize / 2));
        editor_scene::Scene scene;
        scene.targetCell = [] { return sCell; };
        editor_scene::install(scene);
    }
    static void remove() { editor_scene::remove(); }
    static void setPrebuilder(const Vec2& cell) { sCell = cell; }

private:
    static inline Vec2 sCell;
};

}  // namespace star_base_test
