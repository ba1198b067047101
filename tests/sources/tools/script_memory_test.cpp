// Native memory the scripts make counts against the script memory limit: a script that makes objects of one kind in
// a loop under a small limit is refused (logged, the export's failure result), the script heap and the native charges
// together stay under the limit, and ending the objects gives the room back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/root/root.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"
#include "tests/support/log_capture.h"
#include "tests/support/lua/lua_script.h"

namespace {

using ::testing::HasSubstr;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
// Room for the objects above the heap the state holds after its start.
constexpr size_t kRoom = 160 * 1024;
constexpr int kMostObjects = 4000;

struct Kind {
    const char* name;
    const char* make;     // a function(i) making one object: the object, or a false value when refused
    const char* endAll;   // ends every object in `made`
    const char* refusal;  // what the log names
    bool counted;         // make answers false once refused
};

class ScriptMemoryTest : public ui_test::UiRig {
protected:
    void SetUp() override {
        UiRig::SetUp();
        for (const char* step : {"create queues", "GameSprite::init"})
            ASSERT_TRUE(root::testing::runStep(step)) << step;
        game_export::registerAll();
        zev_freetype::init();
        storage->writeFile(file::stData, "fonts/mono.ttf", support::slurp(kFont));
        ASSERT_TRUE(zev_freetype::loadFont("mono", "fonts/mono.ttf"));
        stripes("white", 8, 8, {0xFFFFFFFF});
        // The heap a fresh state holds, to set the limit a little above it.
        createState();
        lua_State* L = luaZev::getLuaState();
        mStartHeap = size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0));
        luaZev::destroy();
        settings::set(settings::siScriptMemoryLimit, std::to_string(mStartHeap + kRoom).c_str());
        createState();
    }
    void TearDown() override {
        luaZev::destroy();
        graveyard::sweep();
        settings::set(settings::siScriptMemoryLimit, nullptr);
        zev_freetype::shutdown();
        for (const char* step : {"empty effect queues", "GameSprite::shutdown", "destroy queues"})
            EXPECT_TRUE(root::testing::runStep(step)) << step;
        UiRig::TearDown();
    }
    static void createState() {
        luaZev::create(nullptr);
        ASSERT_TRUE(run("function Vec2(x, y) return {x = x, y = y} end white = Material:get('white') made = {} "
                        "for i = 1, " + std::to_string(kMostObjects) + " do made[i] = false end"));
    }
    static bool run(const std::string& code) { return support::runLua(luaZev::getLuaState(), code); }
    static int number(const char* name) {
        lua_State* L = luaZev::getLuaState();
        lua_getglobal(L, name);
        const int value = int(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return value;
    }
    static size_t heapAndCharges() {
        lua_State* L = luaZev::getLuaState();
        return size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0)) +
               luaScriptMemory::chargedBytes(L);
    }
    // Makes objects of the kind until one is refused (a memory error of the heap is taken as a try too); the
    // number made in `count`.
    static std::string fill(const Kind& kind) {
        // Handles with finalizers are freed by the collection after the one that finalized them.
        run(std::string("make = ") + kind.make + " collectgarbage() collectgarbage()");
        run("function fill() count = 0 for i = 1, " + std::to_string(kMostObjects) +
            " do local ok, o = pcall(make, i) if ok and o then count = count + 1 made[count] = o "
            "elseif ok then break end end end");
        return support::logOf([] { callLuaProc(nullptr, "fill"); });
    }
    size_t mStartHeap = 0;
};

const Kind kKinds[] = {
    {"sprite", "function() return Sprite:create(white, 1) end",
     "for i = 1, count do made[i]:destroy() made[i] = false end", "Sprite.create refused", true},
    {"placed sprite", "function() return tools_createSprite('white', 1, Vec2(0, 0)) end",
     "for i = 1, count do tools_destroySprite(made[i]) made[i] = false end", "tools_createSprite refused", true},
    {"text sprite",
     "function(i) return tools_createTextSprite('text ' .. i, 0, 1, Vec2(0, 0), 0, 'mono', 16, 0xFFFFFFFF, 0, 0, "
     "false) end",
     "for i = 1, count do tools_destroySprite(made[i]) made[i] = false end", "tools_createTextSprite refused", true},
    {"element", "function(i) return UIElement:create('e' .. i, true) end",
     "for i = 1, count do UIElement:remove(made[i]) made[i] = false end", "UIElement.create refused", true},
    {"element text",
     "function(i) local e = UIElement:create('t' .. i, true) if not e then return false end "
     "if e:text():setup('text ' .. i, 'mono', 16, 0xFFFFFFFF, Vec2(100, 20), 0, false, false) then return e end "
     "UIElement:remove(e) return false end",
     "for i = 1, count do UIElement:remove(made[i]) made[i] = false end", "UIPText text refused", true},
    {"coloured material",
     "function(i) return Material_createWithSizeAndColor('m' .. i, Vec2(32, 32), 0xFFFFFFFF) and 'm' .. i end",
     "for i = 1, count do Material_release(made[i]) made[i] = false end", "Material_createWithSizeAndColor refused",
     true},
    {"text material",
     "function(i) local name = Material_createMaterialWithText('text ' .. i, 0, 'mono', 16, 0xFFFFFFFF, false) "
     "return name ~= '' and name end",
     "for i = 1, count do Material_release(made[i]) made[i] = false end", "Material_createMaterialWithText refused",
     true},
    {"game sprite", "function() return GameSprite_createFromSprite(Sprite:create(white, 1)) end",
     "for i = 1, count do GameSprite_remove(made[i]) made[i] = false end", "refused", true},
    {"affector", "function() return createAlphaAffector(0, 1, 0, 1) end",
     "for i = 1, count do made[i] = false end collectgarbage()", "Affector refused", false},
    {"sound affector", "function() return createVolumeAffector(0, 1, 0, 1) end",
     "for i = 1, count do made[i] = false end collectgarbage()", "Sound affector refused", false},
    {"path", "function() return createPath(Vec2(0, 0), 1, 1, 0, nil) end",
     "for i = 1, count do made[i]:destroy() made[i] = false end", "createPath refused", true},
    {"action text",
     "function() local a = createProtocolAction('a') a:addParamString('t', string.rep('x', 4096)) return a end",
     "for i = 1, count do made[i] = false end collectgarbage()", "Action:addParamString refused", false},
};

class ScriptMemoryKindTest : public ScriptMemoryTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(ScriptMemoryKindTest, ObjectsMadeInALoopAreRefusedAtTheLimitAndEndingThemGivesTheRoomBack) {
    const Kind& kind = GetParam();
    const size_t limit = mStartHeap + kRoom;
    const std::string log = fill(kind);
    EXPECT_THAT(log, HasSubstr(kind.refusal));
    const int made = number("count");
    EXPECT_GT(made, 0);
    EXPECT_LT(made, kMostObjects) << "refused before the loop's end";
    lua_State* L = luaZev::getLuaState();
    const size_t charged = luaScriptMemory::chargedBytes(L);
    EXPECT_GT(charged, 0u);
    EXPECT_LE(heapAndCharges(), limit) << "the heap and the native charges together stay under the limit";

    ASSERT_TRUE(run(kind.endAll));
    vary::update(0.25f);
    graveyard::sweep();
    if (kind.counted) {
        EXPECT_LT(luaScriptMemory::chargedBytes(L), charged / 8) << "ended objects give their charges back";
    } else {
        EXPECT_EQ(luaScriptMemory::chargedBytes(L), 0u);
    }
    fill(kind);
    if (kind.counted) EXPECT_GE(number("count"), made * 3 / 4) << "the room is there again";
    ASSERT_TRUE(run(kind.endAll));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptMemoryKindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// An object that outlives its state gives nothing back to the closed state, and its end touches nothing of it.
TEST_F(ScriptMemoryTest, AnObjectOutlivingItsStateEndsWithoutTouchingIt) {
    ASSERT_TRUE(run("kept = Sprite:create(Material:get('white'), 1)"));
    Sprite* sprite = Sprite::getRoot();
    while (sprite && sprite->scriptMemory().getBytes() == 0) sprite = sprite->getNext();
    ASSERT_NE(sprite, nullptr);
    luaZev::destroy();
    sprite->destroy();
    createState();
    EXPECT_EQ(luaScriptMemory::chargedBytes(luaZev::getLuaState()), 0u);
}

}  // namespace
