#include "sources/gameplay/placement_rects/WallsHelperScriptExport.h"

#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

namespace {

// Every row works on the one walls helper, whether called on the class table or on its object.
WallsHelper* getInstance() { return WallsHelper::getInstance(); }
void addWall(GamePosition* wall, Sprite* sprite, Vec2 offset) { WallsHelper::getInstance()->addWall(wall, sprite, offset); }
void setPosition(Vec2 cell) { WallsHelper::getInstance()->setPosition(cell); }
void clearAll() { WallsHelper::getInstance()->clearAll(); }

}  // namespace

namespace walls_helper_export {

void exportClass() {
    luaExportClass<WallsHelper>({
        {"getInstance", luaStaticMethod<WallsHelper, &getInstance>},
        {"addWall", luaStaticMethod<WallsHelper, &addWall>},
        {"clearAll", luaStaticMethod<WallsHelper, &clearAll>},
        {"setPosition", luaStaticMethod<WallsHelper, &setPosition>},
    });
}

}  // namespace walls_helper_export
