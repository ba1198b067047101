// Static batching: which batches a rebuild makes, which it keeps, and the pictures they give.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/MeshSprite.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/static_batching.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

using support::solidTexture;

// Checks the static batches that the renderer builds at the start of a frame from sprites that
// opted in. Each batch is drawn through one mesh sprite, so the tests look at its layer, its
// vertex count and its address to tell which batches were rebuilt and which were kept. Sprites are
// added, a frame is begun, one thing is changed and another frame is begun. The last tests compare
// pictures, with batching on and off and with the camera at negative coordinates.
constexpr uint32_t kRed = 0xff0000ff;
constexpr uint32_t kGreen = 0x00ff00ff;
constexpr uint32_t kBlue = 0x0000ffff;
constexpr uint32_t kWhite = 0xffffffff;
// The colour of the empty background, so a pixel that differs from it was drawn.
constexpr uint32_t kBlack = 0x000000ff;

class StaticBatchingTest : public support::SpriteRig {
protected:
    // Wide enough for the picture test's grid: ten columns of 12 pixels take 120 of the 128, and
    // four rows take 48 of the 64.
    StaticBatchingTest() : SpriteRig(128, 64) {}

    // The setters run before batching is switched on, and nothing is built until a frame begins.
    // Pass false for a sprite that is drawn on its own.
    Sprite* add(uint32_t color, int32_t layer, float x, float y, bool batched = true, float size = 8.0f) {
        Sprite* sprite = Sprite::create(drawer->material(solidTexture(color)), layer);
        sprite->setPosition(x, y);
        sprite->setSize(size, size);
        sprite->setSBatchingEnabled(batched);
        sprites.push_back(sprite);
        return sprite;
    }
    void TearDown() override {
        for (Sprite* sprite : sprites) sprite->destroy();
        SpriteRig::TearDown();
    }
    // The static batches are brought up to date in beginFrame. The frame is closed at once since
    // these tests need no picture.
    void frameBegin() {
        render::getRender()->beginFrame();
        render::getRender()->endFrame();
    }
    // Points at the live batches, not at copies, so fetch the list again after a frame that may
    // have rebuilt some.
    std::vector<const StaticBatch*> batches() const {
        std::vector<const StaticBatch*> out;
        for (int32_t i = 0; i < staticBatching::getNumBatches(); ++i) out.push_back(&staticBatching::getBatch(i));
        return out;
    }
    // Each visible sprite adds two triangles, six vertices, so 3 sprites give 18.
    static uint32_t numVerts(const StaticBatch* batch) { return batch->meshSprite.get()->getMesh()->getNumVertices(); }

    std::vector<Sprite*> sprites;
};

TEST_F(StaticBatchingTest, CompatibleSpritesMergeAndAMoveRebuildsOnlyTheirBatch) {
    add(kRed, 1, 0, 0);
    Sprite* moved = add(kRed, 1, 10, 0);
    add(kRed, 1, 20, 0);
    add(kGreen, 2, 0, 20);
    frameBegin();
    std::vector<const StaticBatch*> built = batches();
    ASSERT_EQ(built.size(), 2u);
    std::map<int32_t, const StaticBatch*> byLayer;
    // Batches are looked up by layer so that the test doesn't depend on the order in which they
    // were made.
    for (const StaticBatch* batch : built) byLayer[batch->meshSprite.get()->getLayer()] = batch;
    EXPECT_EQ(byLayer[1]->spriteCount, 3);
    EXPECT_EQ(numVerts(byLayer[1]), 18u);
    EXPECT_EQ(byLayer[2]->spriteCount, 1);
    for (Sprite* sprite : sprites) EXPECT_TRUE(staticBatching::isBatched(sprite->getSBatchEntry()));

    // No change: the next frame begin keeps every batch.
    EXPECT_FALSE(staticBatching::isRebuildNeeded());
    // The address of the mesh sprite stands for the batch: if it is the same after a frame, the
    // batch wasn't built again.
    const MeshSprite* greenMesh = byLayer[2]->meshSprite.get();
    frameBegin();
    EXPECT_EQ(batches(), built);

    // A move by 1 is well above the smallest change that counts, so it asks for a rebuild.
    moved->setPosition(11, 0);
    EXPECT_TRUE(staticBatching::isRebuildNeeded());
    frameBegin();
    ASSERT_EQ(staticBatching::getNumBatches(), 2);
    const StaticBatch* red = nullptr;
    for (const StaticBatch* batch : batches()) {
        if (batch->meshSprite.get()->getLayer() == 2) {
            EXPECT_EQ(batch->meshSprite.get(), greenMesh) << "the untouched batch is kept";
        } else {
            red = batch;
        }
    }
    ASSERT_NE(red, nullptr);
    // The rebuilt batch takes in all three red sprites again, not just the one that moved.
    EXPECT_EQ(red->spriteCount, 3);
    EXPECT_EQ(numVerts(red), 18u);
}

TEST_F(StaticBatchingTest, TexturesAndLayersSplitBatches) {
    struct Case {
        const char* name;
        uint32_t secondColor;
        int32_t secondLayer;
        size_t batches;
    };
    const Case cases[] = {
        {"same texture and layer", kRed, 0, 1},
        {"two textures", kGreen, 0, 2},
        {"two layers", kRed, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        add(kRed, 0, 0, 0);
        add(c.secondColor, c.secondLayer, 20, 0);
        frameBegin();
        EXPECT_EQ(batches().size(), c.batches);
        for (Sprite* sprite : sprites) sprite->destroy();
        sprites.clear();
        // With its sprites gone, the next frame must drop the batch, so each case starts from zero
        // batches.
        frameBegin();
        EXPECT_EQ(staticBatching::getNumBatches(), 0);
    }
}

TEST_F(StaticBatchingTest, AHiddenMemberAddsNoVerticesUntilShown) {
    add(kRed, 0, 0, 0);
    Sprite* hidden = add(kRed, 0, 10, 0);
    add(kRed, 0, 20, 0);
    hidden->setVisible(false);
    frameBegin();
    ASSERT_EQ(staticBatching::getNumBatches(), 1);
    // Only shown members count: 2 sprites, 2 * 6 = 12 vertices. The batch stays whole around the
    // gap.
    EXPECT_EQ(staticBatching::getBatch(0).spriteCount, 2);
    EXPECT_EQ(numVerts(&staticBatching::getBatch(0)), 12u);
    // The hidden sprite keeps its entry but belongs to no batch, which is how showing it can bring
    // it back.
    EXPECT_FALSE(staticBatching::isBatched(hidden->getSBatchEntry()));

    hidden->setVisible(true);
    EXPECT_TRUE(staticBatching::isRebuildNeeded());
    frameBegin();
    ASSERT_EQ(staticBatching::getNumBatches(), 1);
    EXPECT_EQ(staticBatching::getBatch(0).spriteCount, 3);
    EXPECT_EQ(numVerts(&staticBatching::getBatch(0)), 18u);
}

TEST_F(StaticBatchingTest, ALayerChangeRebuildsTheOldAndTheNewNeighbourhood) {
    add(kRed, 1, 0, 0);
    Sprite* mover = add(kRed, 1, 10, 0);
    add(kRed, 2, 20, 0);
    add(kBlue, 3, 30, 0);
    frameBegin();
    // Layer 1 holds two reds, and layers 2 and 3 hold one sprite each.
    ASSERT_EQ(staticBatching::getNumBatches(), 3);
    const MeshSprite* blue = nullptr;
    for (const StaticBatch* batch : batches()) {
        if (batch->meshSprite.get()->getLayer() == 3) blue = batch->meshSprite.get();
    }

    mover->setLayer(2);
    frameBegin();
    std::map<int32_t, int32_t> countByLayer;
    for (const StaticBatch* batch : batches()) {
        countByLayer[batch->meshSprite.get()->getLayer()] = batch->spriteCount;
        // Layer 3 is touched by neither side of the move, so its mesh sprite must be the same
        // object as before.
        if (batch->meshSprite.get()->getLayer() == 3) EXPECT_EQ(batch->meshSprite.get(), blue);
    }
    // One red left layer 1 and joined the red on layer 2; the number of batches stays 3.
    EXPECT_EQ(countByLayer, (std::map<int32_t, int32_t>{{1, 1}, {2, 2}, {3, 1}}));
    // The list runs in descending layer order with the moved entry beside its compatible one.
    std::vector<std::pair<int32_t, Sprite*>> order;
    // Walks the entries themselves rather than the batches, since their order decides which
    // neighbours can be merged.
    for (const StaticBatchInfo* e = staticBatching::getHead(); e; e = e->next) {
        order.emplace_back(e->sprite->getLayer(), e->sprite);
    }
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].first, 3);
    EXPECT_EQ(order[1].first, 2);
    EXPECT_EQ(order[2].first, 2);
    EXPECT_EQ(order[3].first, 1);
}

// A script ends a batch's mesh sprite (as it may end any sprite) and another mesh sprite takes its slot: the next
// frame begin builds the batch anew and leaves that other one standing.
TEST_F(StaticBatchingTest, ABatchWhoseMeshSpriteEndedIsRebuiltAndLeavesTheSlotsNextOccupantAlone) {
    add(kRed, 1, 0, 0);
    add(kRed, 1, 10, 0);
    frameBegin();
    ASSERT_EQ(staticBatching::getNumBatches(), 1);
    MeshSprite* ended = staticBatching::getBatch(0).meshSprite.get();
    ASSERT_NE(ended, nullptr);
    Mesh* mesh = ended->getMesh();
    Texture* texture = ended->getTexture();
    // Ending the mesh sprite may drop the last reference to its mesh, and the loop below still
    // needs the mesh to make others.
    mesh->addRef();
    ASSERT_TRUE(lifetime::end(ended));

    // The pool hands the freed slot out after every other free one: others are made and removed until it comes back.
    MeshSprite* occupant = nullptr;
    // The bound keeps the loop finite if the slot doesn't come back; the assertion after it then
    // fails.
    for (uint32_t i = 0; i < MeshSprite::kPoolSize * MemoryPool<MeshSprite>::kSpareFactor && !occupant; ++i) {
        // Layer 5 sets the newcomer apart from the batch, whose sprites are on layer 1.
        MeshSprite* made = MeshSprite::create(mesh, texture, 5, 8.0f, 8.0f);
        ASSERT_NE(made, nullptr);
        // Only addresses are compared. The old pointer is dead and must not be read through.
        if (made == ended)
            occupant = made;
        else
            MeshSprite::remove(made);
    }
    mesh->release();
    ASSERT_NE(occupant, nullptr) << "the slot came back";
    // An address alone can't show that an object lived on, as the slot may be freed and filled
    // again. The tracked reference follows this one object.
    const lifetime::TrackedRef<MeshSprite> held(occupant);

    frameBegin();
    EXPECT_EQ(held.get(), occupant);
    EXPECT_EQ(occupant->getLayer(), 5);
    ASSERT_EQ(staticBatching::getNumBatches(), 1);
    const MeshSprite* rebuilt = staticBatching::getBatch(0).meshSprite.get();
    ASSERT_NE(rebuilt, nullptr);
    // The batch must notice that its own mesh sprite has ended, although a living one sits at the
    // same address, and make another for layer 1.
    EXPECT_NE(rebuilt, occupant);
    EXPECT_EQ(rebuilt->getLayer(), 1);
    for (Sprite* sprite : sprites) EXPECT_TRUE(staticBatching::isBatched(sprite->getSBatchEntry()));
    // Made by the test and not by the batching, so the test removes it.
    MeshSprite::remove(occupant);
}

TEST_F(StaticBatchingTest, OnlySpritesWithTheDefaultSetUpGetAnEntry) {
    Sprite* plain = add(kRed, 0, 0, 0);
    // Created unbatched so that it can take the colour matrix first and ask for batching
    // afterwards.
    Sprite* tinted = add(kRed, 0, 10, 0, false);
    // Called for its effect: it moves the sprite off the default set-up.
    tinted->getColorMatrixShaderInfo();
    tinted->setSBatchingEnabled(true);
    EXPECT_NE(plain->getSBatchEntry(), nullptr);
    EXPECT_EQ(tinted->getSBatchEntry(), nullptr);
    // Taking a colour matrix later ends the batching of a batched sprite.
    plain->getColorMatrixShaderInfo();
    EXPECT_EQ(plain->getSBatchEntry(), nullptr);
    EXPECT_EQ(staticBatching::getNumEntries(), 0);
}

// The same sprites drawn batched and one by one give the same picture: 40 groups (more than there are mesh
// sprites, so some are drawn one by one), sprites rotated, scaled, flipped and tinted among them.
TEST_F(StaticBatchingTest, BatchedAndUnbatchedScenesReadBackTheSame) {
    const uint32_t colors[] = {kRed, kGreen, kBlue, kWhite};
    auto build = [&](bool batched) {
        for (int32_t i = 0; i < 40; ++i) {
            // Layer i / 4 with colour i % 4 gives 40 different pairs, so no two sprites can merge.
            // For example, sprite 23 is white on layer 5 at x = 3 * 12 + 2 = 38 and y = 2 * 12 + 2
            // = 26.
            Sprite* sprite = add(colors[i % 4], i / 4, float(i % 10) * 12.0f + 2.0f, float(i / 10) * 12.0f + 2.0f,
                                 batched);
            // The different divisors mix the changes: sprite 31 is both turned and scaled, and
            // sprite 3 is turned and flipped.
            if (i % 7 == 3) sprite->setAngle(30.0f);
            if (i % 5 == 1) sprite->setScale(0.5f, 0.75f);
            if (i % 6 == 2) sprite->setColorRGBA(0.5f, 1.0f, 1.0f, 1.0f);
            if (i % 3 == 0) sprite->setFlags(sfFlipX);
        }
    };
    build(false);
    const support::Image unbatched = rig.drawFrame();
    // The first set has to go before the second is built, or both would be drawn over each other.
    for (Sprite* sprite : sprites) sprite->destroy();
    sprites.clear();
    build(true);
    // Started after the unbatched frame, so the message checked below comes from the batched one.
    logCapture.start();
    const support::Image batched = rig.drawFrame();
    const std::string log = logCapture.take();
    // The batches stop at the size of the mesh sprite pool, and the remaining groups fall back to
    // single drawing.
    EXPECT_EQ(staticBatching::getNumBatches(), int32_t(MeshSprite::kPoolSize));
    EXPECT_TRUE(support::imagesMatch(batched, unbatched, 2, "batched"));
    for (int32_t i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // The middle of each sprite: it starts at 2 in its cell and is 8 wide, so 2 + 4 = 6.
        // Sprite 23 is read at (42, 30).
        const uint32_t seen = batched.rgba((i % 10) * 12 + 6, (i / 10) * 12 + 6);
        // Two empty pictures would match as well, so each sprite must be seen to have drawn
        // something.
        EXPECT_NE(seen, kBlack);
    }
    EXPECT_THAT(log, ::testing::HasSubstr("could not be made"));
}

TEST_F(StaticBatchingTest, BatchesAtNegativeCoordinatesAreCulledByTheirTrueBounds) {
    add(kGreen, 0, -200, -150, true, 16.0f);
    add(kGreen, 0, -180, -150, true, 16.0f);
    add(kRed, 1, 400, 300, true, 16.0f);  // far off the screen
    // The camera position is the middle of the screen, so the view spans x from -234 to -106 and y
    // from -172 to -108, which holds both green sprites and not the red one.
    render::getRender()->getCamera2D()->setPosition(-170.0f, -140.0f);
    const support::Image image = rig.drawFrame();
    // The first sprite starts 30 left of and 10 above the camera, so its corner is at 64 - 30 = 34
    // and 32 - 10 = 22; adding 8 reaches the middle of its 16 pixels.
    EXPECT_EQ(image.rgba(64 - 30 + 8, 32 - 10 + 8), kGreen);
    EXPECT_EQ(image.rgba(64 - 10 + 8, 32 - 10 + 8), kGreen);
    int32_t onScreen = 0;
    for (const StaticBatch* batch : batches()) onScreen += batch->meshSprite.get()->hasFlag(sfOnScreen) ? 1 : 0;
    // Two batches exist, and only the green one may be marked as on screen.
    EXPECT_EQ(onScreen, 1);
}

}  // namespace
