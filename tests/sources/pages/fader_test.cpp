// The page fader: fade directions, a change of direction mid-way, zero-length fades and the listener.

#include <memory>
#include <vector>

#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "sources/tools/PageFade.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"
#include "tests/support/gl/freed_sprite_slots.h"

namespace ui_test {
namespace {

// The fixture is itself the fader's listener: each test hands this to PageFader, and onFadeDone
// appends the reported status to done. Comparing done with a one-element vector therefore checks
// both which fade reported and that it reported once.
class FaderTest : public UiRig, public PageFader::Listener {
protected:
    void SetUp() override {
        UiRig::SetUp();
        // A failed assertion here keeps the test body from running, so no fader starts without its
        // queue. The queue goes up after the base rig and comes down before it.
        ASSERT_TRUE(vary::createQueue(PageFader::kQueue, {16, 0.0f, 1.0f, "FADE"}));
    }
    void TearDown() override {
        vary::destroyQueue(PageFader::kQueue);
        UiRig::TearDown();
    }
    void onFadeDone(int32_t status) override { done.push_back(status); }

    std::vector<int32_t> done;
};

TEST_F(FaderTest, FadeOutClearsTheBlackOverlayAndHidesIt) {
    PageFader fader(this);
    fader.fadeOut(0.3f);
    ASSERT_NE(fader.getOverlay(), nullptr);
    EXPECT_FLOAT_EQ(fader.getOverlay()->getAlpha(), 1.0f);
    EXPECT_EQ(fader.getOverlay()->getLayer(), 0x7FFFFFF5);
    EXPECT_EQ(fader.getOverlay()->getWidth(), 200.0f);
    // Half of the 0.3 seconds has passed, so the alpha is 1 - 0.15 / 0.3 = 0.5.
    fader.update(0.15f);
    EXPECT_NEAR(fader.getOverlay()->getAlpha(), 0.5f, 1e-5f);
    EXPECT_TRUE(fader.isActive());
    fader.update(0.15f);
    EXPECT_FALSE(fader.isActive());
    EXPECT_FALSE(fader.getOverlay()->isVisible());
    EXPECT_EQ(done, std::vector<int32_t>{PageFader::sFadeOut});
}

struct TurnCase {
    const char* name;
    int32_t first;
    int32_t second;
    // Alpha right after the second fade starts, before any further update.
    float alphaAfterTurn;
    // What is left of the one-second second fade: from darkness 0.75 to 1, or from 0.25 to 0, is
    // 0.25 seconds either way.
    float secondsToEnd;
};

TEST_F(FaderTest, ATurnMidWayContinuesFromTheCurrentDarkness) {
    const TurnCase cases[] = {
        {"fade-in during a fade-out", PageFader::sFadeOut, PageFader::sFadeIn, 0.75f, 0.25f},
        {"fade-out during a fade-in", PageFader::sFadeIn, PageFader::sFadeOut, 0.25f, 0.25f},
    };
    for (const TurnCase& c : cases) {
        // Both cases share the fixture, so reports of the case before have to go first.
        done.clear();
        PageFader fader(this);
        auto start = [&](int32_t status) { status == PageFader::sFadeIn ? fader.fadeIn(1.0f) : fader.fadeOut(1.0f); };
        start(c.first);
        fader.update(0.25f);  // darkness 0.75 after a quarter of a fade-out, 0.25 of a fade-in
        start(c.second);
        EXPECT_NEAR(fader.getOverlay()->getAlpha(), c.alphaAfterTurn, 1e-5f) << c.name;
        // The end is bracketed instead of hit exactly: 0.24 seconds is just short of it, and 0.02
        // more makes 0.26, just past it. Float rounding then cannot decide the result.
        fader.update(c.secondsToEnd - 0.01f);
        EXPECT_TRUE(fader.isActive()) << c.name;
        fader.update(0.02f);
        EXPECT_FALSE(fader.isActive()) << c.name;
        EXPECT_EQ(done, std::vector<int32_t>{c.second}) << c.name << ": only the second fade reports";
    }
}

TEST_F(FaderTest, AZeroLengthFadeFinishesDuringTheCall) {
    PageFader fader(this);
    fader.fadeIn(0.0f);
    // No update has run yet, so the report must have come from inside fadeIn.
    EXPECT_EQ(done, std::vector<int32_t>{PageFader::sFadeIn});
    EXPECT_FLOAT_EQ(fader.getOverlay()->getAlpha(), 1.0f);
    EXPECT_TRUE(fader.getOverlay()->isVisible()) << "after a fade-in the screen stays black";
    int32_t queued = 0;
    vary::getQueueObjects(PageFader::kQueue, queued);
    EXPECT_EQ(queued, 0);
}

TEST_F(FaderTest, AnOverlayEndedBySomeoneElseLeavesTheSpriteInItsSlotAlone) {
    auto fader = std::make_unique<PageFader>(this);
    fader->fadeIn(0.4f);
    // From here on the fader's overlay is gone, and getOverlay has to answer null instead of the
    // old pointer.
    const support::FreedSpriteSlots slots({fader->getOverlay()}, Material::get(PageFader::kMaterialName));
    ASSERT_TRUE(slots.inFreedSlots());
    EXPECT_EQ(fader->getOverlay(), nullptr);
    fader->update(0.2f);
    fader->onScreenResize();
    fader->fadeOut(0.4f);
    EXPECT_EQ(fader->getOverlay(), nullptr) << "an overlay ended by someone else is not made again";
    // The fade-in was interrupted at 0.2 of its 0.4 seconds and so never reports; 0.5 seconds is
    // enough to finish the fade-out even from full black.
    fader->update(0.5f);
    EXPECT_EQ(done, std::vector<int32_t>{PageFader::sFadeOut}) << "the fade still runs its course";
    // The fader is destroyed before the last check, so that its destructor is covered by it too.
    fader.reset();
    slots.expectUntouched();
}

}  // namespace
}  // namespace ui_test
