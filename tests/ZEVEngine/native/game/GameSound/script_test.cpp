// The script interface of game sounds in a real Lua state: names in order, results, limits and kept handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/game/GameSound/GameSoundScriptExport.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/app/engine_script_exports.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "tests/ZEVEngine/native/game/GameSound/game_sound_rig.h"
#include "tests/support/log_capture.h"

namespace {

// Never finishes on its own.
class HoldAffector : public GameSound::Affector {
public:
    bool update(GameSound*, float) override { return true; }
    Affector* clone() const override { return new HoldAffector(); }
};

// The new affector starts with this function's reference and the wrapper takes its own, so the
// release has to come after the wrapping. The returned wrapper then keeps the affector alive.
GameSound::AffectorWrapper makeAffector() {
    auto* affector = new HoldAffector();
    GameSound::AffectorWrapper wrapper(affector);
    affector->release();
    return wrapper;
}

// The game's exports make affector wrappers; this program makes its own.
void registerOnce() {
    // SetUp calls this for each test, but the export lists outlast a Lua state, so they are filled
    // once. SetUp does so ahead of luaZev::create, so that the first state already gets them.
    static bool done = false;
    if (done) return;
    done = true;
    luaZevEngineExport::registerAll();
    // The empty list exports no methods: a script can hold the wrapper and pass it on to
    // addAffectorFromWrapper.
    luaExportClass<GameSound::AffectorWrapper>({});
    luaExportFunctions({{"test_makeAffector", luaFunction<&makeAffector>}});
}

// Keeps positions: an entry without a name becomes an empty string instead of being skipped, so
// neighbours in the result are neighbours in the list.
std::vector<std::string> names(const LuaRegList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(list[i].name ? list[i].name : "");
    return out;
}

// Runs each test in a fresh Lua state on top of the sound rig. Globals a script sets, such as s,
// last from one run or eval to the next within a test and go with the state.
class GameSoundScriptTest : public GameSoundRig {
protected:
    void SetUp() override {
        GameSoundRig::SetUp();
        registerOnce();
        // A message passed to this callback fails the running test.
        luaZev::create([](const char* message) { ADD_FAILURE() << message; });
        // The scripts define the vector constructor positions come back through.
        ASSERT_TRUE(run("function Vec2(x, y) return {x = x, y = y} end"));
        ASSERT_TRUE(load(entry("tap", str("single", "sounds/short")) + entry("long", str("single", "sounds/long")), ""));
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the Lua state goes before the rig it was built on.
        luaZev::destroy();
        GameSoundRig::TearDown();
    }
    // The value of a Lua expression as text.
    static std::string eval(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        const int top = lua_gettop(L);
        std::string result = "<error>";
        // tostring tells nil and false apart as "nil" and "false". Code that raises an error, or a
        // call that returns no value at all, leaves "<error>". The text is copied before the stack
        // is cut back, as the string belongs to Lua.
        if (luaL_dostring(L, ("return tostring(" + code + ")").c_str()) == 0) result = lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }
    // Takes Lua code and hides the run(time) that the other sound tests call, so a plain run does
    // not advance time inside this fixture.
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

// Order is part of the check. The five functions must stand side by side, with other exports
// allowed before and after them, while the class's method list must match in full, ending with
// __gc.
TEST_F(GameSoundScriptTest, NamesAreRegisteredInOrder) {
    const std::vector<std::string> functions = names(luaZev::getFuncsList());
    const std::vector<std::string> expected{"GameSound_play", "GameSound_create", "GameSound_remove",
                                            "GameSound_removeAll", "GameSoundTemplate_preloadByName"};
    const auto first = std::find(functions.begin(), functions.end(), expected[0]);
    // Stops the test before the range below is copied when GameSound_play is not found or too few
    // names stand after it.
    ASSERT_LE(first + std::ptrdiff_t(expected.size()), functions.end());
    EXPECT_EQ(std::vector<std::string>(first, first + std::ptrdiff_t(expected.size())), expected);
    const LuaRegList& classes = luaZev::getClassesList();
    int index = 0;
    while (index < classes.size() && std::string(classes[index].name) != "GameSound") ++index;
    // The search above ends at size() when no class has the name, so this check has to come before
    // the entry is read.
    ASSERT_LT(index, classes.size());
    const auto* cls = static_cast<const LuaClassExport*>(classes[index].payload);
    std::vector<std::string> methods;
    for (int i = 0; i < cls->methods.getNumRegs(); ++i) methods.push_back(cls->methods.getRegs()[i].name);
    EXPECT_EQ(methods, (std::vector<std::string>{"play", "stop", "isPlaying", "isLoop", "setLoop", "getPosition",
                                                 "setPosition", "setSpeed", "setVolume", "addAffectorFromWrapper",
                                                 "__gc"}));
}

// The setters answer true for a change and false for a repeated value. play and stop follow the
// same pattern: playing a playing sound and stopping a stopped one are both false.
TEST_F(GameSoundScriptTest, PlayCreateAndTheirRefusals) {
    EXPECT_EQ(eval("GameSound_play('nothing')"), "false");
    EXPECT_EQ(eval("GameSound_create('nothing')"), "nil");
    EXPECT_EQ(eval("GameSound_play('tap')"), "true");
    ASSERT_TRUE(run("s = GameSound_create('long')"));
    EXPECT_EQ(eval("s:isPlaying()"), "false");
    EXPECT_EQ(eval("s:play()"), "true");
    EXPECT_EQ(eval("s:play()"), "false");
    EXPECT_EQ(eval("s:isPlaying()"), "true");
    EXPECT_EQ(eval("s:setLoop(true)"), "true");
    EXPECT_EQ(eval("s:setLoop(true)"), "false");
    EXPECT_EQ(eval("s:isLoop()"), "true");
    EXPECT_EQ(eval("s:setVolume(0.5)"), "true");
    EXPECT_EQ(eval("s:setVolume(0.5)"), "false");
    EXPECT_EQ(eval("s:setSpeed(1.5)"), "true");
    EXPECT_EQ(eval("s:setPosition(Vec2(30, 40))"), "true");
    // The position comes back through the script's Vec2 as a table, and 30 + 40 = 70.
    EXPECT_EQ(eval("s:getPosition().x + s:getPosition().y"), "70");
    EXPECT_EQ(eval("s:stop()"), "true");
    EXPECT_EQ(eval("s:stop()"), "false");
    EXPECT_EQ(eval("GameSoundTemplate_preloadByName('tap', false)"), "true");
    EXPECT_EQ(eval("GameSoundTemplate_preloadByName('nothing', false)"), "false");
}

// The same wrapper is added each time, so the limit counts additions and not different affectors.
// A nil wrapper gives false and raises no error, which eval would show as "<error>".
TEST_F(GameSoundScriptTest, AFifthAffectorIsRefused) {
    ASSERT_TRUE(run("s = GameSound_create('long') a = test_makeAffector()"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(eval("s:addAffectorFromWrapper(a)"), "true");
    EXPECT_EQ(eval("s:addAffectorFromWrapper(a)"), "false");
    EXPECT_EQ(eval("GameSound_create('tap'):addAffectorFromWrapper(nil)"), "false");
}

// Creating a sound works with a full list, because only playing needs a place in it. The refused
// sound is not on the list, so GameSound_removeAll leaves it alive and the same handle can play
// once there is room.
TEST_F(GameSoundScriptTest, WithAFullActiveListPlayAnswersFalseAndTheSoundStaysSilent) {
    for (int i = 0; i < 128; ++i) ASSERT_TRUE(GameSound::playByName("long", nullptr));
    ASSERT_TRUE(run("last = GameSound_create('tap')"));
    EXPECT_EQ(GameSound::getNumActive(), 128u);
    EXPECT_EQ(eval("last:play()"), "false");
    EXPECT_EQ(eval("last:isPlaying()"), "false");
    ASSERT_TRUE(run("GameSound_removeAll()"));
    EXPECT_EQ(GameSound::getNumActive(), 0u);
    EXPECT_EQ(eval("last:play()"), "true");
}

// One sound is removed through its own handle, the other by GameSound_removeAll while it is on the
// active list. Both Lua handles outlive their sounds, and removing such a handle again does
// nothing and raises no error.
TEST_F(GameSoundScriptTest, HandlesOfRemovedOrEndedSoundsAnswerTheNeutralValue) {
    ASSERT_TRUE(run("gone = GameSound_create('long') gone:play() GameSound_remove(gone)"));
    ASSERT_TRUE(run("ended = GameSound_create('tap') ended:play() GameSound_removeAll()"));
    for (const char* handle : {"gone", "ended"}) {
        SCOPED_TRACE(handle);
        const std::string h = handle;
        // A handle whose sound is gone answers nil, as every handle of a gone object does.
        EXPECT_EQ(eval(h + ":play()"), "nil");
        EXPECT_EQ(eval(h + ":stop()"), "nil");
        EXPECT_EQ(eval(h + ":isPlaying()"), "nil");
        EXPECT_EQ(eval(h + ":setVolume(0.3)"), "nil");
        EXPECT_EQ(eval(h + ":getPosition()"), "nil");
        EXPECT_TRUE(run("GameSound_remove(" + h + ")"));
    }
    EXPECT_TRUE(run("GameSound_remove(nil)"));
    EXPECT_EQ(GameSound::getNumActive(), 0u);
}

// The sounds a script makes come from its share of the active list: past it the export answers nil with one logged
// line, and the engine's own sounds still find room to play.
TEST_F(GameSoundScriptTest, AScriptsSoundsComeFromItsShareAndTheEnginesStillPlay) {
    // The share's size is read at run time, so the checks follow a changed share as long as it
    // stays below the loop's 200.
    const uint32_t places = GameSound::scriptShare().getPlaces();
    const std::string log = support::logOf([] {
        // Each handle is kept in made, so its sound is not given up to the garbage collector
        // during the loop. The table has no gaps, so #made is the number of sounds obtained.
        run("made = {} for i = 1, 200 do local s = GameSound_create('long') if not s then break end s:play() "
            "made[i] = s end");
    });
    EXPECT_EQ(eval("#made"), std::to_string(places));
    EXPECT_NE(log.find("GameSound_create refused: the scripts hold their share of " + std::to_string(places) +
                       " sounds"),
              std::string::npos)
        << log;
    EXPECT_EQ(eval("GameSound_play('long')"), "false") << "a sound played comes from the same share";
    // The engine's sounds fill the rest of the active list, from places up to kMaxActive, while
    // the script still holds its whole share.
    for (uint32_t i = places; i < GameSound::kMaxActive; ++i) EXPECT_TRUE(GameSound::playByName("long", nullptr)) << i;
    ASSERT_TRUE(run("for i = 1, #made do GameSound_remove(made[i]) end made = {}"));
    EXPECT_EQ(GameSound::scriptShare().getHeld(), 0u) << "the places go with the sounds";
}

// Sounds a script makes count against the script memory limit: made in a loop they are refused once the heap and
// the sounds would pass it, and removing them gives the room back.
TEST_F(GameSoundScriptTest, SoundsMadeInALoopAreRefusedAtTheMemoryLimit) {
    constexpr int kMost = 4000;
    // Lua reports its heap size in two parts, whole kilobytes and the remaining bytes: 300 and 12
    // mean 300 * 1024 + 12 = 307212 bytes.
    const auto heap = [] {
        lua_State* L = luaZev::getLuaState();
        return size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0));
    };
    // pcall separates two ways a creation can fail: a nil answer ends the loop, while a raised
    // error is caught and the next round tries again. count grows only with sounds obtained.
    const std::string fill = "function fill() count = 0 for i = 1, " + std::to_string(kMost) +
                             " do local ok, s = pcall(GameSound_create, 'long') if ok and s then count = count + 1 "
                             "made[count] = s elseif ok then break end end end";
    // made gets its 4000 slots up front, so storing handles in fill does not grow the table, and
    // its size is already part of the heap when the limit is chosen.
    const std::string prepare = "made = {} for i = 1, " + std::to_string(kMost) + " do made[i] = false end " + fill;
    ASSERT_TRUE(run(prepare));
    const size_t limit = heap() + 64 * 1024;
    // The limit is set before the state is made anew. prepare then runs again, because the table
    // and the fill function went with the old state.
    settings::set(settings::siScriptMemoryLimit, std::to_string(limit).c_str());
    luaZev::destroy();
    luaZev::create(nullptr);
    ASSERT_TRUE(run(prepare));
    const std::string log = support::logOf([] { callLuaProc(nullptr, "fill"); });
    lua_State* L = luaZev::getLuaState();
    // The limit covers a sum: the Lua heap and the bytes charged for sounds, which that heap size
    // does not include.
    EXPECT_LE(heap() + luaScriptMemory::chargedBytes(L), limit);
    EXPECT_NE(log.find("GameSound_create refused"), std::string::npos) << log;
    const int made = std::stoi(eval("count"));
    EXPECT_GT(made, 0);
    EXPECT_LT(made, kMost);
    EXPECT_GT(luaScriptMemory::chargedBytes(L), 0u);
    // The sounds are removed explicitly, so the charges must fall to 0 without a forced garbage
    // collection.
    ASSERT_TRUE(run("for i = 1, count do GameSound_remove(made[i]) made[i] = false end"));
    EXPECT_EQ(luaScriptMemory::chargedBytes(L), 0u) << "removed sounds give their charges back";
    settings::set(settings::siScriptMemoryLimit, nullptr);
}

}  // namespace
