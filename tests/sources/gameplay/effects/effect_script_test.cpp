// The effect exports in a real script state: names in order, every creator with its own argument order, wrapper
// lifetimes, shared and cloned affectors, ReleaseAffector and the particle queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/effects/EffectScriptExport.h"
#include "sources/gameplay/effects/chain_affectors.h"
#include "sources/gameplay/effects/emitter_affectors.h"
#include "sources/gameplay/effects/motion_affectors.h"
#include "sources/gameplay/effects/setter_affectors.h"
#include "sources/gameplay/effects/sound_affectors.h"
#include "sources/gameplay/effects/stretch_affectors.h"
#include "sources/gameplay/effects/trajectory_affectors.h"
#include "sources/gameplay/effects/value_affectors.h"
#include "tests/sources/gameplay/effects/effect_rig.h"

namespace {

// Borrowed from the fixture's drawer in SetUp and cleared in TearDown. It is a global because
// makeSprite is exported to Lua as a plain function and has no fixture to ask.
support::SpriteSceneDrawer* gDrawer = nullptr;

// Exported to scripts as test_makeSprite. The 10 x 10 size matters to the tests below: they read
// the sprite's corner while the affectors place its centre, so the expected positions lie 5 below
// the scripted ones. It needs gDrawer, so scripts may call it only once SetUp has finished.
Sprite* makeSprite() {
    Sprite* s = Sprite::create(gDrawer->material(support::solidTexture(0xff0000ff)), 0);
    s->setSize(10.0f, 10.0f);
    return s;
}

// Copies the names in list order. A null name becomes an empty string, since a std::string must
// not be built from a null pointer.
std::vector<std::string> names(const LuaRegList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(list[i].name ? list[i].name : "");
    return out;
}

// Looks the class up by name and lists its exported methods in registration order. The payload
// cast holds only for a class list, not for a function list. An unknown class gives an empty
// vector, so a comparison with the expected methods fails instead of crashing.
std::vector<std::string> methods(const LuaRegList& classes, const std::string& name) {
    for (int i = 0; i < classes.size(); ++i) {
        if (name != classes[i].name) continue;
        const auto* cls = static_cast<const LuaClassExport*>(classes[i].payload);
        std::vector<std::string> out;
        for (int m = 0; m < cls->methods.getNumRegs(); ++m) out.push_back(cls->methods.getRegs()[m].name);
        return out;
    }
    return {};
}

// Adds to the rig a sprite factory and a Vec2 constructor for scripts, and a way to reach the C++
// affector behind a script value.
class EffectScriptTest : public EffectRig {
protected:
    void SetUp() override {
        // SetUp runs for every test, but the export list outlives each script state, so the
        // function is added once per process. This comes before EffectRig::SetUp because that call
        // creates the script state.
        static bool registered = false;
        if (!registered) {
            registered = true;
            luaExportFunctions({{"test_makeSprite", luaFunction<&makeSprite>}});
        }
        EffectRig::SetUp();
        gDrawer = drawer.get();
        // A script vector here is a plain table with x and y, which is the form the creators are
        // given throughout these tests.
        ASSERT_TRUE(run("function Vec2(x, y) return {x = x, y = y} end"));
    }
    void TearDown() override {
        // The base class tears down the queues and the script state first, while gDrawer is still
        // set. Only then is the pointer dropped, so that no later test starts with a drawer from
        // this one.
        EffectRig::TearDown();
        gDrawer = nullptr;
    }
    // The affector a script global's wrapper holds.
    static GameSprite::Affector* affectorOf(const char* global) {
        lua_State* L = luaZev::getLuaState();
        lua_getglobal(L, global);
        auto* wrapper = static_cast<GameSprite::AffectorWrapper*>(
            luaToObject(L, -1, LuaClassTraits<GameSprite::AffectorWrapper>::info));
        // Popping keeps the Lua stack balanced. The wrapper stays reachable through the global, so
        // the returned pointer is borrowed and good only while something still holds the affector.
        lua_pop(L, 1);
        return wrapper ? wrapper->get() : nullptr;
    }
};

// The expected names must appear as one unbroken run. Other exports may come before or after it,
// but a name added, dropped or moved inside the run fails the test.
TEST_F(EffectScriptTest, TheNamesComeInTheirOrderAfterThePathFunctions) {
    const std::vector<std::string> functions = names(luaZev::getFuncsList());
    const std::vector<std::string> run = {
        "buildingInRange",
        "GameSprite_createFromExternallyManagedSprite",
        "GameSprite_createFromAnimSprite",
        "GameSprite_createFromAnimSpriteAndWaitFinish",
        "GameSprite_createFromExternallyManagedAnimSprite",
        "GameSprite_createFromExternallyManagedUpdatableAnimSprite",
        "getGameSpriteAddress",
        "getVaryGameEffectsQueue",
        "createGameSpriteTemplate",
        "createGameSpriteTemplateForParticle",
        "removeAllParticles",
        "ReleaseAffector",
        "createPositionAffector",
        "createScaleAffector",
        "createScalePulseAffector",
        "createAlphaAffector",
        "createAlphaAffectorSineStyle",
        "createBlinkAffector",
        "createRotateAffector",
        "createEmitterAffector",
        "createSetFrameAffector",
        "createSetVisibleAffector",
        "createUpdateLayerAffector",
        "createFollowLayerAffector",
        "createFollowSpriteAffector",
        "createAdvancedRocketTrajectoryAffector",
        "createRotateOnTrajectoryAffector",
        "createMultiRocketTrajectoryAffector",
        "createRandomPositionOffsetAffector",
        "createRandomPositionAffector",
        "createRandomScaleAffector",
        "createRandomProportionScaleAffector",
        "createStretchSpriteBetweenPointsWithOverlapAffector",
        "createStretchSpriteBetweenSpritesAffector",
        "createFollowPositionAffector",
        "createFloatAffector",
        "createFloatVecAffector",
        "createLoopAnotherAffector",
        "createSequenceAffector",
        "createRandomRotateAffector",
        "createGrenadeTrajectoryAffector",
        "createMoveFromObjectToObjectAffector",
        "createRectEmitterAffector",
        "createVelocityAffector",
        "createRandomVelocityAffector",
        "createSetHueAffector",
        "createSetColorAffector",
        "floatInfinity",
        "createSpeedAffector",
        "createVolumeAffector",
    };
    EXPECT_NE(std::search(functions.begin(), functions.end(), run.begin(), run.end()), functions.end());
    const std::vector<std::string> classes = names(luaZev::getClassesList());
    const std::vector<std::string> classRun = {"Path", "AffectorWrapper", "GameSound_AffectorWrapper"};
    EXPECT_NE(std::search(classes.begin(), classes.end(), classRun.begin(), classRun.end()), classes.end());
    // Unlike the searches above, this compares the whole method list, so a further method on
    // either wrapper class also has to be added here.
    for (const char* cls : {"AffectorWrapper", "GameSound_AffectorWrapper"})
        EXPECT_EQ(methods(luaZev::getClassesList(), cls), (std::vector<std::string>{"clone", "__gc"})) << cls;
}

TEST_F(EffectScriptTest, TheCameraBorderAndWallNamesFollowTheEffects) {
    const std::vector<std::string> functions = names(luaZev::getFuncsList());
    // The run starts with createVolumeAffector, the last name of the previous test's run. That
    // overlap pins the camera and border names directly behind the effects.
    const std::vector<std::string> expected = {
        "createVolumeAffector",   "camera_setScaleSlow",         "camera_enableFollowingArmy",
        "camera_setFreeze",       "camera_convertScreenToWorld", "camera_convertWorldToScreen",
        "camera_setPos",          "camera_getPos",               "camera_setScale",
        "camera_getScale",        "camera_getScalePrc",          "starbase_border_recreate",
        "starbase_border_setup",  "starbase_border_show",        "starbase_border_hide",
        "starbase_border_dev_setAlwaysVisible",
    };
    EXPECT_NE(std::search(functions.begin(), functions.end(), expected.begin(), expected.end()), functions.end());
    EXPECT_EQ(methods(luaZev::getClassesList(), "WallsHelper"),
              (std::vector<std::string>{"getInstance", "addWall", "clearAll", "setPosition", "__gc"}));
    camerahlx::init();
    // The position is read back in the same chunk, with no update in between, so aForce has to
    // take effect at once.
    EXPECT_TRUE(run("camera_setPos(100, 90, camerahlx.aForce) p = camera_getPos()"));
    EXPECT_EQ(eval("p.x .. ',' .. p.y .. ',' .. camerahlx.aAnimate .. ',' .. camerahlx.numActions"), "100,90,1,3");
    camerahlx::shutdown();
}

TEST_F(EffectScriptTest, EveryCreatorMakesItsClassAndNilObjectsMakeAnAffectorThatEndsAtOnce) {
    // Each entry of made must stand at the same position as its class in the types list below. A
    // new creator therefore needs an entry in both and a higher count. The affector p is used by
    // the loop and by both steps of the sequence, so sharing one affector between several owners
    // is exercised as well. The inert list passes nil where an object, sprite, template or
    // affector is expected.
    ASSERT_TRUE(run(R"(
        holder = GameSprite_createFromSprite(test_makeSprite())
        s = holder:getSprite()
        o = createGameObject('o')
        t = createGameSpriteTemplate('fx', 3)
        p = createPositionAffector(0, 1, Vec2(0, 0), Vec2(1, 1))
        made = {
          createPositionAffector(0, 1, Vec2(0, 0), Vec2(1, 1)),
          createScaleAffector(0, 1, Vec2(1, 1), Vec2(2, 2)),
          createScalePulseAffector(0, 1, Vec2(1, 1), Vec2(2, 2), 0.5),
          createAlphaAffector(0, 1, 0, 1),
          createAlphaAffectorSineStyle(0, 1, 0, 1, 2),
          createBlinkAffector(0, 1, 0, 1, 0.2),
          createRotateAffector(0, 1, 0, 90),
          createEmitterAffector(0, 1, t, 0.1, 0, 2),
          createSetFrameAffector(0.1, 2),
          createSetVisibleAffector(0.1, false),
          createUpdateLayerAffector(0, 1, 3),
          createFollowLayerAffector(0, 1, s, 1),
          createFollowSpriteAffector(0, 1, s, Vec2(1, 1)),
          createAdvancedRocketTrajectoryAffector(0, 1, 30, o, Vec2(0, 0), o, Vec2(0, 0)),
          createRotateOnTrajectoryAffector(0, 1, 90, Vec2(0, 0)),
          createMultiRocketTrajectoryAffector(0, 1, 20, o, Vec2(0, 0), o, Vec2(0, 0)),
          createRandomPositionOffsetAffector(0.1, Vec2(1, 1), Vec2(2, 2)),
          createRandomPositionAffector(0.1, Vec2(1, 1), Vec2(2, 2)),
          createRandomScaleAffector(0, 1, Vec2(1, 1), Vec2(2, 2), Vec2(2, 2)),
          createRandomProportionScaleAffector(0, 1, 1, 2, 2),
          createStretchSpriteBetweenPointsWithOverlapAffector(0, 1, o, Vec2(0, 0), Vec2(0, 0), o, Vec2(0, 0), Vec2(0, 0)),
          createStretchSpriteBetweenSpritesAffector(0, 1, nil, Vec2(0, 0), s, Vec2(0, 0)),
          createFollowPositionAffector(0, 1, o, Vec2(0, 0)),
          createFloatAffector(0, 1, 1, 0, 1),
          createFloatVecAffector(0, 1, 1, 0, 1, 0, 1),
          createLoopAnotherAffector(1, 1, 0, p),
          createSequenceAffector(0.1, p, 0.1, p),
          createRandomRotateAffector(0, 1, 1, 1),
          createGrenadeTrajectoryAffector(0, 1, 20, o, Vec2(0, 0), o, Vec2(0, 0)),
          createMoveFromObjectToObjectAffector(0, 1, o:getGamePosition(), Vec2(0, 0), o:getGamePosition(), Vec2(0, 0)),
          createRectEmitterAffector(0, 1, t, 0.1, 0.1, Vec2(0, 0), Vec2(4, 4), 10, 2, 0, 0),
          createVelocityAffector(0, 1, Vec2(1, 1), Vec2(0, 0), 0, 1),
          createRandomVelocityAffector(0, 1, Vec2(1, 1), Vec2(1, 1), Vec2(0, 0), Vec2(0, 0), 0, 1),
          createSetHueAffector(0.1, 30),
          createSetColorAffector(0.1, 4278255360),
        }
        count = #made
        inert = {
          createFollowPositionAffector(0, 1, nil, Vec2(0, 0)),
          createFollowSpriteAffector(0, 1, nil, Vec2(0, 0)),
          createGrenadeTrajectoryAffector(0, 1, 20, nil, Vec2(0, 0), o, Vec2(0, 0)),
          createEmitterAffector(0, 1, nil, 0.1, 0, 2),
          createLoopAnotherAffector(1, 1, 0, nil),
          createMoveFromObjectToObjectAffector(0, 1, nil, Vec2(0, 0), nil, Vec2(0, 0)),
        }
        g = GameSprite_createFromSprite(test_makeSprite())
        for i, w in ipairs(inert) do g:addAffectorFromWrapper(w) end
    )"));
    ASSERT_EQ(eval("count"), "35");
    // Two classes appear twice: createRandomProportionScaleAffector also makes a
    // RandomScaleAffector, and createRandomVelocityAffector also makes a VelocityAffector.
    const std::vector<const std::type_info*> types = {
        &typeid(PositionAffector), &typeid(ScaleAffector), &typeid(ScalePulseAffector), &typeid(AlphaAffector),
        &typeid(AlphaAffectorSineStyle), &typeid(BlinkAffector), &typeid(RotateAffector), &typeid(EmitterAffector),
        &typeid(SetFrameAffector), &typeid(SetVisibleAffector), &typeid(UpdateLayerAffector),
        &typeid(FollowLayerAffector), &typeid(FollowSpriteAffector), &typeid(AdvancedRocketTrajectoryAffector),
        &typeid(RotateOnTrajectoryAffector), &typeid(MultiRocketTrajectoryAffector),
        &typeid(RandomPositionOffsetAffector), &typeid(RandomPositionAffector), &typeid(RandomScaleAffector),
        &typeid(RandomScaleAffector), &typeid(StretchSpriteBetweenPointsWithOverlapAffector),
        &typeid(StretchSpriteBetweenSpritesAffector), &typeid(FollowPositionAffector), &typeid(FloatAffector),
        &typeid(FloatVecAffector), &typeid(LoopAnotherAffector), &typeid(SequenceAffector),
        &typeid(RandomRotateAffector), &typeid(GrenadeTrajectoryAffector), &typeid(MoveFromObjectToObjectAffector),
        &typeid(RectEmitterAffector), &typeid(VelocityAffector), &typeid(VelocityAffector), &typeid(SetHueAffector),
        &typeid(SetColorAffector)};
    for (size_t i = 0; i < types.size(); ++i) {
        // Lua counts from 1, so types[0] is checked against made[1]. The entry goes through a
        // global because affectorOf looks its wrapper up by global name.
        ASSERT_TRUE(run("picked = made[" + std::to_string(i + 1) + "]"));
        GameSprite::Affector* affector = affectorOf("picked");
        ASSERT_NE(affector, nullptr) << i + 1;
        // Applied to a dereferenced polymorphic pointer, typeid gives the dynamic type, so this
        // asks for the exact class and a subclass would not pass.
        EXPECT_EQ(typeid(*affector), *types[i]) << i + 1;
    }
    EXPECT_EQ(eval("#inert"), "6") << "no creator answers nil";
    lua_State* L = luaZev::getLuaState();
    lua_getglobal(L, "g");
    // The pointer is borrowed: the script global g still holds the wrapper after the pop.
    auto* g = static_cast<GameSprite*>(luaToObject(L, -1, LuaClassTraits<GameSprite>::info));
    lua_pop(L, 1);
    ASSERT_NE(g, nullptr);
    // Nothing calls vary::update between adding the affectors and this check, so adding one is
    // enough to run it to its end.
    EXPECT_EQ(g->getNumAffectors(), 0u) << "each inert affector ended at its first update";
}

TEST_F(EffectScriptTest, CreatorsPassTheirArgumentsInTheirOwnOrder) {
    // Every window here runs from 0 to 0, so an affector reaches its final value as soon as it is
    // added and no vary::update is needed. The sprite is put at (0, 0) before that, because the
    // affector changes it right away. The values within a call mostly differ, so that exchanged
    // arguments show up in the result.
    ASSERT_TRUE(run(R"(
        function spriteWith(w)
          local g = GameSprite_createFromSprite(test_makeSprite())
          g:getSprite():setPosition(Vec2(0, 0))
          g:addAffectorFromWrapper(w)
          return g:getSprite()
        end
        moved = spriteWith(createPositionAffector(0, 0, Vec2(0, 0), Vec2(40, 20)))
        sine = spriteWith(createAlphaAffectorSineStyle(0, 0, 0.25, 0.75, 2))
        floated = spriteWith(createFloatVecAffector(0, 0, 1, 1, 2, 3, 4))
        layered = spriteWith(createUpdateLayerAffector(0, 0, 7))
    )"));
    // The affector moves the centre to (40, 20). With a 10 x 10 sprite the corner that getPosition
    // reports is then (40 - 5, 20 - 5).
    EXPECT_EQ(eval("moved:getPosition().x .. ',' .. moved:getPosition().y"), "35,15");
    // alpha1 0.25 and alpha2 0.75 reach the class swapped: A = 0.75 - 0.25, ending at A sin(0) + A.
    EXPECT_EQ(eval("string.format('%.3f', sine:getAlpha())"), "0.500");
    EXPECT_EQ(eval("floated:getPosition().x .. ',' .. floated:getPosition().y"), "2,5");
    EXPECT_EQ(eval("layered:getLayer()"), "1012");
}

TEST_F(EffectScriptTest, WrappersKeepTheirAffectorsAliveAndShareOneClock) {
    // Position (-5, -5) puts the centre of a 10 x 10 sprite at the origin. The endless alpha
    // affector leaves each game sprite with one running affector after its move has ended. One
    // move is added from a temporary wrapper, one is shared by two game sprites and one is a
    // clone. The garbage collector runs twice because the first cycle calls the __gc finalizers
    // and the second frees the userdata.
    ASSERT_TRUE(run(R"(
        function spriteAt0()
          local g = GameSprite_createFromSprite(test_makeSprite())
          g:getSprite():setPosition(Vec2(-5, -5))
          g:addAffectorFromWrapper(createAlphaAffector(0, floatInfinity(), 1, 1))
          return g
        end
        collected = spriteAt0()
        collected:addAffectorFromWrapper(createPositionAffector(0, 1, Vec2(0, 0), Vec2(100, 0)))
        w = createPositionAffector(0, 1, Vec2(0, 0), Vec2(100, 0))
        shared1, shared2 = spriteAt0(), spriteAt0()
        shared1:addAffectorFromWrapper(w)
        shared2:addAffectorFromWrapper(w)
        cloned = spriteAt0()
        cloned:addAffectorFromWrapper(w:clone())
        collectedSprite, s1, s2, c = collected:getSprite(), shared1:getSprite(), shared2:getSprite(), cloned:getSprite()
        released = ReleaseAffector(w)
        w = nil
        collectgarbage()
        collectgarbage()
    )"));
    // The clone is a separate object with its own count, so the third game sprite does not add to
    // this number.
    EXPECT_EQ(eval("released"), "3") << "the wrapper and both game sprites still hold it";
    vary::update(0.25f);
    // After 0.25 of the 1 s move the centre is at 25, so the corner is at 20.
    EXPECT_EQ(eval("collectedSprite:getPosition().x"), "20") << "the collected wrapper's affector runs on";
    // Which of the two game sprites is updated first is left open, so the smaller and larger
    // positions are compared instead of s1 and s2 by name.
    const std::string shared = "math.min(s1:getPosition().x, s2:getPosition().x) .. ',' .. "
                               "math.max(s1:getPosition().x, s2:getPosition().x)";
    // The first game sprite advances the shared time to 0.25 and lands on 25 - 5 = 20. The second
    // advances it again to 0.5 and lands on 50 - 5 = 45.
    EXPECT_EQ(eval(shared), "20,45") << "one clock, advanced by both";
    EXPECT_EQ(eval("c:getPosition().x"), "20");
    vary::update(0.25f);
    // The shared time goes on to 0.75 and then 1.0, giving 75 - 5 = 70 and 100 - 5 = 95.
    EXPECT_EQ(eval(shared), "70,95");
    vary::update(0.25f);
    // The shared time is past the end of the window, so the position stays at the end value
    // instead of overshooting.
    EXPECT_EQ(eval(shared), "95,95") << "both ended after 0.75 s";
    EXPECT_EQ(eval("c:getPosition().x"), "70") << "the clone keeps its own time";
    EXPECT_EQ(eval("ReleaseAffector(nil)"), "0");
    // The largest finite float is about 3.4e38, so only a real infinity passes this bound.
    EXPECT_EQ(eval("floatInfinity() > 1e308"), "true");
}

TEST_F(EffectScriptTest, RemovingAllParticlesTellsNoListener) {
    RecordingListener listener;
    // The first removeAllParticles call runs while no particle exists, so it also covers the empty
    // queue.
    ASSERT_TRUE(run(R"(
        t = createGameSpriteTemplateForParticle('smoke', 4)
        effects = getVaryGameEffectsQueue()
        removeAllParticles()
    )"));
    EXPECT_EQ(eval("effects"), "12");
    GameSpriteTemplate* smoke = GameSpriteTemplate::get("smoke");
    ASSERT_NE(smoke, nullptr);
    // The template made by the script gets its material here, before any particle is obtained from
    // it.
    smoke->addMaterial(drawer->material(support::solidTexture(0x0000ffff)));
    for (int i = 0; i < 3; ++i) {
        GameSprite* particle = GameSpriteTemplate::obtain(smoke);
        ASSERT_NE(particle, nullptr);
        particle->setListener(&listener);
    }
    // The test never queues the particles itself: obtaining one from a particle template puts it
    // into the particles queue.
    EXPECT_EQ(queued(kParticlesQueue), 3);
    ASSERT_TRUE(run("removeAllParticles()"));
    EXPECT_EQ(queued(kParticlesQueue), 0);
    // Each of the three particles had this listener, so a single finish callback during the
    // removal would show up here.
    EXPECT_TRUE(listener.finished.empty());
}

}  // namespace
