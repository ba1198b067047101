// Surfaces: loading, buying and selecting, from a script through the class "Surfaces".

#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Surfaces/Surfaces.h"
#include "sources/gameAPI/logic/Surfaces/SurfacesScriptExport.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/lua/lua_script.h"
#include "tests/support/model_scripts/model_interface.h"

namespace star_base_test {
namespace {

using gameAPI::Surfaces;
using Strings = std::vector<std::string>;

// Runs script chunks against the surfaces of a loaded base and checks the model, the assertions
// and the queued actions after each. The Lua state is created after the model interface is
// registered and lives for one test. run() publishes the given base's surfaces anew on each call,
// so a chunk works on the base passed to it.
class SurfacesTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        support::registerModelInterface();
        luaZev::create(nullptr);
        L = luaZev::getLuaState();
    }
    void TearDown() override {
        luaZev::destroy();
        StarBaseTest::TearDown();
    }

    // Runs the chunk with the base's surfaces as the global "surfaces"; answers its one result as text.
    std::string run(StarBase* base, const char* chunk) {
        // The name is the registry key of the class's metatable, the same one
        // classTableIsItsMetatable() looks up, so the object gets the exported methods.
        luaPushObject(L, &base->getSurfaces(), "luaL_Surfaces");
        lua_setglobal(L, "surfaces");
        return support::evalLuaChunk(L, chunk);
    }

    // The global "Surfaces" is its own __index, and the class's metatable looks methods up in it and gives it as the
    // objects' metatable.
    bool classTableIsItsMetatable() {
        lua_getfield(L, LUA_REGISTRYINDEX, "luaL_Surfaces");
        lua_getglobal(L, "Surfaces");
        lua_getfield(L, -2, "__index");
        lua_getfield(L, -3, "__metatable");
        lua_getfield(L, -3, "__index");
        // The stack from the top down: the class table's __index, the metatable's __metatable, the
        // metatable's __index, the class table at -4 and the metatable at -5. Raw comparison
        // checks identity without calling any metamethod. The type check comes first, since three
        // nils would also be equal.
        const bool same = lua_istable(L, -4) && lua_rawequal(L, -4, -3) && lua_rawequal(L, -4, -2) &&
                          lua_rawequal(L, -4, -1);
        // Clears the whole stack, not just the five values pushed here, so nothing may be kept on
        // it across this call.
        lua_settop(L, 0);
        return same;
    }

    lua_State* L = nullptr;
};

TEST_F(SurfacesTest, TheClassAndItsConstants) {
    Strings methods;
    const LuaClassExport& cls = luaClassExport<Surfaces>();
    for (int i = 0; i < cls.methods.getNumRegs(); ++i) methods.push_back(cls.methods.getRegs()[i].name);
    // The order of registration counts here, with the collector hook "__gc" last.
    EXPECT_EQ(methods, (Strings{"canPurchase", "isPurchased", "purchase", "canSetSurface", "getCurrentSurfaceType",
                                "setCurrentSurfaceType", "getTypeName", "getTypeByName", "getInfo_costCrystalsCount",
                                "__gc"}));
    StarBase* base = load(builder::answerForMode(gameAPI::modeOwn));
    EXPECT_EQ(run(base, "return Surfaces.surfaceWinter .. ',' .. Surfaces.numSurfaces"), "2,4");
    EXPECT_EQ(run(base, "return Surfaces:getTypeByName('landscape_winters')"), "2");
    EXPECT_EQ(run(base, "return surfaces:getTypeName(3)"), "landscape_mars");
    EXPECT_TRUE(asserts.take().empty());
    // An unknown name answers numSurfaces, 4, one past the last valid type, and asserts; a caller
    // must not use that result as an index.
    EXPECT_EQ(run(base, "return Surfaces:getTypeByName('winter')"), "4");
    EXPECT_EQ(asserts.take(), Strings{"Unknown surface type name!"});
    EXPECT_TRUE(classTableIsItsMetatable());
}

TEST_F(SurfacesTest, AScriptBuysThenSelects) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    // Enough for surface 2 at 500 crystals but not for surface 3 at 800. After the purchase 100
    // remain.
    answer.mutable_player_info()->set_crystals(600);
    StarBase* base = load(answer);
    takeActions();
    EXPECT_EQ(run(base, "return tostring(surfaces:isPurchased(0)) .. tostring(surfaces:isPurchased(2)) .. "
                        "surfaces:getCurrentSurfaceType()"),
              "truefalse0");
    EXPECT_EQ(run(base, "return surfaces:getInfo_costCrystalsCount(2)"), "500");
    // Selecting a surface that is not bought asserts and leaves the current one at 0.
    EXPECT_EQ(run(base, "surfaces:setCurrentSurfaceType(2) return surfaces:getCurrentSurfaceType()"), "0");
    EXPECT_EQ(asserts.take(), Strings{"can"});
    EXPECT_EQ(run(base, "return surfaces:canPurchase(3)"), "false") << "800 crystals";
    EXPECT_EQ(run(base, "return surfaces:purchase(2)"), "nil");
    EXPECT_EQ(base->getCrystals(), 100);
    // Buying does not select: the new surface is owned while 0 stays current until the explicit
    // call below.
    EXPECT_EQ(run(base, "return tostring(surfaces:isPurchased(2)) .. surfaces:getCurrentSurfaceType()"), "true0");
    EXPECT_EQ(run(base, "surfaces:purchase(2) return surfaces:canSetSurface(2)"), "true");
    EXPECT_EQ(asserts.take(), Strings{"can"}) << "a bought surface is not bought twice";
    EXPECT_EQ(base->getCrystals(), 100);
    EXPECT_EQ(run(base, "surfaces:setCurrentSurfaceType(2) return surfaces:getCurrentSurfaceType()"), "2");
    const auto actions = takeActions();
    // Only the accepted purchase and the accepted selection reach the server; the refused calls
    // queue nothing.
    ASSERT_EQ(actionNames(actions), (Strings{"purchase_background", "set_background_id"}));
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{2});
    EXPECT_EQ(intArgs(actions[1]), std::vector<int32_t>{2});
}

TEST_F(SurfacesTest, LoadingKeepsTheDefaultForValuesOutOfRange) {
    struct Case {
        uint32_t selected;
        std::vector<uint32_t> purchased;
        int32_t current;
        std::vector<bool> bought;
        size_t asserted;
    };
    // Valid types run from 0 to 3. In the first case the selected 7 is refused and 0 stays
    // current; in the second 9 is dropped while 3 and 1 are kept. Each case asserts once, for its
    // one bad value. Surface 0 counts as bought in both, though neither list names it.
    const Case cases[] = {
        {7, {}, 0, {true, false, false, false}, 1},
        {3, {3, 1, 9}, 3, {true, true, false, true}, 1},
    };
    for (const Case& c : cases) {
        ProfileData answer = builder::answerForMode(gameAPI::modeGuest);
        answer.mutable_star_base()->set_selected_surface(c.selected);
        for (const uint32_t type : c.purchased) answer.mutable_star_base()->add_purchased_surfaces(type);
        StarBase* base = load(answer);
        Surfaces& surfaces = base->getSurfaces();
        EXPECT_EQ(surfaces.getCurrentSurfaceType(), c.current);
        for (int32_t type = 0; type < Surfaces::numSurfaces; ++type)
            EXPECT_EQ(surfaces.isPurchased(type), c.bought[static_cast<size_t>(type)]) << type;
        EXPECT_EQ(asserts.take().size(), c.asserted);
        EXPECT_FALSE(surfaces.canPurchase(2)) << "a guest buys nothing";
        // The next case loads its own base, so this one is released first.
        gameAPI::profile::releaseStarBase();
    }
}

}  // namespace
}  // namespace star_base_test
