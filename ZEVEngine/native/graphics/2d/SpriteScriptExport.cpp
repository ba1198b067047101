/*
 * Builds the method tables through which Lua scripts use Sprite and AnimSprite. Small free
 * functions adapt the native calls to script arguments, for example one Vec2 in place of two
 * floats, and the shared table is instantiated once per class, so that both classes offer the same
 * calls under the same names. Each export function first adds these shared rows, then the rows of
 * its class alone. Creation goes through luaScriptMemory instead of calling the class directly.
 */
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"

#include <array>
#include <cstdint>
#include <type_traits>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/render/Texture.h"

namespace {

// The sprite modules start and end with the renderer: a script's start would make the pool again, and its end
// free it, under the live sprites.
void refuseInit() { ZEV_LOG_ERROR("Sprite.init: the sprites start with the renderer; refused\n"); }
void refuseShutdown() { ZEV_LOG_ERROR("Sprite.shutdown: the sprites end with the renderer; refused\n"); }

// Sprites are always handed to scripts as Sprite, whatever their kind.
Sprite* getRoot() { return Sprite::getRoot(); }
Sprite* getNext(Sprite* s) { return s->getNext(); }
void destroy(Sprite* s) { s->destroy(); }
void setLayer(Sprite* s, int16_t layer) { s->setLayer(layer); }
// Scripts pass a 32-bit integer, but only its low 16 bits reach the sprite: 0x10002 arrives as
// 0x0002.
void setFlag(Sprite* s, int32_t flag, bool on) { s->setFlag(static_cast<uint16_t>(flag), on); }
Vec2 getPosition(Sprite* s) { return Vec2(s->getX(), s->getY()); }
void setPosition(Sprite* s, Vec2 p) { s->setPosition(p.x, p.y); }
// The setters of one coordinate read the other one back from the sprite, since the native call
// takes both.
void setPositionX(Sprite* s, float x) { s->setPosition(x, s->getY()); }
void setPositionY(Sprite* s, float y) { s->setPosition(s->getX(), y); }
// Centre of the unrotated box; the angle plays no part. A sprite at (10, 20) of size 40 by 30 has
// its centre at (30, 35).
Vec2 getCenter(Sprite* s) { return Vec2(s->getX() + s->getWidth() * 0.5f, s->getY() + s->getHeight() * 0.5f); }
// The inverse of getCenter: the centre (30, 35) and the size 40 by 30 give the position (10, 20).
// It uses the size of the moment, so a later resize moves the centre.
void setPosFromCenter(Sprite* s, Vec2 c) { s->setPosition(c.x - s->getWidth() * 0.5f, c.y - s->getHeight() * 0.5f); }
// A sprite without a material answers (0, 0), which a script can't tell from a real zero offset.
Vec2 getMaterialOffset(Sprite* s) {
    const Material* m = s->getMaterial();
    return m ? Vec2(m->getOffsetX(), m->getOffsetY()) : Vec2(0.0f, 0.0f);
}
Vec2 getSize(Sprite* s) { return Vec2(s->getWidth(), s->getHeight()); }
void setSize(Sprite* s, Vec2 size) { s->setSize(size.x, size.y); }
void setSizeX(Sprite* s, float w) { s->setSize(w, s->getHeight()); }
void setSizeY(Sprite* s, float h) { s->setSize(s->getWidth(), h); }
// Sets both axes alike. Its counterpart getScale1 is bound to getScaleX, so it tells the whole
// scale only while the two axes are equal.
void setScale1(Sprite* s, float v) { s->setScale(v, v); }
void setScaleX(Sprite* s, float x) { s->setScale(x, s->getScaleY()); }
void setScaleY(Sprite* s, float y) { s->setScale(s->getScaleX(), y); }
void setScale(Sprite* s, Vec2 v) { s->setScale(v.x, v.y); }
// Bound in the Sprite rows only, not in the rows shared with AnimSprite.
void setSBatchingEnabled(Sprite* s, bool on) { s->setSBatchingEnabled(on); }

void setFrame(AnimSprite* s, int16_t index) { s->setFrame(index); }
// Frame numbers and counts go to scripts as 16-bit values, so they have to stay within 32767.
int16_t getCurFrame(AnimSprite* s) { return static_cast<int16_t>(s->getCurFrame()); }
int16_t getNumFrames(AnimSprite* s) { return static_cast<int16_t>(s->getNumFrames()); }

// A sprite a script makes comes from the scripts' share of its pool and holds its pool slot on the script memory
// account.
Sprite* createSprite(Material* material, int32_t layer) {
    // The creation is handed over as a lambda, not run here, so the helper decides whether
    // Sprite::create is called at all. The second lambda tells it how to give a sprite back.
    return luaScriptMemory::makeForScript(
        Sprite::scriptShare(), "Sprite.create", [&] { return Sprite::create(material, layer); },
        [](Sprite* s) { s->destroy(); });
}
// Draws on AnimSprite's own script share, apart from that of Sprite, and takes a frame storage
// number where createSprite takes a material.
AnimSprite* createAnimSprite(int32_t frameStorage, int32_t layer) {
    return luaScriptMemory::makeForScript(
        AnimSprite::scriptShare(), "AnimSprite.create", [&] { return AnimSprite::create(frameStorage, layer); },
        [](AnimSprite* s) { s->destroy(); });
}
// Picks the binding for "create", the one shared row whose native function differs by class: the
// two creators take different first arguments and return different types.
template <class S>
constexpr lua_CFunction createRow() {
    if constexpr (std::is_same_v<S, AnimSprite>)
        return luaStaticMethod<S, &createAnimSprite>;
    else
        return luaStaticMethod<S, &createSprite>;
}

// The methods of both classes, each checking the object against its own class.
template <class S>
constexpr std::array<luaL_Reg, 43> sharedRows() {
    // The array size must equal the number of rows. Too many rows do not compile, but too few
    // leave empty entries at the end, which addSharedRows would register with a null name. There
    // is no closing null row because the table is walked by its size.
    return {{
        {"init", luaStaticMethod<S, &refuseInit>},
        {"shutdown", luaStaticMethod<S, &refuseShutdown>},
        {"create", createRow<S>()},
        {"remove", luaStaticMethod<S, &S::remove>},
        {"destroy", luaMethod<&destroy, S>},
        {"getLayer", luaMethod<&Sprite::getLayer, S>},
        {"setLayer", luaMethod<&setLayer, S>},
        {"setFlag", luaMethod<&setFlag, S>},
        {"getMaterial", luaMethod<&Sprite::getMaterial, S>},
        {"setMaterial", luaMethod<&Sprite::setMaterialByName, S>},
        {"isVisible", luaMethod<&Sprite::isVisible, S>},
        {"setVisible", luaMethod<&Sprite::setVisible, S>},
        {"getPosition", luaMethod<&getPosition, S>},
        {"setPosition", luaMethod<&setPosition, S>},
        {"setPositionX", luaMethod<&setPositionX, S>},
        {"setPositionY", luaMethod<&setPositionY, S>},
        {"getCenter", luaMethod<&getCenter, S>},
        {"setPosFromCenter", luaMethod<&setPosFromCenter, S>},
        {"getMaterialOffset", luaMethod<&getMaterialOffset, S>},
        {"getSize", luaMethod<&getSize, S>},
        {"setSize", luaMethod<&setSize, S>},
        {"setSizeX", luaMethod<&setSizeX, S>},
        {"setSizeY", luaMethod<&setSizeY, S>},
        {"getAngle", luaMethod<&Sprite::getAngle, S>},
        {"setAngle", luaMethod<&Sprite::setAngle, S>},
        {"getScale1", luaMethod<&Sprite::getScaleX, S>},
        {"setScale1", luaMethod<&setScale1, S>},
        {"setScaleX", luaMethod<&setScaleX, S>},
        {"setScaleY", luaMethod<&setScaleY, S>},
        {"setScale", luaMethod<&setScale, S>},
        {"getColorARGB", luaMethod<&Sprite::getColorARGB, S>},
        {"setColorARGB", luaMethod<&Sprite::setColorARGB, S>},
        {"setColorRGBA", luaMethod<&Sprite::setColorRGBA, S>},
        {"getColorR", luaMethod<&Sprite::getColorR, S>},
        {"getColorG", luaMethod<&Sprite::getColorG, S>},
        {"getColorB", luaMethod<&Sprite::getColorB, S>},
        {"getAlpha", luaMethod<&Sprite::getAlpha, S>},
        {"setColorR", luaMethod<&Sprite::setColorR, S>},
        {"setColorG", luaMethod<&Sprite::setColorG, S>},
        {"setColorB", luaMethod<&Sprite::setColorB, S>},
        {"setAlpha", luaMethod<&Sprite::setAlpha, S>},
        {"_root", luaStaticMethod<S, &getRoot>},
        {"_next", luaMethod<&getNext, S>},
    }};
}

// Adds the rows one by one to the class's method table, from which luaClassExport serves them.
template <class S>
void addSharedRows() {
    for (const luaL_Reg& row : sharedRows<S>()) luaClassExport<S>().methods.addMethod(row.name, row.func);
}

}  // namespace

namespace sprite_export {

// The sprite must not be null. Without a material or a texture the image part is 0, while the two
// object sizes are counted in any case.
uint64_t ownMaterialSpriteBytes(const Sprite* sprite) {
    const Material* material = sprite->getMaterial();
    const Texture* texture = material ? material->getTexture() : nullptr;
    return sizeof(Sprite) + sizeof(Material) + (texture ? texture->getImageBytes() : 0);
}

void exportClass() {
    addSharedRows<Sprite>();
    luaExportClass<Sprite>({{"setSBatchingEnabled", luaMethod<&setSBatchingEnabled>}});
}

// The last two rows are static: they work on a frame storage and need no sprite object, unlike the
// rows above them.
void exportAnimClass() {
    addSharedRows<AnimSprite>();
    luaExportClass<AnimSprite>({
        {"update", luaMethod<&AnimSprite::update>},
        {"setFrame", luaMethod<&setFrame>},
        {"getFrameRate", luaMethod<&AnimSprite::getFrameRate>},
        {"setFrameRate", luaMethod<&AnimSprite::setFrameRate>},
        {"getCurFrame", luaMethod<&getCurFrame>},
        {"getNumFrames", luaMethod<&getNumFrames>},
        {"changeFrames", luaMethod<&AnimSprite::changeFrames>},
        {"isFinished", luaMethod<&AnimSprite::isFinished>},
        {"getFrameStorageId", luaMethod<&AnimSprite::getFrameStorageId>},
        {"removeFramesStorage", luaStaticMethod<AnimSprite, &AnimSprite::removeFramesStorage>},
        {"getStorageFrame", luaStaticMethod<AnimSprite, &AnimSprite::getStorageFrame>},
    });
}

}  // namespace sprite_export
