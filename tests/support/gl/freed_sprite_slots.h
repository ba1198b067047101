#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "tests/support/pool_reuse.h"

namespace support {

// Ends sprites as a script does through the sprite list, with every other slot of the pool taken and the freed
// slots brought up next, and makes as many new sprites, which therefore live in exactly the freed slots. A holder of an ended sprite that still
// reached it would move, fade or destroy one of the new ones; expectUntouched() tells. The new sprites and the
// fillers are removed at the end.
class FreedSpriteSlots {
public:
    static constexpr float kX = 7.0f, kY = 8.0f, kWidth = 5.0f, kHeight = 6.0f, kAlpha = 0.5f;
    static constexpr int32_t kLayer = 3;

    FreedSpriteSlots(const std::vector<Sprite*>& ended, Material* material) : mMaterial(material) {
        while (Sprite::pool().canObtain()) mFillers.push_back(Sprite::create(material, 0));
        for (Sprite* s : ended) Sprite::remove(s);
        handOutFreedNext(Sprite::pool(), static_cast<uint32_t>(ended.size()));
        for (size_t i = 0; i < ended.size(); ++i) {
            Sprite* s = Sprite::create(material, kLayer);
            if (!s) break;
            s->setPosition(kX, kY);
            s->setSize(kWidth, kHeight);
            s->setAlpha(kAlpha);
            mFresh.push_back(s);
        }
        std::vector<Sprite*> freed = ended, fresh = mFresh;
        std::sort(freed.begin(), freed.end());
        std::sort(fresh.begin(), fresh.end());
        mInFreedSlots = fresh == freed;
        mLive = Sprite::getNumObtained();
    }
    ~FreedSpriteSlots() {
        for (Sprite* s : mFresh) Sprite::remove(s);
        for (Sprite* s : mFillers) Sprite::remove(s);
    }
    FreedSpriteSlots(const FreedSpriteSlots&) = delete;
    FreedSpriteSlots& operator=(const FreedSpriteSlots&) = delete;

    bool inFreedSlots() const { return mInFreedSlots; }

    void expectUntouched() const {
        EXPECT_EQ(Sprite::getNumObtained(), mLive) << "a holder destroyed a sprite that was not its own";
        for (const Sprite* s : mFresh) {
            EXPECT_TRUE(s->isValid());
            EXPECT_EQ(s->getMaterial(), mMaterial);
            EXPECT_EQ(s->getLayer(), kLayer);
            EXPECT_EQ(s->getX(), kX);
            EXPECT_EQ(s->getY(), kY);
            EXPECT_EQ(s->getWidth(), kWidth);
            EXPECT_EQ(s->getHeight(), kHeight);
            EXPECT_EQ(s->getScaleX(), 1.0f);
            EXPECT_EQ(s->getAngle(), 0.0f);
            EXPECT_EQ(s->getAlpha(), kAlpha);
            EXPECT_EQ(s->getColorARGB() | 0xFF000000u, 0xFFFFFFFFu) << "colour untouched";
            EXPECT_FALSE(s->hasFlag(sfAdditive | sfFlipX | sfScreenSpace));
            EXPECT_TRUE(s->isVisible());
        }
    }

private:
    Material* mMaterial;
    std::vector<Sprite*> mFillers;
    std::vector<Sprite*> mFresh;
    bool mInFreedSlots = false;
    int32_t mLive = 0;
};

}  // namespace support
