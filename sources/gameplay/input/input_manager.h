#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

// Touches on the base map: selection and dragging of scene objects.
namespace input_manager {

void init();
void shutdown();
void update(float seconds);
// Event 128: a touch that the interface did not take.
void onTouch(void* touch);
bool isEditorPrebuilderMode();
// The layout editor's pre-builder: while on, the editor builds around its cell.
void setEditorPrebuilder(bool on, const Vec2& cell);
// The pre-builder's cell; (-1, -1) when none.
Vec2 editorGetBuildingCell();
bool isEditorBuilderMode();
// What a touch spawns: -1 nothing, 0..99 a unit type, 101 the mercenaries, 1000 + hero type a hero.
int32_t getSpawnType();
void setSpawnType(int32_t type);
// The army places of the army type's (1 to 3) unit groups at level 1; -1 for another type or none.
int32_t getSpecialUnitsPlaces(int32_t armyType);

}  // namespace input_manager
