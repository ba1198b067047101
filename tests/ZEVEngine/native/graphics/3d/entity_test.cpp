// Entities: tracks and cross-fades, attachment to joints, chains and the pool.
#include <gtest/gtest.h>

#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSIEntityDefault.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/3d/Anim.h"
#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/graphics/3d/Model.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/tools/pool.h"
#include "tests/support/gl/entity_scene.h"

namespace {

constexpr int32_t kBones = 4;

// Every joint of frame f sits at x = base + f (joint j at y = j); 24 frames, so one second.
Anim* rampAnim(const char* name, float base) {
    constexpr int32_t kFrames = 24;
    auto* frames = static_cast<JointPose*>(zev_malloc(kFrames * kBones * sizeof(JointPose)));
    for (int32_t f = 0; f < kFrames; ++f) {
        for (int32_t j = 0; j < kBones; ++j) frames[f * kBones + j] = JointPose{glm::vec3(base + float(f), float(j), 0)};
    }
    return Anim::create(name, kFrames, kBones, frames, 24);
}

class EntityTest : public support::EntityRig {
protected:
    void SetUp() override {
        EntityRig::SetUp();
        Joint bones[kBones];
        for (int32_t j = 0; j < kBones; ++j) {
            bones[j].parent = j - 1;
            bones[j].position = glm::vec3(0.0f, float(j), 0.0f);
        }
        model = Model::create("hero", nullptr, bones, kBones);
        ASSERT_NE(model, nullptr);
        for (const auto& [name, base] : {std::pair{"a_walk", 0.0f}, std::pair{"b_run", 100.0f}}) {
            Anim* anim = rampAnim(name, base);
            model->addAnimation(anim);
            anim->release();
        }
        plain = Model::create("gun", nullptr, nullptr, 0);
    }
    void TearDown() override {
        if (model) model->release();
        if (plain) plain->release();
        EntityRig::TearDown();
    }
    static float jointX(const Entity* e, int32_t joint = 0) { return e->getPose()[joint].position.x; }

    Model* model = nullptr;
    Model* plain = nullptr;
};

TEST_F(EntityTest, ACrossFadeRampsFromTheOldAnimationToTheNew) {
    Entity* e = Entity::create(model, "hero", 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getShaderSlot(), SSIEntityDefault::getSlot(2));
    e->play(0, 0, 0.0f);
    e->setAnimLoop(0, true);
    e->update(0.25f);
    EXPECT_NEAR(jointX(e), 6.0f, 1e-3);
    e->play(1, 0, 0.5f);
    // Weight = elapsed / 0.5 over the run at 100 + frames.
    struct Step {
        float dt;
        float walkX;
        float runX;
        float weight;
    };
    const Step steps[] = {{0.125f, 9.0f, 103.0f, 0.25f}, {0.125f, 12.0f, 106.0f, 0.5f}, {0.125f, 15.0f, 109.0f, 0.75f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.weight);
        e->update(s.dt);
        EXPECT_NEAR(jointX(e), s.walkX + (s.runX - s.walkX) * s.weight, 1e-2);
    }
    e->update(0.125f);  // the fade is done: run alone
    EXPECT_EQ(e->getTrack(0).current.anim, model->getAnimation(1));
    EXPECT_EQ(e->getTrack(0).next.anim, nullptr);
    EXPECT_NEAR(jointX(e), 112.0f, 1e-2);
    Entity::remove(e);
}

TEST_F(EntityTest, SpeedsHoldAtTheEndsOfANonLoopingAnimation) {
    struct Case {
        float speed;
        float dt;
        float time;
    };
    const Case cases[] = {{2.0f, 0.5f, 1.0f}, {2.0f, 0.75f, 1.0f}, {-1.0f, 0.3f, 0.0f}, {1.0f, 0.25f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Entity* e = Entity::create(model, "hero", 2);
        e->play(0, 0, 0.0f);
        e->setAnimSpeedCoef(0, c.speed);
        e->update(c.dt);
        EXPECT_FLOAT_EQ(e->getTrack(0).current.time, c.time);
        Entity::remove(e);
    }
}

TEST_F(EntityTest, StoppingTheCurrentAnimationDuringACrossFadePromotesTheIncomingOne) {
    Entity* e = Entity::create(model, "hero", 2);
    e->play(0, 0, 0.0f);
    e->play(1, 0, 0.5f);
    e->update(0.2f);
    e->stop(0, 0);
    const AnimTrack& t = e->getTrack(0);
    EXPECT_EQ(t.current.anim, model->getAnimation(1));
    EXPECT_FLOAT_EQ(t.current.time, 0.2f);
    EXPECT_EQ(t.next.anim, nullptr);
    EXPECT_EQ(t.fadeDuration, 0.0f);
    // Out-of-range requests change nothing.
    e->play(7, 0, 0.0f);
    e->play(0, 2, 0.0f);
    e->stop(0, 5);
    EXPECT_EQ(t.current.anim, model->getAnimation(1));
    Entity::remove(e);
}

TEST_F(EntityTest, AttachedEntitiesFollowTheirParentOrItsJoint) {
    Entity* hero = Entity::create(model, "hero", 0);
    Entity* gun = Entity::create(plain, "gun", 2);
    Entity* fire = Entity::create(plain, "fire", 2);
    gun->setParent(hero, 3);
    fire->setParent(hero, -1);
    hero->setPosition(100.0f, 200.0f, 5.0f);
    hero->setScale(2.0f, 2.0f, 2.0f);
    hero->play(0, 0, 0.0f);
    for (float dt : {0.0f, 0.125f, 0.125f}) {
        hero->update(dt);
        gun->update(0.0f);
        fire->update(0.0f);
        // Joint 3 at (frame, 3, 0) × 2, y upward in entity space.
        const float frame = hero->getTrack(0).current.time * 24.0f;
        EXPECT_NEAR(gun->getPosition().x, 100.0f + 2.0f * frame, 1e-3);
        EXPECT_NEAR(gun->getPosition().y, 200.0f - 6.0f, 1e-3);
        EXPECT_EQ(fire->getPosition(), hero->getPosition());
        EXPECT_EQ(fire->getScale(), glm::vec3(2.0f));
    }
    // The chain: the most recently attached directly behind the parent.
    EXPECT_EQ(hero->getNext(), fire);
    EXPECT_EQ(fire->getNext(), gun);
    EXPECT_EQ(hero->findByName("gun"), gun);
    EXPECT_EQ(hero->findByName("hero"), nullptr);
    EXPECT_EQ(gun->findByName("fire"), nullptr);

    // Removing the parent removes what is attached to it; a sibling's removal leaves the others.
    Entity* spare = Entity::create(plain, "spare", 2);
    spare->setParent(hero, -1);
    const int32_t before = Entity::getNumObtained();
    Entity::remove(spare);
    EXPECT_EQ(Entity::getNumObtained(), before - 1);
    EXPECT_EQ(hero->findByName("gun"), gun);
    EXPECT_EQ(render::getRender()->getNumEntities(0), 1u);
    Entity::remove(hero);
    EXPECT_EQ(Entity::getNumObtained(), 0);
    EXPECT_EQ(render::getRender()->getNumEntities(0), 0u);
}

// A script moves an entity that carries another to a new parent, then detaches it: what is attached to it moves
// along each time, so its removal finds it and nothing is left following a gone entity.
TEST_F(EntityTest, AnEntityMovesWithWhatIsAttachedToItAndItsRemovalTakesThemAlong) {
    Entity* base = Entity::create(plain, "base", 2);
    Entity* hero = Entity::create(model, "hero", 2);
    Entity* gun = Entity::create(plain, "gun", 2);
    gun->setParent(hero, -1);
    hero->setParent(base, -1);
    EXPECT_EQ(base->getNext(), hero);
    EXPECT_EQ(hero->getNext(), gun);
    EXPECT_EQ(base->findByName("gun"), gun);

    hero->setParent(nullptr, -1);
    EXPECT_EQ(base->getNext(), nullptr);
    EXPECT_EQ(hero->getPrev(), nullptr);
    EXPECT_EQ(hero->getNext(), gun);
    EXPECT_EQ(gun->getParent(), hero);

    Entity::remove(hero);
    EXPECT_EQ(Entity::getNumObtained(), 1) << "the gun went with the hero";
    Entity::remove(base);
}

// The game removes the entity a sprite carries and, later, another entity takes its pool slot: the sprite carries
// nothing, and the other entity is not drawn where the sprite stands.
TEST_F(EntityTest, ASpriteCarriesNothingOnceItsEntityIsRemovedWhoeverTakesTheSlot) {
    Sprite* carrier = Sprite::create(drawer->material(support::solidTexture(0xffffffff)), 0);
    Entity* hero = Entity::create(model, "hero", 2);
    carrier->setAttachedEntity(hero);
    EXPECT_EQ(carrier->getAttachedEntity(), hero);
    Entity::remove(hero);
    EXPECT_EQ(carrier->getAttachedEntity(), nullptr);

    // The pool hands the freed slot out after every other free one: others are made and removed until it comes back.
    Entity* occupant = nullptr;
    for (uint32_t i = 0; i < Entity::kPoolSize * MemoryPool<Entity>::kSpareFactor && !occupant; ++i) {
        Entity* made = Entity::create(plain, "other", 2);
        if (made == hero)
            occupant = made;
        else
            Entity::remove(made);
    }
    ASSERT_NE(occupant, nullptr) << "the slot came back";
    EXPECT_EQ(carrier->getAttachedEntity(), nullptr);
    Entity::remove(occupant);
    carrier->destroy();
}

TEST_F(EntityTest, AnExhaustedPoolAnswersNullSilently) {
    std::vector<Entity*> made;
    for (uint32_t i = 0; i < Entity::kPoolSize; ++i) made.push_back(Entity::create(plain, "e", 2));
    EXPECT_EQ(Entity::create(nullptr, "none", 2), nullptr);
    logCapture.start();
    EXPECT_EQ(Entity::create(plain, "one too many", 2), nullptr);
    EXPECT_EQ(logCapture.take(), "");
    for (Entity* e : made) Entity::remove(e);
}

}  // namespace
