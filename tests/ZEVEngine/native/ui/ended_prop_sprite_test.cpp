// A property whose sprite was destroyed by someone else (a script reaches every sprite through the sprite list)
// leaves alone the sprite that took the freed slot: moving, fading, hiding, updating and removing the element touch
// nothing, and the property's own accessors answer null.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/ui/elems/props/UIPBar.h"
#include "ZEVEngine/native/ui/elems/props/UIPButton.h"
#include "ZEVEngine/native/ui/elems/props/UIPImage.h"
#include "ZEVEngine/native/ui/elems/props/UIPScaledBg.h"
#include "ZEVEngine/native/ui/elems/props/UIPSlider.h"
#include "ZEVEngine/native/ui/elems/props/UIPText.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"
#include "tests/support/gl/freed_sprite_slots.h"

namespace ui_test {
namespace {

// Puts six kinds of property through one course: build the property and take its sprite pointers,
// hand those to a helper that gives their slots to other sprites, call the element's and the
// property's verbs, remove the element, then check the new sprites. The cases differ only in the
// two functions that build and drive the property; the element verbs are common to them. The
// fixture lends a font and small materials, which the cases find by name.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class EndedPropSpriteTest : public UiRig {
protected:
    void SetUp() override {
        // The font file goes into storage before loadFont, which looks it up there by the same
        // path. A failed load is fatal: the materials below are not made and the test body is
        // skipped.
        UiRig::SetUp();
        zev_freetype::init();
        storage->writeFile(file::stData, "fonts/mono.ttf", support::slurp(kFont));
        ASSERT_TRUE(zev_freetype::loadFont("mono", "fonts/mono.ttf"));
        for (const char* name : {"img", "knob", "knob_down", "fill", "bar_begin", "bar_main", "bar_end"})
            stripes(name, 8, 8, {0xff0000ff, 0x00ff00ff});
        // These suffixes fill the %s of "frame_%s". All nine are needed, since the test insists
        // that every sprite a case answers is non-null.
        for (const char* part : {"lt", "ct", "rt", "lc", "c", "rc", "lb", "cb", "rb"})
            stripes((std::string("frame_") + part).c_str(), 4, 4, {0x0000ffff});
    }
    void TearDown() override {
        // Swept first, so that whatever the removed elements left waiting is released while the
        // font library and the rig are still up.
        graveyard::sweep();
        zev_freetype::shutdown();
        UiRig::TearDown();
    }
};

// One kind of property. make runs while the sprites live and drive after their slots were reused;
// drive fetches the property from the element again, so the two share no state.
struct Case {
    const char* name;
    // Sets the property up on the element and answers the sprites it holds.
    std::function<std::vector<Sprite*>(UIElement*)> make;
    // The property's own verbs after its sprites ended; they answer nothing of the ended sprites.
    std::function<void(UIElement*)> drive;
};

TEST_F(EndedPropSpriteTest, PropLeavesTheSpriteInItsFreedSlotAlone) {
    const Case cases[] = {
        {"image",
         [](UIElement* e) {
             UIPImage* image = e->getOrAddProp<UIPImage>();
             image->setMaterial("img", false);
             return std::vector<Sprite*>{image->getImageSprite()};
         },
         [](UIElement* e) {
             UIPImage* image = e->getOrAddProp<UIPImage>();
             // The slot is occupied again by now, so null shows that the property tells its own
             // sprite from the slot's new one; a bare pointer would still look valid.
             EXPECT_EQ(image->getImageSprite(), nullptr);
             EXPECT_EQ(image->getMaterial(), nullptr);
             image->setMaterial("img", true);
             image->setColor(0xFF102030u);
             image->setAngle(1.0f);
             image->setFlipX(true);
             EXPECT_FALSE(image->adjustSpriteColor(0.5f, 0.5f, 0.5f));
             EXPECT_EQ(image->getImageSprite(), nullptr) << "a sprite ended by someone else is not made again";
         }},
        {"text",
         [](UIElement* e) {
             UIPText* text = e->getOrAddProp<UIPText>();
             EXPECT_TRUE(text->setup("Gold", "mono", 12, 0xFFFFFFFF, {0, 0}, UIPText::cmDockCenter, false, false));
             return std::vector<Sprite*>{text->getTextSprite()};
         },
         [](UIElement* e) {
             UIPText* text = e->getOrAddProp<UIPText>();
             EXPECT_EQ(text->getTextSprite(), nullptr);
             text->setAngle(0.5f);
             text->setTextVisible(true);
             // The same kind of call succeeded in make; with its sprite gone the property refuses
             // the new text rather than writing it to the slot's new owner.
             EXPECT_FALSE(text->setup("Wood", "mono", 12, 0xFFFFFFFF, {0, 0}, UIPText::cmDockCenter, false, false));
             EXPECT_EQ(text->getTextSprite(), nullptr);
         }},
        {"slider",
         [](UIElement* e) {
             UIPSlider* slider = e->getOrAddProp<UIPSlider>();
             slider->setup(UIPSlider::stHorizontal, "knob", "knob_down", "fill", "fill", true, 0.0f);
             return std::vector<Sprite*>{slider->getKnobSprite(), slider->getBeforeSprite(),
                                         slider->getAfterSprite()};
         },
         [](UIElement* e) {
             UIPSlider* slider = e->getOrAddProp<UIPSlider>();
             EXPECT_EQ(slider->getKnobSprite(), nullptr);
             slider->setSliderPercent(70);
             // The element was moved to (40, 50) and sized 80 × 40 before drive runs, so it spans
             // x 40 to 120 and y 50 to 90. Both points lie inside it.
             UIElement::processTouch(e, touchAt(TouchEvent::kBegan, 60, 70));
             UIElement::processTouch(e, touchAt(TouchEvent::kEnded, 90, 70));
         }},
        {"button with its additive copy",
         [](UIElement* e) {
             UIPButton* button = e->getOrAddProp<UIPButton>();
             button->withAddImage(true);
             button->setStateInfo(UIPButton::stNormal, "img", {0, 0}, {1, 1}, 0xFFFFFFFFu);
             button->setStateInfo(UIPButton::stPressed, "knob", {2, 3}, {1, 1}, 0xFF808080u);
             return std::vector<Sprite*>{button->getImageSprite(), button->getAddSprite()};
         },
         [](UIElement* e) {
             UIPButton* button = e->getOrAddProp<UIPButton>();
             EXPECT_EQ(button->getImageSprite(), nullptr);
             EXPECT_EQ(button->getAddSprite(), nullptr);
             button->startBlink(0.2f, 0.2f, 2);
             UIElement::update(e, 0.1f);
             UIElement::processTouch(e, touchAt(TouchEvent::kBegan, 45, 55));
             UIElement::processTouch(e, touchAt(TouchEvent::kEnded, 45, 55));
             button->setDisabled(true);
             button->stopBlink();
             EXPECT_EQ(button->getImageSprite(), nullptr) << "a sprite ended by someone else is not made again";
         }},
        {"scaled background",
         [](UIElement* e) {
             UIPScaledBg* bg = e->getOrAddProp<UIPScaledBg>();
             bg->setup("frame_%s", false);
             std::vector<Sprite*> parts;
             for (int32_t i = 0; i < UIPScaledBg::numParts; ++i) parts.push_back(bg->getPartSprite(i));
             return parts;
         },
         [](UIElement* e) {
             for (int32_t i = 0; i < UIPScaledBg::numParts; ++i)
                 EXPECT_EQ(e->getOrAddProp<UIPScaledBg>()->getPartSprite(i), nullptr);
         }},
        {"bar",
         [](UIElement* e) {
             UIPBar* bar = e->getOrAddProp<UIPBar>();
             bar->setup("bar_main", "bar_begin", "bar_end", 0, false, 0.0f);
             std::vector<Sprite*> parts;
             for (int32_t i = 0; i < UIPBar::numParts; ++i) parts.push_back(bar->getPartSprite(i));
             return parts;
         },
         [](UIElement* e) {
             UIPBar* bar = e->getOrAddProp<UIPBar>();
             bar->setProgress(40.0f);
             bar->setColor(0xFF405060u);
             bar->setAddEffect(true);
             // With no part left the size is zero, the same answer as before set-up.
             EXPECT_EQ(bar->getRealSize(), Vec2(0, 0));
         }},
    };
    Material* other = Material::get("img");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIElement* elem = child(screen, "prop", {10, 10}, {60, 30});
        const std::vector<Sprite*> held = c.make(elem);
        ASSERT_FALSE(held.empty());
        for (Sprite* s : held) ASSERT_NE(s, nullptr);

        // From here on the pointers in held are dead. The assertion that follows guards the
        // premise: if the new sprites had landed in other slots, leaving them untouched would
        // prove nothing.
        const support::FreedSpriteSlots slots(held, other);
        ASSERT_TRUE(slots.inFreedSlots());

        // Position, size, alpha, layer, colour and visibility are things an element passes on to
        // its sprites, so each call is a chance to write through a stale one.
        elem->setPosition({40, 50}, true);
        elem->setSize({80, 40});
        elem->setAlpha(0.25f, true);
        elem->setLayer(9);
        elem->adjustColor(0.5f, 0.5f, 0.5f, true);
        elem->setVisible(false);
        elem->setVisible(true);
        UIElement::update(screen, 0.5f);
        c.drive(elem);
        // Removal and the sweep come before the check, because ending the property could itself
        // destroy whatever sits in its old slot.
        UIElement::remove(elem);
        graveyard::sweep();

        slots.expectUntouched();
    }
}

}  // namespace
}  // namespace ui_test
