// Scripts placing and animating sprites through the Sprite and AnimSprite classes, on the sprite rig.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "tests/ZEVEngine/native/lua/exports/engine_script_rig.h"
#include "tests/support/gl/sprite_scene.h"
#include "tests/support/log_capture.h"

namespace {

using engine_script::eval;
using engine_script::run;

// Each test runs on the rig with two frame storages and a script state already made, and the
// scripts keep what they create in the globals sprite and anim, so that the teardown can find it.
class EngineSpriteScriptTest : public support::SpriteRig {
protected:
    EngineSpriteScriptTest() : SpriteRig(64, 64, "plist::init") {}
    // The rig comes up first, since the materials need its drawer. The storages exist before the
    // script state, and the state before the scripts that define its globals.
    void SetUp() override {
        SpriteRig::SetUp();
        Material* red = drawer->material(support::solidTexture(0xff0000ff));
        // The storages share this array: the first takes both entries, the second starts one entry
        // later and takes only the last. Their frame counts, 2 and 1, tell them apart.
        Material* frames[2] = {red, drawer->material(support::solidTexture(0x00ff00ff))};
        storage = AnimSprite::addFramesStorage(frames, 2);
        other = AnimSprite::addFramesStorage(frames + 1, 1);
        engine_script::createState();
        ASSERT_TRUE(run("function Vec2(x, y) return {x = x, y = y} end"));
        ASSERT_TRUE(run("red = Material:get('" + std::string(red->getName()) + "')"));
    }
    // The order matters: sprites are removed by script while the state still lives, then the state
    // ends, then the frame storages go, and the rig is last. The result of the run is not checked,
    // as a test may have set only one of the two globals or neither.
    void TearDown() override {
        run("Sprite:remove(sprite) AnimSprite:remove(anim)");
        luaZev::destroy();
        AnimSprite::removeFramesStorage(storage);
        AnimSprite::removeFramesStorage(other);
        SpriteRig::TearDown();
    }
    int32_t storage = -1;
    int32_t other = -1;
};

// A center is the position plus half the size: 10 + 4 / 2 = 12 and 20 + 6 / 2 = 23. The scale of 2
// does not enter into it.
TEST_F(EngineSpriteScriptTest, SharedRowsPlaceBothKinds) {
    ASSERT_TRUE(run("sprite = Sprite:create(red, 0) anim = AnimSprite:create(" + std::to_string(storage) + ", 0)"));
    for (const char* name : {"sprite", "anim"}) {
        SCOPED_TRACE(name);
        const std::string s = name;
        ASSERT_TRUE(run(s + ":setPosition(Vec2(10, 20)) " + s + ":setSize(Vec2(4, 6)) " + s + ":setScale1(2)"));
        struct Case {
            std::string expression;
            const char* value;
        };
        const Case cases[] = {
            {s + ":getCenter().x .. ',' .. " + s + ":getCenter().y", "12,23"},
            {s + ":getScale1()", "2"},
            {s + ":getSize().y", "6"},
        };
        for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.value) << c.expression;
        // Moving to the origin first makes sure that the 10,20 read below comes from the center:
        // 12 - 2 and 23 - 3. The changed y scale must leave getScale1 at 2.
        ASSERT_TRUE(run(s + ":setPosition(Vec2(0, 0)) " + s + ":setPosFromCenter(Vec2(12, 23)) " + s + ":setScaleY(3)"));
        EXPECT_EQ(eval(s + ":getPosition().x .. ',' .. " + s + ":getPosition().y"), "10,20");
        EXPECT_EQ(eval(s + ":getScale1()"), "2");
    }
}

// The modules start and end with the renderer: a script's init or shutdown is refused with a line, and the live
// sprites stay.
TEST_F(EngineSpriteScriptTest, AScriptNeitherStartsNorEndsTheSpriteModules) {
    ASSERT_TRUE(run("sprite = Sprite:create(red, 0) anim = AnimSprite:create(" + std::to_string(storage) + ", 0)"));
    // Counted once both sprites exist, so that a call that dropped either of them would show as a
    // difference.
    const int32_t live = Sprite::getNumObtained();
    for (const char* call : {"Sprite:init()", "Sprite:shutdown()", "AnimSprite:init()", "AnimSprite:shutdown()"}) {
        EXPECT_THAT(support::logOf([&] { ASSERT_TRUE(run(call)); }), ::testing::HasSubstr("refused")) << call;
        EXPECT_EQ(Sprite::getNumObtained(), live) << call;
    }
    EXPECT_EQ(eval("sprite:getLayer()"), "0");
}

// Within one frame a script fills its share of each sprite pool, empties it, and does so three times over: every
// slot and place it frees serves again at once, so the shares hold however many sprites a frame makes and removes.
TEST_F(EngineSpriteScriptTest, AScriptFillsAndEmptiesItsShareOfEachSpritePoolThreeTimesInOneFrame) {
    struct Case {
        std::string make;
        uint32_t capacity;
    };
    const Case cases[] = {
        {"Sprite:create(red, 0)", Sprite::scriptShare().getPlaces()},
        {"AnimSprite:create(" + std::to_string(storage) + ", 0)", AnimSprite::scriptShare().getPlaces()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        const int32_t before = Sprite::getNumObtained();
        // Each round asks for one more than the share. That last request must give nothing, so
        // live holds exactly the share and made grows by it. With a share of 10, three rounds
        // would give 30. A slot not freed by destroy would lower the later rounds.
        ASSERT_TRUE(run("made = 0 for round = 1, 3 do local live = {} for i = 1, " + std::to_string(c.capacity + 1) +
                        " do live[i] = " + c.make + " if live[i] then made = made + 1 end end for i = 1, #live do " +
                        "live[i]:destroy() end end"));
        EXPECT_EQ(eval("made"), std::to_string(c.capacity * 3));
        EXPECT_EQ(Sprite::getNumObtained(), before);
    }
}

// The list gives out its members under the base class, so even an animated sprite comes back with
// the metatable of Sprite. With a single sprite in the list there is no next one.
TEST_F(EngineSpriteScriptTest, SpritesOfTheListAreHandedOutAsSprite) {
    ASSERT_TRUE(run("anim = AnimSprite:create(" + std::to_string(storage) + ", 0)"));
    EXPECT_EQ(eval("getmetatable(AnimSprite:_root()) == Sprite"), "true");
    EXPECT_EQ(eval("AnimSprite:_root():_next()"), "nil");
}

TEST_F(EngineSpriteScriptTest, ChangingFramesRestartsOnlyWhenForcedForTheSameStorage) {
    ASSERT_TRUE(run("anim = AnimSprite:create(" + std::to_string(storage) + ", 0)"));
    // Leaving frame 0 first makes a restart visible: 1 means that the animation went on, 0 that it
    // began again.
    ASSERT_TRUE(run("anim:setFrame(1)"));
    const std::string same = std::to_string(storage);
    ASSERT_TRUE(run("anim:changeFrames(" + same + ", false)"));
    EXPECT_EQ(eval("anim:getCurFrame()"), "1");
    ASSERT_TRUE(run("anim:changeFrames(" + same + ", true)"));
    EXPECT_EQ(eval("anim:getCurFrame()"), "0");
    // A different storage is taken up without force, and the frame count follows it from 2 to 1.
    ASSERT_TRUE(run("anim:changeFrames(" + std::to_string(other) + ", false)"));
    EXPECT_EQ(eval("anim:getFrameStorageId()"), std::to_string(other));
    EXPECT_EQ(eval("anim:getNumFrames()"), "1");
    // Index 5 lies beyond the two frames of this storage and is answered with nil.
    EXPECT_EQ(eval("AnimSprite:getStorageFrame(" + same + ", 5)"), "nil");
}

}  // namespace
