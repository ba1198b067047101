/*
 * Binds the renderer's queries, the layer thresholds and debug drawing to Lua. The wrappers fetch
 * the renderer on each call and keep no pointer, so a script that runs before render::init or
 * after shutdown gets zeros, or has its setting ignored.
 */
#include "ZEVEngine/native/graphics/RenderScriptExport.h"

#include "ZEVEngine/native/graphics/debug_draw.h"

namespace {

void setLayerThresholds(int32_t lowest, int32_t highest) {
    if (Render* render = render::getRender()) render->setLayerThresholds(lowest, highest);
}

Vec2 getCameraPos() {
    Render* render = render::getRender();
    return render ? render->getCamera2D()->getPosition() : Vec2(0.0f, 0.0f);
}

// The size is in points, the unit of the camera position above, so scripts can combine the two
// without the content scale.
Vec2 getScreenSize() {
    Vec2 size(0.0f, 0.0f);
    if (Render* render = render::getRender()) render->getScreenSize(size.x, size.y);
    return size;
}

}  // namespace

namespace render_export {

void exportDebugDrawFunctions() {
    luaExportFunctions({
        {"debugDraw_setColor", luaFunction<&debugDraw::setColor>},
        {"debugDraw_drawCircle2D", luaFunction<&debugDraw::drawCircle2D>},
        {"debugDraw_drawEllipse2D", luaFunction<&debugDraw::drawEllipse2D>},
        {"debugDraw_setPointSize", luaFunction<&debugDraw::setPointSize>},
        {"debugDraw_drawPoint2D", luaFunction<&debugDraw::drawPoint2D>},
    });
}

void exportClass() {
    // Registered as a static method because the wrapper takes no Render object: scripts call it on
    // the class.
    luaExportClass<Render>({
        {"setLayerThresholds", luaStaticMethod<Render, &setLayerThresholds>},
    });
}

void exportFunctions() {
    luaExportFunctions({
        {"render_getCameraPos", luaFunction<&getCameraPos>},
        {"render_getScreenSize", luaFunction<&getScreenSize>},
    });
}

}  // namespace render_export
