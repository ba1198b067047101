#include "sources/gameplay/placement_rects/WallsHelperScriptExport.h"

#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

namespace {

WallsHelper* getInstance() { return WallsHelper::getInstance(); }
void addWall(WallsHelper* helper, GamePosition* wall, Sprite* sprite, Vec2 offset) {
    helper->addWall(wall, sprite, offset);
}
void setPosition(WallsHelper* helper, Vec2 cell) { helper->setPosition(cell); }
void clearAll(WallsHelper* helper) { helper->clearAll(); }

}  // namespace

namespace walls_helper_export {

void exportClass() {
    luaExportClass<WallsHelper>({
        {"getInstance", luaStaticMethod<WallsHelper, &getInstance>},
        {"addWall", luaMethod<&addWall>},
        {"clearAll", luaMethod<&clearAll>},
        {"setPosition", luaMethod<&setPosition>},
    });
}

}  // namespace walls_helper_export
