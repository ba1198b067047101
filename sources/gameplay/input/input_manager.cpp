#include "sources/gameplay/input/input_manager.h"

namespace {

bool gPrebuilderMode = false;
bool gBuilderMode = false;
Vec2 gPrebuilderCell(-1.0f, -1.0f);

}  // namespace

namespace input_manager {

void init() {
    gPrebuilderMode = false;
    gBuilderMode = false;
    gPrebuilderCell = Vec2(-1.0f, -1.0f);
}

void shutdown() { init(); }

void update(float) {}

void onTouch(void*) {}

bool isEditorPrebuilderMode() { return gPrebuilderMode; }
bool isEditorBuilderMode() { return gBuilderMode; }

void setEditorPrebuilder(bool on, const Vec2& cell) {
    gPrebuilderMode = on;
    gPrebuilderCell = on ? cell : Vec2(-1.0f, -1.0f);
}

Vec2 editorGetBuildingCell() { return gPrebuilderCell; }

}  // namespace input_manager
