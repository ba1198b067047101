// Game sprite templates: the registry by name, its limits and the game sprites obtained from a template.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/math/math_common.h"
#include "tests/ZEVEngine/native/game/GameSprite/game_sprite_rig.h"

namespace {

using ::testing::HasSubstr;
using support::solidTexture;

// One test seeds the shared random generator, so the seed is cleared after each test here and
// cannot steer the draws of a later one.
class GameSpriteTemplateTest : public GameSpriteRig {
protected:
    void TearDown() override {
        math::clearRandomSeed();
        GameSpriteRig::TearDown();
    }
    // Asking twice for one colour gives the same material, which the comparison of pointers
    // further down relies on.
    Material* material(uint32_t rgba) { return drawer->material(solidTexture(rgba)); }
};

TEST_F(GameSpriteTemplateTest, NamesAreUniqueCutAt31AndFoundAfterOthersAreRemoved) {
    EXPECT_NE(GameSpriteTemplate::create("a", 0, gsOwnsSprite, -1), nullptr);
    EXPECT_THAT(support::logOf([] { EXPECT_EQ(GameSpriteTemplate::create("a", 0, gsOwnsSprite, -1), nullptr); }),
                HasSubstr("Couldn't create Game Sprite Template with name 'a' because it's already exists!"));
    EXPECT_THAT(support::logOf([] { EXPECT_EQ(GameSpriteTemplate::create("", 0, gsOwnsSprite, -1), nullptr); }),
                HasSubstr("Couldn't create Game Sprite Template! Invalid name!"));
    // The names go in out of alphabetical order and c is then taken from among them, so the lookup
    // has to work for names added both before and after the removed one.
    for (const char* name : {"m", "c", "z", "b"}) ASSERT_NE(GameSpriteTemplate::create(name, 1, 1, -1), nullptr);
    GameSpriteTemplate::remove(GameSpriteTemplate::get("c"));
    for (const char* name : {"a", "b", "m", "z"}) EXPECT_NE(GameSpriteTemplate::get(name), nullptr) << name;
    EXPECT_EQ(GameSpriteTemplate::get("c"), nullptr);
    EXPECT_EQ(GameSpriteTemplate::get(nullptr), nullptr);

    const std::string longName(40, 'q');
    GameSpriteTemplate* cut = GameSpriteTemplate::create(longName.c_str(), 0, 1, -1);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::string(cut->getName()), std::string(31, 'q'));
    // Cutting a name raises one assert but the template is still made; 40 letters become 31.
    EXPECT_EQ(asserts.take(), (Texts{"!*p"}));

    // The table must be empty here, or the kMaxTemplates creations below would meet the limit
    // early.
    GameSpriteTemplate::removeAll();
    EXPECT_EQ(GameSpriteTemplate::get("a"), nullptr);
    for (uint32_t i = 0; i < GameSpriteTemplate::kMaxTemplates; ++i) {
        ASSERT_NE(GameSpriteTemplate::create(("t" + std::to_string(i)).c_str(), 0, 1, -1), nullptr);
    }
    EXPECT_THAT(support::logOf([] { EXPECT_EQ(GameSpriteTemplate::create("one more", 0, 1, -1), nullptr); }),
                HasSubstr("Couldn't create Game Sprite Template! Limit reached!!"));
}

TEST_F(GameSpriteTemplateTest, MaterialsAndFramesExcludeEachOtherAndNumberAtMost12) {
    GameSpriteTemplate* frames = GameSpriteTemplate::create("frames", 0, 1, -1);
    // The first kind of entry added decides what the template accepts from then on. An anim frame
    // need not name an existing storage at this point: this test makes none and 3 is taken, while
    // -1 is refused.
    EXPECT_TRUE(frames->addAnimFrame(3));
    EXPECT_THAT(support::logOf([&] { EXPECT_FALSE(frames->addMaterial(material(0xff0000ff))); }),
                HasSubstr("Couldn't add material to template with name 'frames'"));
    EXPECT_FALSE(frames->addAnimFrame(-1));
    GameSpriteTemplate* mats = GameSpriteTemplate::create("materials", 0, 1, -1);
    // The same material counts again each time it is added, so copies of one are enough to fill
    // the list.
    for (uint32_t i = 0; i < GameSpriteTemplate::kMaxEntries; ++i) ASSERT_TRUE(mats->addMaterial(material(0xff0000ff)));
    EXPECT_FALSE(mats->addMaterial(material(0xff0000ff)));
    EXPECT_THAT(support::logOf([&] { EXPECT_FALSE(mats->addAnimFrame(1)); }),
                HasSubstr("Couldn't add anim frame to template with name 'materials'"));
    EXPECT_FALSE(mats->addAffector(nullptr));
    EXPECT_FALSE(mats->addAffectorFromWrapper(nullptr));
}

TEST_F(GameSpriteTemplateTest, ObtainPicksUniformlyWithTheSeededGeneratorAndAppliesTheRecipe) {
    const uint32_t colors[3] = {0xff0000ff, 0x00ff00ff, 0x0000ffff};
    GameSpriteTemplate* three = GameSpriteTemplate::create("three", 7, gsOwnsSprite, kParticlesQueue);
    for (uint32_t c : colors) three->addMaterial(material(c));
    three->setSpriteFlags(sfAdditive | sfNearestFilter);
    // A fixed seed makes the counts below repeatable. 3000 draws over 3 materials should give
    // about 1000 each; the standard deviation of such a count is near 26, so 100 leaves almost
    // four times that.
    math::setRandomSeed(1234);
    std::map<const Material*, int> tally;
    constexpr int kObtains = 3000;
    for (int i = 0; i < kObtains; ++i) {
        GameSprite* g = GameSpriteTemplate::obtain(three);
        ASSERT_NE(g, nullptr);
        ++tally[g->getSprite()->getMaterial()];
        if (i == 0) {
            EXPECT_EQ(g->getSprite()->getLayer(), 7);
            EXPECT_EQ(g->getSprite()->getFlags(), sfAdditive | sfNearestFilter);
            EXPECT_EQ(queued(kParticlesQueue), 1);
        }
        // Each game sprite goes back before the next is taken, so 3000 obtains need one place in
        // the pool.
        GameSprite::destroy(g);
    }
    ASSERT_EQ(tally.size(), 3u);
    for (const auto& [m, count] : tally) EXPECT_NEAR(count, kObtains / 3, 100) << m->getName();

    GameSpriteTemplate* one = GameSpriteTemplate::create("one", 0, gsOwnsSprite, -1);
    one->addMaterial(material(colors[1]));
    for (int i = 0; i < 20; ++i) {
        GameSprite* g = GameSpriteTemplate::obtain(one);
        EXPECT_EQ(g->getSprite()->getMaterial(), material(colors[1]));
        GameSprite::destroy(g);
    }
    EXPECT_EQ(GameSpriteTemplate::obtain(GameSpriteTemplate::create("empty", 0, 1, -1)), nullptr);
}

TEST_F(GameSpriteTemplateTest, AnimatedSpritesGetTheFrameRateAndPrototypesAreClonedWhenTheyGoOn) {
    Material* frames[2] = {material(0xff0000ff), material(0x00ff00ff)};
    const int32_t storage = AnimSprite::addFramesStorage(frames, 2);
    GameSpriteTemplate* anim = GameSpriteTemplate::create("anim", 0, gsOwnsSprite | gsAnimSprite, -1);
    anim->addAnimFrame(storage);
    std::vector<std::string> log;
    auto* going = new StepAffector("going", 3, &log);
    // The template keeps both prototypes. Obtaining gives an affector to the game sprite only if
    // its first update says that it goes on; done has 0 steps and says no, so one affector is
    // left. That first update passes no time, as going is logged once, by the step below.
    auto* done = new StepAffector("done", 0, &log);
    EXPECT_TRUE(anim->addAffector(going));
    EXPECT_TRUE(anim->addAffector(done));
    going->release();
    done->release();

    GameSprite* g = GameSpriteTemplate::obtain(anim);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(static_cast<AnimSprite*>(g->getSprite())->getFrameRate(), AnimSprite::kDefaultFrameRate);
    EXPECT_EQ(g->getNumAffectors(), 1u);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"going"})) << "the prototypes themselves never run";
    GameSprite::destroy(g);

    // The rate applies to sprites obtained afterwards; until it is set they get the default.
    anim->setAnimFrameRate(12);
    g = GameSpriteTemplate::obtain(anim);
    EXPECT_EQ(static_cast<AnimSprite*>(g->getSprite())->getFrameRate(), 12.0f);
    GameSprite::destroy(g);
    // The template goes before the frames storage it refers to.
    GameSpriteTemplate::remove(anim);
    AnimSprite::removeFramesStorage(storage);
}

}  // namespace
