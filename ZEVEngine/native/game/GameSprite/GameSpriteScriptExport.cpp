/*
 * Binds game sprites, their templates, affectors and the shaker to Lua. Small free functions adapt
 * the C++ methods to the argument types the binding templates convert, and the export functions at
 * the end register them under their script names. Objects made by scripts go through
 * luaScriptMemory, which limits them to a share of each pool, while removal calls the same remove
 * functions that native code uses.
 */
#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/shaker.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"

namespace {

// The listener argument of setListener: nil, or an object of a listener class.
struct ListenerArg {
    // Tells an explicit nil, which clears the listener, from a value that is no listener; both
    // leave the pointer null.
    bool nil;
    GameSprite::Listener* listener;
};

}  // namespace

template <>
struct LuaConvert<ListenerArg> {
    static ListenerArg from(lua_State* L, int i) {
        // A missing argument counts as nil, so calling setListener without one clears the listener
        // too.
        if (lua_isnoneornil(L, i)) return {true, nullptr};
        return {false, static_cast<GameSprite::Listener*>(luaToObject(L, i, LuaClassTraits<GameSprite::Listener>::info))};
    }
};

namespace {

bool affectorUpdate(GameSprite::AffectorWrapper* wrapper, GameSprite* gameSprite, float dt) {
    // An empty wrapper or a null game sprite gives false, the same answer as an affector that has
    // finished. This steps the affector directly and does not attach it to the game sprite.
    return wrapper->get() && gameSprite && wrapper->get()->update(gameSprite, dt);
}

Sprite* getSprite(GameSprite* g) { return g->getSprite(); }
float getElapsedTime(GameSprite* g) { return g->getElapsedTime(); }
// Only the low eight bits count: 0x104 becomes 0x04, which is gsAnimSprite.
void setFlag(GameSprite* g, int32_t bits, bool on) { g->setFlag(uint8_t(bits), on); }
void pauseSprite(GameSprite* g) { g->setFlag(gsPaused, true); }
bool isPaused(GameSprite* g) { return g->hasFlag(gsPaused); }
// Only lifts the pause; elapsed time and affectors go on from where they stood.
void play(GameSprite* g) { g->setFlag(gsPaused, false); }
Vec2 getPosition(GameSprite* g) { return g->getPosition(); }
void setPosition(GameSprite* g, Vec2 position) { g->setPosition(position.x, position.y); }
// True also comes back for an affector that finished in its first zero step and was not kept.
bool addAffector(GameSprite* g, GameSprite::AffectorWrapper* wrapper) { return g->addAffectorFromWrapper(wrapper); }
void clearAffectors(GameSprite* g) { g->clearAffectors(); }

// Only listener objects are taken: any other userdata leaves the listener as it is.
void setListener(GameSprite* g, ListenerArg arg) {
    // Both conditions are needed: testing the pointer alone would reject nil as well.
    if (!arg.nil && !arg.listener) {
        ZEV_LOG_ERROR("GameSprite:setListener takes a listener object or nil\n");
        return;
    }
    g->setListener(arg.listener);
}

// A game sprite a script makes comes from the scripts' share of the pool and holds its pool slot on the script
// memory account (refused: ended, its sprite with it; past the share: not made, and the sprite it would own ended).
GameSprite* createFromSprite(Sprite* sprite) {
    // Checked before create is called. The script gave its sprite away with this call, and with no
    // game sprite to own it, it has to be destroyed here.
    if (!GameSprite::scriptShare().admit("GameSprite_createFromSprite")) {
        if (sprite) sprite->destroy();
        return nullptr;
    }
    // The game sprite owns the sprite, has no listener and goes to the default queue, as -1
    // selects it. GameSprite::remove is handed over as the way to end an object that is refused
    // after it was made.
    return luaScriptMemory::makeForScript(
        GameSprite::scriptShare(), "GameSprite_createFromSprite",
        [&] { return GameSprite::create(sprite, gsOwnsSprite, nullptr, -1); }, &GameSprite::remove);
}
void removeGameSprite(GameSprite* g) { GameSprite::remove(g); }

GameSpriteTemplate* getTemplate(const char* name) { return GameSpriteTemplate::get(name); }
// A game sprite a script obtains comes from the scripts' share of game sprites, and the sprite it makes from theirs
// of sprites.
GameSprite* obtain(GameSpriteTemplate* t) {
    // The sprite share is asked before anything is built, so a refusal leaves nothing to undo.
    if (!Sprite::scriptShare().admit("GameSpriteTemplate.obtain")) return nullptr;
    GameSprite* made = luaScriptMemory::makeForScript(
        GameSprite::scriptShare(), "GameSpriteTemplate.obtain", [&] { return GameSpriteTemplate::obtain(t); },
        &GameSprite::remove);
    // Only now is the sprite known, since the template makes it inside obtain. It may be gone
    // already even though the game sprite exists, hence the second test.
    if (made && made->getSprite()) made->getSprite()->scriptMemory().holdPlace(Sprite::scriptShare());
    return made;
}
const char* getName(GameSpriteTemplate* t) { return t->getName(); }
// Returns false once the template has animation frames; addAnimFrame in turn fails once it has
// materials.
bool addMaterial(GameSpriteTemplate* t, Material* material) { return t->addMaterial(material); }
bool addAnimFrame(GameSpriteTemplate* t, int32_t storage) { return t->addAnimFrame(storage); }
void setAnimFrameRate(GameSpriteTemplate* t, int32_t rate) { t->setAnimFrameRate(rate); }
void setSpriteFlags(GameSpriteTemplate* t, uint16_t flags) { t->setSpriteFlags(flags); }
void setQueue(GameSpriteTemplate* t, int32_t queue) { t->setQueue(queue); }
// The template keeps the affector as a prototype. Each obtain clones it, so later changes to its
// state show up in game sprites obtained afterwards.
bool addTemplateAffector(GameSpriteTemplate* t, GameSprite::AffectorWrapper* wrapper) {
    return t->addAffectorFromWrapper(wrapper);
}

// A template a script makes comes from the scripts' share of the registry.
GameSpriteTemplate* createTemplate(const char* name, int16_t layer) {
    // Templates made by scripts carry gsOwnsSprite, so the sprite of an obtained game sprite is
    // destroyed with it. The queue of -1 means the default one until setQueue changes it.
    return luaScriptMemory::makeForScript(
        GameSpriteTemplate::scriptShare(), "GameSpriteTemplate_create",
        [&] { return GameSpriteTemplate::create(name, layer, gsOwnsSprite, -1); }, &GameSpriteTemplate::remove);
}
// Game sprites already obtained run on, because they hold clones of the template's affectors.
void removeTemplate(GameSpriteTemplate* t) { GameSpriteTemplate::remove(t); }

}  // namespace

namespace game_sprite_export {

// These bind the shaker functions directly, with no adapter in between.
void exportShakerFunctions() {
    luaExportFunctions({
        {"shaker_init", luaFunction<&shaker::init>},
        {"shaker_start", luaFunction<&shaker::start>},
        {"shaker_stop", luaFunction<&shaker::stop>},
    });
}

void exportFunctions() {
    luaExportFunctions({
        {"GameSprite_createFromSprite", luaFunction<&createFromSprite>},
        {"GameSprite_remove", luaFunction<&removeGameSprite>},
    });
}

void exportClasses() {
    // Scripts get the wrapper, not the affector itself; its reference keeps the affector alive
    // while the wrapper exists.
    luaExportClass<GameSprite::AffectorWrapper>({
        {"update", luaMethod<&affectorUpdate>},
    });
    luaExportClass<GameSprite>({
        {"getSprite", luaMethod<&getSprite>},
        {"getElapsedTime", luaMethod<&getElapsedTime>},
        {"setFlag", luaMethod<&setFlag>},
        {"pause", luaMethod<&pauseSprite>},
        {"isPaused", luaMethod<&isPaused>},
        {"play", luaMethod<&play>},
        {"getPosition", luaMethod<&getPosition>},
        {"setPosition", luaMethod<&setPosition>},
        {"addAffectorFromWrapper", luaMethod<&addAffector>},
        {"clearAffectors", luaMethod<&clearAffectors>},
        {"setListener", luaMethod<&setListener>},
    });
    // get is a static method that looks a template up by name; the others work on a template
    // object.
    luaExportClass<GameSpriteTemplate>({
        {"get", luaStaticMethod<GameSpriteTemplate, &getTemplate>},
        {"obtain", luaMethod<&obtain>},
        {"getName", luaMethod<&getName>},
        {"addMaterial", luaMethod<&addMaterial>},
        {"addAnimFrame", luaMethod<&addAnimFrame>},
        {"setAnimFrameRate", luaMethod<&setAnimFrameRate>},
        {"setSpriteFlags", luaMethod<&setSpriteFlags>},
        {"setQueue", luaMethod<&setQueue>},
        {"addAffectorFromWrapper", luaMethod<&addTemplateAffector>},
    });
}

// removeAll clears the whole registry, including templates that native code created.
void exportTemplateFunctions() {
    luaExportFunctions({
        {"GameSpriteTemplate_create", luaFunction<&createTemplate>},
        {"GameSpriteTemplate_remove", luaFunction<&removeTemplate>},
        {"GameSpriteTemplate_removeAll", luaFunction<&GameSpriteTemplate::removeAll>},
    });
}

}  // namespace game_sprite_export
