#pragma once

// Game sprites over real sprites, the affector pools, a script state with the game's exports, and base-map objects
// made by the scene's test prelude.

#include <string>

#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameplay/effects/affector_buffer.h"
#include "sources/gameplay/map/map.h"
#include "tests/ZEVEngine/native/game/GameSprite/game_sprite_rig.h"
#include "tests/sources/gameplay/scene_rig.h"
#include "tests/support/lua/lua_script.h"

class EffectRig : public GameSpriteRig {
protected:
    EffectRig() : GameSpriteRig("plist::init") {}
    void SetUp() override {
        GameSpriteRig::SetUp();
        ASSERT_TRUE(root::testing::runStep("client_export::registerAll"));
        luaZev::create([](const char* message) { ADD_FAILURE() << message; });
        ASSERT_TRUE(run(scene_test::kScenePrelude));
        map::init();
        ASSERT_TRUE(root::testing::runStep("affector_buffer::createAll"));
    }
    void TearDown() override {
        vary::clearQueue(kEffectsQueue);
        vary::clearQueue(kParticlesQueue);
        map::shutdown();
        luaZev::destroy();
        EXPECT_TRUE(root::testing::runStep("affector_buffer::destroyAll"));
        GameSpriteRig::TearDown();
    }

    static bool run(const std::string& code) { return support::runLua(luaZev::getLuaState(), code); }
    static std::string eval(const std::string& expression) {
        return support::evalLua(luaZev::getLuaState(), expression);
    }

    // A 10 x 10 sprite centred at (5, 5) under a game sprite that leaves it to the test.
    GameSprite* spriteAtOrigin(Sprite** out = nullptr) {
        Sprite* s = sprite();
        s->setSize(10.0f, 10.0f);
        s->setPosition(0.0f, 0.0f);
        if (out) *out = s;
        return GameSprite::create(s, gsOwnsSprite, nullptr, -1);
    }
    // A scene object of size 1 centred on the cell.
    static GameLuaObject* objectAt(const Vec2& cell) {
        GameLuaObject* object = map::createGameObject("target");
        if (object) object->setPosFromCenter(cell);
        return object;
    }
    // Adds the affector and drops the creator's reference; true when the game sprite kept it.
    static bool give(GameSprite* g, GameSprite::Affector* affector) {
        const uint32_t before = g->getNumAffectors();
        g->addAffector(affector);
        affector->release();
        return g->getNumAffectors() > before;
    }
};
