// Animated sprites: frame storages, the frame-advance rule with its flags, and mesh sprites.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/MeshSprite.h"
#include "ZEVEngine/native/graphics/2d/static_batching.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

using ::testing::HasSubstr;

// Three frames of different sizes sit in one storage, so a sprite's width tells which frame it
// took its size from. Sprites made through add are destroyed in TearDown, so a test must not
// destroy them itself.
class AnimSpriteTest : public support::SpriteRig {
protected:
    void SetUp() override {
        SpriteRig::SetUp();
        texture = Texture::create(tfRGBA8888, 64, 64, 0xffffffff, "frames");
        const float sizes[3] = {8, 16, 32};
        for (int i = 0; i < 3; ++i) {
            Material* m = Material::create(texture, ("frame" + std::to_string(i)).c_str());
            // The texture is 64 pixels wide, so a UV extent of 8 / 64 = 0.125 makes the frame 8
            // pixels wide; the others get 16 and 32.
            m->setUV(0, 0, sizes[i] / 64.0f, sizes[i] / 64.0f);
            frames.push_back(m);
        }
        storage = AnimSprite::addFramesStorage(frames.data(), 3);
        ASSERT_GE(storage, 0);
    }
    void TearDown() override {
        // The users go before what they use: sprites, then the storage, then the materials, then
        // the texture, and the base class's part last.
        for (Sprite* s : sprites) s->destroy();
        // Tests that remove the storage must leave a new one at this index, or store the new index
        // in the member, so that this removal fits.
        AnimSprite::removeFramesStorage(storage);
        for (Material* m : frames) m->release();
        texture->release();
        SpriteRig::TearDown();
    }
    AnimSprite* add(uint16_t flags, float rate) {
        AnimSprite* s = AnimSprite::create(storage, 0);
        s->setFlags(flags);
        s->setFrameRate(rate);
        sprites.push_back(s);
        return s;
    }

    Texture* texture = nullptr;
    std::vector<Material*> frames;
    int32_t storage = -1;
    std::vector<Sprite*> sprites;
};

// A row holds the flags and rate of a fresh sprite, the length of one update, and what is expected
// afterwards; answer is the value update returns.
struct AdvanceCase {
    const char* name;
    uint16_t flags;
    float rate;
    float dt;
    int32_t frame;
    bool answer;
    bool finished;
    float width;
};

TEST_F(AnimSpriteTest, UpdateAdvancesLoopsStopsAndKeepsSizeAsFlagged) {
    // At rate 10 a frame lasts 0.1 s, so 0.35 s passes three frames and leaves 0.05 s. From frame
    // 0 that wraps to 0 with the loop flag; without it the sprite stays on frame 2 and answers
    // false. Stopping at the end also stays on 2, but answers true and reports finished. The
    // elapsed time must exceed the period: 0.25 s at rate 4 does not advance, 0.26 s does.
    const AdvanceCase cases[] = {
        {"loop wraps to frame 0", sfAnimLoop, 10, 0.35f, 0, true, false, 8},
        {"no loop stops at the last frame", 0, 10, 0.35f, 2, false, false, 32},
        {"stop at end reports finished", sfAnimStopAtEnd, 10, 0.35f, 2, true, true, 32},
        {"a frame time equal to the period does not advance", 0, 4, 0.25f, 0, true, false, 8},
        {"one period and a bit", sfAnimLoop, 4, 0.26f, 1, true, false, 16},
        {"keep size", sfAnimLoop | sfAnimKeepSize, 10, 0.15f, 1, true, false, 8},
        {"rate 0 stops", sfAnimLoop, 0, 5.0f, 0, true, false, 8},
        {"a negative rate counts as stopped", sfAnimLoop, -10, 5.0f, 0, true, false, 8},
    };
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnimSprite* s = add(c.flags, c.rate);
        EXPECT_EQ(s->update(c.dt), c.answer);
        EXPECT_EQ(s->getCurFrame(), c.frame);
        EXPECT_EQ(s->getMaterial(), frames[size_t(c.frame)]);
        EXPECT_EQ(s->isFinished(), c.finished);
        // With the keep-size flag the material changes to frame 1 while the width stays at frame
        // 0's 8 instead of becoming 16.
        EXPECT_EQ(s->getWidth(), c.width);
    }
    // The loop case kept about 0.05 s: 0.06 more passes the 0.1 s period.
    AnimSprite* looped = static_cast<AnimSprite*>(sprites[0]);
    // 0.05 + 0.04 = 0.09 s is still short of the 0.1 s period, and the next 0.02 s brings it to
    // 0.11 s. If the remainder were dropped at the wrap, 0.06 s would not be enough.
    EXPECT_TRUE(looped->update(0.04f));
    EXPECT_EQ(looped->getCurFrame(), 0);
    EXPECT_TRUE(looped->update(0.02f));
    EXPECT_EQ(looped->getCurFrame(), 1);
}

TEST_F(AnimSpriteTest, ALongStepOfAFastLoopEndsOnTheFrameOfItsRemainder) {
    // The step and the period of 0.25 s are both exact in a float, so the expected frame does not
    // depend on rounding. What is left after 400001 periods is 0.0625 s.
    AnimSprite* s = add(sfAnimLoop, 4);
    // 100000.3125 s at 4 frames per second passes 400001 frames: 133333 whole cycles of 3, then 2 more.
    EXPECT_TRUE(s->update(100000.3125f));
    EXPECT_EQ(s->getCurFrame(), 2);
}

TEST_F(AnimSpriteTest, RemovingThroughThePlainSpriteCallGoesToTheSpritesOwnPool) {
    // This sprite is created directly and not through add, because it is removed here and TearDown
    // would otherwise destroy it a second time.
    AnimSprite* s = AnimSprite::create(storage, 0);
    const uint32_t used = AnimSprite::pool().numUsed();
    // The call goes through the base class, yet the count of the AnimSprite pool must drop: the
    // slot has to return to the pool it came from.
    Sprite::remove(s);
    EXPECT_EQ(AnimSprite::pool().numUsed(), used - 1);
}

TEST_F(AnimSpriteTest, FramesAndStoragesChangeOnlyWhenAsked) {
    AnimSprite* s = add(0, 10);
    EXPECT_EQ(s->getNumFrames(), 3);
    EXPECT_EQ(s->getWidth(), 8.0f);
    s->setFrame(2);
    EXPECT_EQ(s->getCurFrame(), 2);
    EXPECT_EQ(s->getWidth(), 32.0f);
    // A frame number outside 0 to 2 is ignored, not clamped or wrapped, so the sprite stays on
    // frame 2.
    s->setFrame(3);
    s->setFrame(-1);
    EXPECT_EQ(s->getCurFrame(), 2);
    // The second argument decides whether playing starts over: false keeps frame 2, true goes back
    // to frame 0.
    s->changeFrames(storage, false);
    EXPECT_EQ(s->getCurFrame(), 2);
    s->changeFrames(storage, true);
    EXPECT_EQ(s->getCurFrame(), 0);
    // Valid indices end one below kMaxFrameStorages, so this call is ignored and the sprite keeps
    // its storage.
    s->changeFrames(AnimSprite::kMaxFrameStorages, true);
    EXPECT_EQ(s->getFrameStorageId(), storage);
    EXPECT_EQ(AnimSprite::getStorageFrame(storage, 1), frames[1]);
    EXPECT_EQ(AnimSprite::getStorageFrame(storage, 3), nullptr);
    EXPECT_EQ(AnimSprite::getStorageFrame(-1, 0), nullptr);
}

// A script removes the storage a sprite plays and adds another, which takes the index: the sprite keeps the frame
// it shows and plays none of the new storage's.
TEST_F(AnimSpriteTest, ASpriteOfARemovedStorageTakesNoFramesOfTheStorageMadeAtItsIndex) {
    AnimSprite* s = add(sfAnimLoop, 10);
    s->setFrame(1);
    AnimSprite::removeFramesStorage(storage);
    Material* other[2] = {frames[2], frames[2]};
    // The rest of the test means something only if the new storage gets the old index, so another
    // index ends it here. TearDown then removes the new storage through the same member.
    ASSERT_EQ(AnimSprite::addFramesStorage(other, 2), storage);
    // The index alone is not enough to own the frames: the sprite counts none until it takes the
    // storage again.
    EXPECT_EQ(s->getNumFrames(), 0);
    // Half a second is five periods at rate 10, and still nothing moves. The answer stays true, so
    // the sprite is not reported as ended.
    EXPECT_TRUE(s->update(0.5f));
    EXPECT_EQ(s->getMaterial(), frames[1]);
    EXPECT_EQ(s->getWidth(), 16.0f);
    // Taking the storage again takes its frames.
    s->changeFrames(storage, true);
    EXPECT_EQ(s->getNumFrames(), 2);
    EXPECT_EQ(s->getMaterial(), frames[2]);
}

TEST_F(AnimSpriteTest, StoragesFillTheFirstFreeEntryAndRefuseNullFrames) {
    std::vector<int32_t> made;
    for (int i = 0; i < 9; ++i) made.push_back(AnimSprite::addFramesStorage(frames.data(), 1));
    const int32_t fifth = made[4];
    AnimSprite::removeFramesStorage(fifth);
    // The hole left by the fifth storage is filled before any later free entry, even with a
    // different number of frames.
    EXPECT_EQ(AnimSprite::addFramesStorage(frames.data(), 2), fifth);

    Material* withNull[2] = {frames[0], nullptr};
    // A single null frame refuses the whole set, and the message gives its index.
    EXPECT_THAT(support::logOf([&] { EXPECT_EQ(AnimSprite::addFramesStorage(withNull, 2), -1); }),
                HasSubstr("Coudnt't add frames to storage, because frame 1 is null!"));
    EXPECT_EQ(AnimSprite::addFramesStorage(nullptr, 2), -1);
    EXPECT_EQ(AnimSprite::addFramesStorage(frames.data(), 0), -1);
    // The storage made again at the fifth index is covered too, since that index is still in the
    // list.
    for (int32_t index : made) AnimSprite::removeFramesStorage(index);
}

TEST_F(AnimSpriteTest, CreationOverAnEmptyOrUnknownStorageAnswersNull) {
    // The last index is valid but holds no storage. The next two lie outside the range on either
    // side.
    EXPECT_EQ(AnimSprite::create(AnimSprite::kMaxFrameStorages - 1, 0), nullptr);
    EXPECT_EQ(AnimSprite::create(-1, 0), nullptr);
    EXPECT_EQ(AnimSprite::create(AnimSprite::kMaxFrameStorages, 0), nullptr);
    AnimSprite::removeFramesStorage(storage);
    for (Material* m : frames) m->addRef();
    EXPECT_EQ(AnimSprite::create(storage, 0), nullptr);
    // A storage is made again so that the sprite tests' TearDown has one to remove. The extra
    // references taken above are given back right after, which leaves the counts as they were.
    storage = AnimSprite::addFramesStorage(frames.data(), 3);
    for (Material* m : frames) m->release();
}

TEST_F(AnimSpriteTest, MeshSpritesHoldTheirMeshAreNeverBatchedAndNumberAtMost32) {
    // Each vertex is x, y, u, v, and the six of them make two triangles that cover an 8 × 8
    // square.
    const float quad[6][4] = {{0, 0, 0, 0}, {8, 0, 1, 0}, {0, 8, 0, 1}, {0, 8, 0, 1}, {8, 0, 1, 0}, {8, 8, 1, 1}};
    Mesh* mesh = Mesh::create(quad, 6, ptTriangleList, vertex_layout::kMeshSprite);
    // The count is taken with the mesh already made, so the end of the test expects one less.
    const uint32_t meshes = mesh_registry::getCount();
    std::vector<MeshSprite*> made;
    for (uint32_t i = 0; i < MeshSprite::kPoolSize; ++i) {
        made.push_back(MeshSprite::create(mesh, texture, 0, 8, 8));
        ASSERT_NE(made.back(), nullptr);
    }
    // One sprite more than the pool holds gives null and an assert text instead of a larger pool.
    EXPECT_EQ(MeshSprite::create(mesh, texture, 0, 8, 8), nullptr);
    EXPECT_EQ(asserts.take(), (Texts{"canObtain()"}));
    EXPECT_TRUE(made[0]->isMeshSprite());
    EXPECT_EQ(made[0]->getWidth(), 8.0f);
    // Switching batching on is refused with an assert, and the sprite gets no batch entry.
    made[0]->setSBatchingEnabled(true);
    EXPECT_EQ(made[0]->getSBatchEntry(), nullptr);
    EXPECT_EQ(asserts.take(), (Texts{"!\"Not available!\""}));
    // One reference is the test's own and one belongs to each sprite. The creation that failed
    // took none.
    EXPECT_EQ(mesh->getRefCount(), 1 + int32_t(MeshSprite::kPoolSize));
    // Giving up the test's reference first leaves the mesh to the sprites alone, so the final
    // count shows that the last of them frees it.
    mesh->release();
    for (MeshSprite* s : made) s->destroy();
    EXPECT_EQ(mesh_registry::getCount(), meshes - 1) << "the last mesh sprite released the mesh";
}

}  // namespace
