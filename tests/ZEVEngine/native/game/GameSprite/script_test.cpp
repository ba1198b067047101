// The script interface of game sprites, the shaker, debug drawing and the renderer in a real Lua state: names in
// order, results, refusals and handles kept after their objects ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/app/engine_script_exports.h"
#include "tests/ZEVEngine/native/game/GameSprite/game_sprite_rig.h"

namespace {

class ScriptListener : public GameSprite::Listener {
public:
    void onGameSpriteFinish(GameSprite*) override { ++calls; }
    int calls = 0;
};

}  // namespace
// The one listener lives for the whole run.
ZEV_LUA_LASTING_CLASS(ScriptListener);
namespace {

ScriptListener gListener;
// The script functions below are free functions and cannot reach the fixture, so SetUp lends them
// its drawer here and TearDown takes it back.
support::SpriteSceneDrawer* gDrawer = nullptr;
int32_t gStorage = -1;

}  // namespace

ZEV_LUA_DERIVED_CLASS(ScriptListener, GameSprite::Listener, "TestListener");

namespace {

Sprite* makeSprite() { return Sprite::create(gDrawer->material(support::solidTexture(0xff0000ff)), 0); }
// An animated sprite, handed to scripts as a Sprite.
Sprite* makeAnimSprite() {
    Material* frames[1] = {gDrawer->material(support::solidTexture(0x00ff00ff))};
    // The storage is made at first use and shared by later calls in the same test; TearDown
    // removes it and sets the index back to -1.
    if (gStorage < 0) gStorage = AnimSprite::addFramesStorage(frames, 1);
    return AnimSprite::create(gStorage, 0);
}
ScriptListener* listener() { return &gListener; }
// A handle whose sprite has ended arrives here as null, so scripts can ask whether a sprite still
// exists.
bool isSprite(Sprite* sprite) { return sprite != nullptr; }
GameSprite::AffectorWrapper makeAffector(int32_t steps) {
    auto* affector = new StepAffector("script", steps, nullptr);
    // The wrapper holds a reference of its own, so the creator's can be dropped before the wrapper
    // is returned.
    GameSprite::AffectorWrapper wrapper(affector);
    affector->release();
    return wrapper;
}

// The game's exports make listener objects and affectors; this program makes its own.
void registerOnce() {
    // Registration fills lists shared by the whole process, while a Lua state is made for each
    // test, so it runs in the first SetUp only.
    static bool done = false;
    if (done) return;
    done = true;
    luaZevEngineExport::registerAll();
    luaExportClass<ScriptListener>({});
    luaExportFunctions({{"test_makeSprite", luaFunction<&makeSprite>},
                        {"test_listener", luaFunction<&listener>},
                        {"test_isSprite", luaFunction<&isSprite>},
                        {"test_makeAnimSprite", luaFunction<&makeAnimSprite>},
                        {"test_makeAffector", luaFunction<&makeAffector>}});
}

std::vector<std::string> names(const LuaRegList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(list[i].name ? list[i].name : "");
    return out;
}

// The position of a run of names in the list, or -1 when they are not there one after another.
long runAt(const std::vector<std::string>& all, const std::vector<std::string>& run) {
    // For the names a, b, c the run b, c gives 1 and the run a, c gives -1, because the names must
    // be neighbours.
    const auto at = std::search(all.begin(), all.end(), run.begin(), run.end());
    return at == all.end() ? -1 : long(at - all.begin());
}

std::vector<std::string> methods(const LuaRegList& classes, const std::string& name) {
    for (int i = 0; i < classes.size(); ++i) {
        if (name != classes[i].name) continue;
        // The payload is untyped; in the list of classes it points to the class's export, whose
        // method table is read in registration order. An unknown class gives an empty result.
        const auto* cls = static_cast<const LuaClassExport*>(classes[i].payload);
        std::vector<std::string> out;
        for (int m = 0; m < cls->methods.getNumRegs(); ++m) out.push_back(cls->methods.getRegs()[m].name);
        return out;
    }
    return {};
}

class GameSpriteScriptTest : public GameSpriteRig {
protected:
    void SetUp() override {
        GameSpriteRig::SetUp();
        gDrawer = drawer.get();
        gListener.calls = 0;
        // The order matters: names are registered before the state that takes them over is
        // created, and the Vec2 helper needs that state. It gives the tests a plain table with x
        // and y, the form in which they pass vectors. An error reported through the callback fails
        // the running test.
        registerOnce();
        luaZev::create([](const char* message) { ADD_FAILURE() << message; });
        ASSERT_TRUE(run("function Vec2(x, y) return {x = x, y = y} end"));
    }
    void TearDown() override {
        // Lua goes first, while the objects its handles refer to still have their pools and
        // frames.
        luaZev::destroy();
        AnimSprite::removeFramesStorage(gStorage);
        gStorage = -1;
        gDrawer = nullptr;
        GameSpriteRig::TearDown();
    }
    // Evaluates an expression to text, so the number 40 and nil are compared as the words a script
    // would print. A failing expression gives an error mark that matches no expected value.
    static std::string eval(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        const int top = lua_gettop(L);
        std::string result = "<error>";
        if (luaL_dostring(L, ("return tostring(" + code + ")").c_str()) == 0) result = lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }
    static bool run(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        const bool ok = luaL_dostring(L, code.c_str()) == 0;
        if (!ok) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        return ok;
    }
};

TEST_F(GameSpriteScriptTest, NamesAreRegisteredInTheirOrder) {
    const std::vector<std::string> functions = names(luaZev::getFuncsList());
    const long step17 = runAt(functions, {"shaker_init", "shaker_start", "shaker_stop", "GameSprite_createFromSprite",
                                          "GameSprite_remove"});
    const long step19 = runAt(functions, {"GameSpriteTemplate_create", "GameSpriteTemplate_remove",
                                          "GameSpriteTemplate_removeAll"});
    const long step21 = runAt(functions, {"debugDraw_setColor", "debugDraw_drawCircle2D", "debugDraw_drawEllipse2D",
                                          "debugDraw_setPointSize", "debugDraw_drawPoint2D"});
    const long step31 = runAt(functions, {"render_getCameraPos", "render_getScreenSize"});
    // A run that is not found has position -1. With step17 known to be found, the two comparisons
    // after it can hold only if step19 and GameSound_play are found as well.
    EXPECT_GE(step17, 0);
    EXPECT_LT(step17, step19);
    EXPECT_LT(step19, runAt(functions, {"GameSound_play"}));
    EXPECT_LT(runAt(functions, {"GameSoundTemplate_preloadByName"}), step21);
    EXPECT_LT(step21, step31);

    const std::vector<std::string> classes = names(luaZev::getClassesList());
    const long step18 = runAt(classes, {"GameSpriteAffector", "GameSprite", "GameSpriteTemplate"});
    EXPECT_LT(runAt(classes, {"Sprite"}), step18);
    EXPECT_GE(step18, 0);
    EXPECT_LT(step18, runAt(classes, {"GameSound"}));
    EXPECT_LT(runAt(classes, {"GameSound"}), runAt(classes, {"RenderHelper"}));

    const LuaRegList& list = luaZev::getClassesList();
    EXPECT_EQ(methods(list, "GameSpriteAffector"), (std::vector<std::string>{"update", "__gc"}));
    EXPECT_EQ(methods(list, "GameSprite"),
              (std::vector<std::string>{"getSprite", "getElapsedTime", "setFlag", "pause", "isPaused", "play",
                                        "getPosition", "setPosition", "addAffectorFromWrapper", "clearAffectors",
                                        "setListener", "__gc"}));
    EXPECT_EQ(methods(list, "GameSpriteTemplate"),
              (std::vector<std::string>{"get", "obtain", "getName", "addMaterial", "addAnimFrame", "setAnimFrameRate",
                                        "setSpriteFlags", "setQueue", "addAffectorFromWrapper", "__gc"}));
    EXPECT_EQ(methods(list, "RenderHelper"), (std::vector<std::string>{"setLayerThresholds", "__gc"}));
}

TEST_F(GameSpriteScriptTest, AGameSpriteHandleAnswersNilAfterItsEnd) {
    ASSERT_TRUE(run("sprite = test_makeSprite(); g = GameSprite_createFromSprite(sprite)"));
    EXPECT_EQ(eval("g:getElapsedTime()"), "0");
    EXPECT_EQ(eval("g:getSprite() ~= nil"), "true");
    ASSERT_TRUE(run("g:pause()"));
    EXPECT_EQ(eval("g:isPaused()"), "true");
    ASSERT_TRUE(run("g:play()"));
    EXPECT_EQ(eval("g:isPaused()"), "false");
    ASSERT_TRUE(run("g:setPosition(Vec2(40, 50))"));
    EXPECT_EQ(eval("g:getPosition().x"), "40");
    // The update made while adding passes no time and uses no step; of the two steps given, the
    // first call of step leaves one and the second ends the game sprite.
    EXPECT_EQ(eval("g:addAffectorFromWrapper(test_makeAffector(2))"), "true");
    step();
    EXPECT_EQ(eval("g:getElapsedTime() > 0"), "true");
    step();
    EXPECT_EQ(queued(kEffectsQueue), 0);
    EXPECT_EQ(eval("g:getElapsedTime()"), "nil");
    EXPECT_EQ(eval("g:isPaused()"), "nil");
    EXPECT_EQ(eval("g:getSprite()"), "nil");
    EXPECT_EQ(eval("test_isSprite(sprite)"), "false") << "the owned sprite went with it";
    EXPECT_EQ(eval("GameSprite_createFromSprite(nil)"), "nil");
    // The new game sprite has nothing to do, so it ends at the next step and takes its sprite
    // along, as one made by a script owns its sprite.
    ASSERT_TRUE(run("anim = test_makeAnimSprite(); GameSprite_createFromSprite(anim)"));
    EXPECT_EQ(eval("test_isSprite(anim)"), "true");
    step();
    EXPECT_EQ(eval("test_isSprite(anim)"), "false") << "an animated sprite's handle ends with it too";

    // A later game sprite is not reached through the old handle.
    ASSERT_TRUE(run("h = GameSprite_createFromSprite(test_makeSprite()); h:pause()"));
    // The other one was paused so that this call would show: had g reached h, h would be running
    // again.
    ASSERT_TRUE(run("g:play()"));
    EXPECT_EQ(eval("h:isPaused()"), "true");
    ASSERT_TRUE(run("GameSprite_remove(h)"));
    EXPECT_EQ(eval("h:getSprite()"), "nil");
}

// Takes every free slot of a pool but one, so that the next object made takes the slot freed last.
template <class T, class Make>
std::vector<T*> fillAllButOne(MemoryPool<T>& pool, Make make) {
    // With a capacity of 4 and 1 in use, two objects are made and 3 are in use, leaving one free.
    // The make function has to take a slot of this pool at each call, or the loop would not end.
    std::vector<T*> filler;
    while (pool.numUsed() + 1 < pool.capacity()) filler.push_back(make());
    return filler;
}

// A script destroys the sprite of a live game sprite and makes another, which may take the freed slot: the game
// sprite's later moves and its removal leave the other sprite alone.
TEST_F(GameSpriteScriptTest, ASpriteDestroyedUnderItsGameSpriteLeavesTheNextSpriteAlone) {
    for (const bool slotTakenAtOnce : {false, true}) {
        SCOPED_TRACE(slotTakenAtOnce ? "the freed slot is the only free one" : "other slots are free");
        std::vector<Sprite*> filler;
        if (slotTakenAtOnce) filler = fillAllButOne(Sprite::pool(), [&] { return sprite(); });
        // In the filled round the first sprite takes the last free slot, the destroy call frees it
        // and other has nowhere else to go. A pointer kept by the game sprite would then lead to a
        // live sprite that is not its own.
        ASSERT_TRUE(run("g = GameSprite_createFromSprite(test_makeSprite()); g:getSprite():destroy()"));
        ASSERT_TRUE(run("other = test_makeSprite(); other:setPosition(Vec2(7, 7))"));
        if (slotTakenAtOnce) EXPECT_FALSE(Sprite::pool().canObtain()) << "the other sprite took the freed slot";
        EXPECT_EQ(eval("g:getSprite()"), "nil");
        ASSERT_TRUE(run("g:setPosition(Vec2(40, 50))"));
        EXPECT_EQ(eval("other:getPosition().x"), "7");
        // Removing a game sprite ends the sprite it owns, so the removal must first notice that
        // its own sprite is gone.
        ASSERT_TRUE(run("GameSprite_remove(g)"));
        EXPECT_EQ(eval("test_isSprite(other)"), "true");
        step();
        EXPECT_EQ(eval("g:getElapsedTime()"), "nil") << "the game sprite ended at its next update";
        EXPECT_EQ(eval("test_isSprite(other) and other:getPosition().x"), "7");
        ASSERT_TRUE(run("Sprite:remove(other)"));
        for (Sprite* s : filler) Sprite::remove(s);
    }
}

// A game sprite ended by a script and freed by its queue, then another one made in its slot: the old handle
// reaches nothing, and the new one runs on.
TEST_F(GameSpriteScriptTest, AnEndedGameSpriteLeavesTheNextOneInItsSlotAlone) {
    for (const bool slotTakenAtOnce : {false, true}) {
        SCOPED_TRACE(slotTakenAtOnce ? "the freed slot is the only free one" : "other slots are free");
        std::vector<GameSprite*> filler;
        if (slotTakenAtOnce) {
            // The fillers have no affectors and would end at the first step, which would free
            // their slots. Pausing them keeps the pool full.
            filler = fillAllButOne(GameSprite::pool(),
                                   [&] { return GameSprite::create(sprite(), gsOwnsSprite | gsPaused, nullptr, -1); });
        }
        ASSERT_TRUE(run("g = GameSprite_createFromSprite(test_makeSprite()); GameSprite_remove(g)"));
        // Removal alone does not free the slot; the next update does, and only then can h be made
        // in it.
        step();
        ASSERT_TRUE(run("h = GameSprite_createFromSprite(test_makeSprite()); h:pause()"));
        if (slotTakenAtOnce) EXPECT_FALSE(GameSprite::pool().canObtain()) << "the new game sprite took the freed slot";
        // The first and the last of these calls would show on h if g reached it: it would run
        // again or lose its sprite.
        ASSERT_TRUE(run("g:play(); g:setPosition(Vec2(40, 50)); GameSprite_remove(g)"));
        EXPECT_EQ(eval("h:isPaused()"), "true");
        EXPECT_EQ(eval("h:getSprite() ~= nil"), "true");
        // It has to run again before it is removed, since a paused game sprite is not updated and
        // would keep its slot.
        ASSERT_TRUE(run("h:play(); GameSprite_remove(h)"));
        for (GameSprite*& kept : filler) GameSprite::destroy(kept);
        step();
    }
}

// Ends the newest listed object of the kind through the registry.
bool endNewest(const std::string& kind) {
    // The index counts down from the end of the list, where the newest objects are: with 3 live it
    // visits 2, 1 and 0. Only the first match is ended; with no match the result is false.
    for (size_t i = lifetime::liveCount(); i-- > 0;)
        if (kind == lifetime::liveKindAt(i)) return lifetime::endLiveAt(i);
    return false;
}

// A script's object ended through the registry of live objects, as the fault search ends one, and then used by
// what holds it (the script's handles, a game sprite over a sprite): the owner finds it gone, and the object of the
// same kind made before it runs on untouched.
TEST_F(GameSpriteScriptTest, AnObjectEndedThroughTheRegistryIsGoneForItsOwnerAndLeavesTheOthersAlone) {
    struct Row {
        const char* kind;
        const char* make;  // the bystander first, the object to end last
        const char* use;   // the owner's calls after the end, before the next update
        std::vector<std::pair<const char*, const char*>> after;  // after one update: expression, its value
        const char* cleanUp;
        int32_t listenerCalls;  // of the ended object's listener: an ended game sprite tells it once
    };
    // Nine steps keep the affected game sprites going past the updates that a row runs, so an end
    // comes from the registry or from the cleanup and not from a spent affector. The template row
    // also shows that the name of an ended template is free again.
    const Row rows[] = {
        {"game sprite",
         "h = GameSprite_createFromSprite(test_makeSprite()); h:addAffectorFromWrapper(test_makeAffector(9))\n"
         "s = test_makeSprite(); g = GameSprite_createFromSprite(s); g:addAffectorFromWrapper(test_makeAffector(9))\n"
         "g:setListener(test_listener())",
         "g:setPosition(Vec2(40, 50)); g:pause(); g:play()",
         {{"test_isSprite(s)", "false"},
          {"g:getElapsedTime()", "nil"},
          {"h:getSprite() ~= nil", "true"},
          {"h:getElapsedTime() > 0", "true"}},
         "GameSprite_remove(h)", 1},
        {"sprite",
         "other = test_makeSprite(); other:setPosition(Vec2(7, 7))\n"
         "g = GameSprite_createFromSprite(test_makeSprite()); g:addAffectorFromWrapper(test_makeAffector(9))",
         "g:setPosition(Vec2(40, 50))",
         {{"g:getSprite()", "nil"}, {"g:getElapsedTime() > 0", "true"}, {"other:getPosition().x", "7"}},
         "GameSprite_remove(g); Sprite:remove(other)", 0},
        {"game sprite template", "u = GameSpriteTemplate_create('u', 0); t = GameSpriteTemplate_create('t', 0)",
         "t:addAffectorFromWrapper(test_makeAffector(3)); t:obtain()",
         {{"GameSpriteTemplate:get('t')", "nil"},
          {"t:getName()", "nil"},
          {"GameSpriteTemplate_create('t', 0) ~= nil", "true"},
          {"u:getName()", "u"}},
         "GameSpriteTemplate_removeAll()", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        ASSERT_TRUE(run(row.make));
        const int32_t listenerCalls = gListener.calls;
        ASSERT_TRUE(endNewest(row.kind));
        // A Lua error would fail this line, so it also checks that calls through the handles of an
        // ended object are accepted quietly.
        ASSERT_TRUE(run(row.use));
        step();
        for (const auto& [expression, value] : row.after) EXPECT_EQ(eval(expression), value) << expression;
        EXPECT_EQ(gListener.calls, listenerCalls + row.listenerCalls);
        ASSERT_TRUE(run(row.cleanUp));
        // A removed game sprite is freed by an update, so the row gets one more before the next
        // begins, and the queue count at the end can be 0.
        step();
    }
    EXPECT_EQ(queued(kEffectsQueue), 0);
}

TEST_F(GameSpriteScriptTest, SetListenerTakesListenerObjectsOnly) {
    ASSERT_TRUE(run("g = GameSprite_createFromSprite(test_makeSprite()); g:addAffectorFromWrapper(test_makeAffector(1))"));
    ASSERT_TRUE(run("g:setListener(test_listener())"));
    // The wrong object is refused with a log line and no Lua error, since the script itself still
    // has to succeed.
    const std::string lines = support::logOf([&] { ASSERT_TRUE(run("g:setListener(GameSpriteTemplate_create('t', 0))")); });
    EXPECT_NE(lines.find("setListener takes a listener object or nil"), std::string::npos) << lines;
    step();
    EXPECT_EQ(gListener.calls, 1) << "the listener set before stayed";

    // This game sprite has no affector and ends at the next step; the count stays at 1 because nil
    // took the listener away.
    ASSERT_TRUE(run("g = GameSprite_createFromSprite(test_makeSprite()); g:setListener(test_listener()); g:setListener(nil)"));
    step();
    EXPECT_EQ(gListener.calls, 1);
}

TEST_F(GameSpriteScriptTest, TemplatesFromScripts) {
    ASSERT_TRUE(run("t = GameSpriteTemplate_create('spark', 3)"));
    EXPECT_EQ(eval("GameSpriteTemplate_create('spark', 3)"), "nil");
    EXPECT_EQ(eval("GameSpriteTemplate:get('spark'):getName()"), "spark");
    // No material or frame has been added yet, so there is nothing to make a sprite from.
    EXPECT_EQ(eval("t:obtain()"), "nil");
    EXPECT_EQ(eval("t:addAnimFrame(4)"), "true");
    EXPECT_EQ(eval("t:addMaterial(nil)"), "false");
    EXPECT_EQ(eval("t:addAffectorFromWrapper(test_makeAffector(3))"), "true");
    ASSERT_TRUE(run("GameSpriteTemplate_remove(t)"));
    EXPECT_EQ(eval("t:getName()"), "nil");
    ASSERT_TRUE(run("GameSpriteTemplate_create('a', 0); GameSpriteTemplate_create('b', 0); GameSpriteTemplate_removeAll()"));
    EXPECT_EQ(eval("GameSpriteTemplate:get('a')"), "nil");
}

TEST_F(GameSpriteScriptTest, RendererQueriesAnswerVectors) {
    // The position is set on the renderer's own camera and read back by the script; 64 by 64 is
    // the size the fixture passes to its base rig.
    render::getRender()->getCamera2D()->setPosition(12, 34);
    EXPECT_EQ(eval("render_getCameraPos().x .. ',' .. render_getCameraPos().y"), "12,34");
    EXPECT_EQ(eval("render_getScreenSize().x .. ',' .. render_getScreenSize().y"), "64,64");
    // The class table is passed by hand as the first argument, which is what a colon call would
    // do. The thresholds are then read on the C++ side.
    ASSERT_TRUE(run("RenderHelper.setLayerThresholds(RenderHelper, -5, 5)"));
    int32_t lowest = 0;
    int32_t highest = 0;
    render::getRender()->getLayerThresholds(lowest, highest);
    EXPECT_EQ(lowest, -5);
    EXPECT_EQ(highest, 5);
    ASSERT_TRUE(run("debugDraw_setColor(1, 0, 0, 1); debugDraw_drawPoint2D(Vec2(1, 1))"));
}

}  // namespace
