#pragma once

// Touches on the base map: selection and dragging of scene objects.
namespace input_manager {

void init();
void shutdown();
void update(float seconds);
// Event 128: a touch that the interface did not take.
void onTouch(void* touch);
bool isEditorPrebuilderMode();
bool isEditorBuilderMode();

}  // namespace input_manager
