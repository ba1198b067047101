#include "sources/gameplay/input/input_manager.h"

namespace {

bool gPrebuilderMode = false;
bool gBuilderMode = false;

}  // namespace

namespace input_manager {

void init() {
    gPrebuilderMode = false;
    gBuilderMode = false;
}

void shutdown() { init(); }

void update(float) {}

void onTouch(void*) {}

bool isEditorPrebuilderMode() { return gPrebuilderMode; }
bool isEditorBuilderMode() { return gBuilderMode; }

}  // namespace input_manager
