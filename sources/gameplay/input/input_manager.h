#pragma once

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

}  // namespace input_manager
