// Sprites: the layer-ordered list and its incremental sort, setters and static-batch invalidation, colours,
// resizing and the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/static_batching.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

// Checks single sprites and the list that links them: layer order after a sort, which setters call
// for a rebuild of the static batches, colour packing, sizes taken from materials, the limits of
// the pool and the end of a sprite's life. The fixture's add creates a sprite and remembers it for
// TearDown, and list walks from the root through getNext, lowest layer first. Changing a layer
// only marks a sprite, so a test calls sortZLayers before it reads the order. Sprites created
// without add are destroyed by the test itself or left for shutdown on purpose.
class SpriteTest : public support::SpriteRig {
protected:
    Sprite* add(int32_t layer) {
        Sprite* sprite = Sprite::create(drawer->material("quadrants"), layer);
        sprites.push_back(sprite);
        return sprite;
    }
    void TearDown() override {
        // Destroyed before the base class tears down, because sprites still alive when the
        // renderer stops are reported.
        for (Sprite* sprite : sprites) sprite->destroy();
        SpriteRig::TearDown();
    }
    static std::vector<Sprite*> list() {
        std::vector<Sprite*> out;
        for (Sprite* s = Sprite::getRoot(); s; s = s->getNext()) out.push_back(s);
        return out;
    }
    std::vector<Sprite*> sprites;
};

TEST_F(SpriteTest, SortPlacesMarkedSpritesByLayerAndLaterOnesAboveEqualLayers) {
    Sprite* a = add(5);
    Sprite* b = add(5);
    Sprite::sortZLayers();
    EXPECT_EQ(list(), (std::vector<Sprite*>{a, b}));
    // Setting the layer a sprite already has doesn't mark it, so it would keep its place in the
    // list.
    a->setLayer(5);
    EXPECT_FALSE(a->needsSort());
    a->setLayer(6);
    // Back on its old layer, but both calls were real changes. The sprite stays marked and the
    // sort places it anew, above b on the same layer.
    a->setLayer(5);
    Sprite::sortZLayers();
    EXPECT_EQ(list(), (std::vector<Sprite*>{b, a}));

    Sprite* low = add(-100);
    Sprite* high = add(100);
    b->setLayer(200);
    Sprite::sortZLayers();
    // The layers are now -100, 5, 100 and 200, so b went from the bottom to the top.
    EXPECT_EQ(list(), (std::vector<Sprite*>{low, a, high, b}));
    EXPECT_EQ(Sprite::getRoot(), low);

    // Many sprites marked in one frame end in layer order, whatever their creation order.
    const int32_t layers[] = {7, -3, 7, 0, 12, -3, 5, 5, 1, 30, -8, 2};
    for (int32_t layer : layers) add(layer);
    // Two sprites already in the list move in the same sort that places the twelve new ones.
    a->setLayer(3);
    high->setLayer(-50);
    Sprite::sortZLayers();
    const std::vector<Sprite*> sorted = list();
    // Equal counts, 4 + 12 = 16, show that relinking neither lost a sprite nor listed one twice.
    ASSERT_EQ(sorted.size(), sprites.size());
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1]->getLayer(), sorted[i]->getLayer()) << i;
    for (Sprite* s : sorted) EXPECT_FALSE(s->needsSort());
}

// One setter call on a batched sprite. The hidden field is the state before the call, and rebuilds
// tells whether the call must ask for new static batches.
struct ChangeCase {
    const char* name;
    void (*change)(Sprite*);
    bool hidden;
    bool rebuilds;
};

TEST_F(SpriteTest, StaticBatchesAreInvalidatedOnlyByVisibleChangesOfAtLeastOneThousandth) {
    // For a hidden sprite, position, scale and flags that keep it hidden ask for nothing, while
    // layer, colour and material do so even then. Moves and turns below 0.001 are ignored.
    const ChangeCase cases[] = {
        {"position by 0.0005", [](Sprite* s) { s->setPosition(s->getX() + 0.0005f, s->getY()); }, false, false},
        {"position by 0.001", [](Sprite* s) { s->setPosition(s->getX() + 0.001f, s->getY()); }, false, true},
        {"size", [](Sprite* s) { s->setSize(s->getWidth(), s->getHeight() + 1); }, false, true},
        {"angle by 0.0005", [](Sprite* s) { s->setAngle(s->getAngle() + 0.0005f); }, false, false},
        {"alpha", [](Sprite* s) { s->setAlpha(0.5f); }, false, true},
        {"same flags", [](Sprite* s) { s->setFlags(s->getFlags()); }, false, false},
        {"clearing a flag not set", [](Sprite* s) { s->clearFlags(sfFlipY); }, false, false},
        {"hidden: position", [](Sprite* s) { s->setPosition(s->getX() + 5, s->getY()); }, true, false},
        {"hidden: scale", [](Sprite* s) { s->setScale(2, 2); }, true, false},
        {"hidden: flags", [](Sprite* s) { s->setFlags(sfHidden | sfFlipX); }, true, false},
        {"hidden: visible", [](Sprite* s) { s->setVisible(true); }, true, true},
        {"hidden: layer", [](Sprite* s) { s->setLayer(s->getLayer() + 1); }, true, true},
        {"hidden: colour RGBA", [](Sprite* s) { s->setColorRGBA(1, 1, 1, -1); }, true, true},
        {"hidden: colour ARGB", [](Sprite* s) { s->setColorARGB(0xffffffff); }, true, true},
        {"hidden: material", [](Sprite* s) { s->setMaterial(s->getMaterial(), false); }, true, true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = add(0);
        sprite->setSBatchingEnabled(true);
        ASSERT_NE(sprite->getSBatchEntry(), nullptr);
        sprite->setVisible(!c.hidden);
        // Clears the request left by creating, batching and hiding the sprite, and by earlier
        // cases, so only the change under test can raise it again.
        staticBatching::rebuild();
        c.change(sprite);
        EXPECT_EQ(staticBatching::isRebuildNeeded(), c.rebuilds);
    }
}

TEST_F(SpriteTest, OnlyDefaultSetUpSpritesAreStaticallyBatched) {
    Sprite* sprite = add(0);
    sprite->setSBatchingEnabled(true);
    EXPECT_NE(sprite->getSBatchEntry(), nullptr);
    // This getter has a side effect: asking for the colour matrix moves the sprite to that set-up
    // and drops its static batch entry.
    EXPECT_NE(sprite->getColorMatrixShaderInfo(), nullptr);
    EXPECT_EQ(sprite->getSBatchEntry(), nullptr) << "a colour matrix turns batching off";
    // Asking again is refused without a message the test looks for; the sprite simply gets no
    // entry.
    sprite->setSBatchingEnabled(true);
    EXPECT_EQ(sprite->getSBatchEntry(), nullptr);
    EXPECT_EQ(staticBatching::getNumEntries(), 0);
}

TEST_F(SpriteTest, ColoursPackAndKeepAlphaForANegativeOne) {
    Sprite* sprite = add(0);
    sprite->setAlpha(0.25f);
    sprite->setColorRGBA(1, 0, 0, -1);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(sprite->getColorR(), 1.0f);
    sprite->setColorRGBA(1, 0.5f, 0, 1);
    // The channels are cut off, not rounded: 0.5 * 255 = 127.5 becomes 127, which is 7f.
    EXPECT_EQ(sprite->getColorARGB(), 0xffff7f00u);
    sprite->setColorARGB(0x80402010);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(sprite->getColorB(), 16.0f / 255.0f);
    // Unpacking to floats and packing again must give back the same bytes, here 80, 40, 20 and 10.
    EXPECT_EQ(sprite->getColorARGB(), 0x80402010u);
}

TEST_F(SpriteTest, MaterialsSizeSpritesAndResizingKeepsTheCentre) {
    Texture* texture = Texture::create(tfRGBA8888, 128, 64, 0xffffffff, "frames");
    Material* frame = Material::create(texture, "frame");
    // The part covers 0.3125 of the texture each way: 128 * 0.3125 = 40 wide and 64 * 0.3125 = 20
    // high, the size a new sprite takes.
    frame->setUV(0.0f, 0.0f, 0.3125f, 0.3125f);
    Sprite* sprite = Sprite::create(frame, 0);
    EXPECT_EQ(sprite->getWidth(), 40.0f);
    EXPECT_EQ(sprite->getHeight(), 20.0f);

    Sprite* big = add(0);
    big->setSize(100, 50);
    // True asks for the material's size. The centre was (50, 25), so at 40 by 20 the corner moves
    // to 50 - 20 = 30 and 25 - 10 = 15.
    big->setMaterialByName("frame", true);
    EXPECT_EQ(big->getX(), 30.0f);
    EXPECT_EQ(big->getY(), 15.0f);
    EXPECT_EQ(big->getWidth(), 40.0f);
    EXPECT_EQ(big->getHeight(), 20.0f);

    Sprite* empty = add(0);
    // A sprite without a size has no centre to keep, so its position stays at 7 and 9 instead of
    // moving by half the new size.
    empty->setSize(0, 0);
    empty->setPosition(7, 9);
    empty->setMaterial(frame, true);
    EXPECT_EQ(empty->getX(), 7.0f);
    EXPECT_EQ(empty->getWidth(), 40.0f);

    // An unknown name keeps the material the sprite has.
    big->setMaterialByName("no such material", true);
    EXPECT_EQ(big->getMaterial(), frame);
    EXPECT_EQ(asserts.take(), (Texts{"material != __null"}));

    // Created directly and so not in the list TearDown destroys.
    sprite->destroy();
    frame->release();
    texture->release();
}

TEST_F(SpriteTest, CreationNeedsAMaterialAndAFreeElement) {
    EXPECT_EQ(Sprite::create(nullptr, 0), nullptr);
    EXPECT_EQ(asserts.take(), (Texts{"material"}));
    const int32_t before = Sprite::getNumObtained();
    for (uint32_t i = 0; i < Sprite::kPoolSize; ++i) ASSERT_NE(add(i % 7), nullptr) << i;
    // Calls create directly instead of add, so the expected null doesn't end up among the sprites
    // to destroy.
    EXPECT_EQ(Sprite::create(drawer->material("quadrants"), 0), nullptr);
    EXPECT_EQ(asserts.take(), (Texts{"canObtain()"}));
    // The failed attempt isn't counted.
    EXPECT_EQ(Sprite::getNumObtained(), before + int32_t(Sprite::kPoolSize));
}

// Scripts can walk every sprite and destroy it, so each one is a live endable object until it goes.
TEST_F(SpriteTest, EverySpriteIsListedAsEndableAndEndingItThroughTheRegistryRemovesOnlyIt) {
    // Counts by kind, because the registry may list other objects besides sprites.
    const auto listedSprites = [] {
        int32_t count = 0;
        for (size_t i = 0; i < lifetime::liveCount(); ++i) count += std::string(lifetime::liveKindAt(i)) == "sprite";
        return count;
    };
    const int32_t before = listedSprites();
    Sprite* kept = Sprite::create(drawer->material("quadrants"), 0);
    Sprite* ended = Sprite::create(drawer->material("quadrants"), 1);
    ASSERT_TRUE(kept && ended);
    EXPECT_EQ(listedSprites(), before + 2);
    // The newest object is last in the registry, so the last index below means the second sprite.
    EXPECT_EQ(std::string(lifetime::liveKindAt(lifetime::liveCount() - 1)), "sprite");
    const int32_t obtained = Sprite::getNumObtained();
    // After this call the second pointer is dead. The search further down only compares its
    // address and doesn't read through it.
    EXPECT_TRUE(lifetime::endLiveAt(lifetime::liveCount() - 1));
    EXPECT_EQ(Sprite::getNumObtained(), obtained - 1);
    // Ending an object through the registry must do what destroy does: leave the registry, the
    // sprite list and the pool's count.
    EXPECT_EQ(listedSprites(), before + 1);
    const std::vector<Sprite*> left = list();
    EXPECT_NE(std::find(left.begin(), left.end(), kept), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), ended), left.end());
    // Neither sprite was made with add, so the survivor is destroyed by hand.
    kept->destroy();
    EXPECT_EQ(listedSprites(), before);
}

}  // namespace

namespace {

TEST_F(SpriteTest, SpritesLeftAtShutdownAreReportedAndTheNextStartHasAnEmptyList) {
    // Not remembered by the fixture, as shutdown takes this sprite away and TearDown must not
    // destroy it again.
    Sprite::create(drawer->material("quadrants"), 0);
    // The drawer goes while the renderer still runs, so the sprite is what remains for the
    // shutdown to report.
    drawer.reset();
    const std::string lines = support::logOf([&] { rig.stopRenderer(); });
    EXPECT_NE(lines.find("num forgotten sprites on render::shutdown is 1"), std::string::npos) << lines;
    asserts.take();
    ASSERT_TRUE(rig.startRenderer());
    // Both the root and the count must be reset, or the new run would start with links to sprites
    // of the old one.
    EXPECT_EQ(Sprite::getRoot(), nullptr);
    EXPECT_EQ(Sprite::getNumObtained(), 0);
}

}  // namespace
