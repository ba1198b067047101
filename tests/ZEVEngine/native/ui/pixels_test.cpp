// What the properties draw, read back from the GL screen: an image, a button's normal look and a touch wall that
// draws nothing.

#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/ui/elems/props/UIPButton.h"
#include "ZEVEngine/native/ui/elems/props/UIPImage.h"
#include "ZEVEngine/native/ui/elems/props/UIPTouchWall.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"

namespace ui_test {
namespace {

// Draws images, a button, a hidden element and a touch wall and compares the frame with the
// expected rectangles, then checks what becomes of an unknown material and which element takes a
// touch near a wall. Properties are given materials by name, so the first test makes its materials
// beforehand. Each test removes the elements it made before it returns.
class PixelsTest : public UiRig {};

TEST_F(PixelsTest, ImageAndButtonFillTheirElements) {
    Material* red = drawer->material(support::solidTexture(0xff0000ff));
    Material* green = drawer->material(support::solidTexture(0x00ff00ff));
    UIElement* root = child(screen, "root", {0, 0}, {200, 100});
    UIElement* picture = child(root, "picture", {10, 10}, {40, 20});
    picture->getOrAddProp<UIPImage>()->setMaterial(red->getName(), false);
    UIElement* ok = child(root, "ok", {100, 50}, {30, 30});
    ok->getOrAddProp<UIPButton>()->setStateInfo(UIPButton::stNormal, green->getName(), {0, 0}, {1, 1}, 0xFFFFFFFFu);
    UIElement* hidden = child(root, "hidden", {60, 60}, {20, 20});
    hidden->getOrAddProp<UIPImage>()->setMaterial(red->getName(), false);
    hidden->setVisible(false);
    // The wall covers the whole root and the hidden image has a real material, yet the scene lists
    // neither: a visible pixel of theirs would fail the match.
    child(root, "wall", {0, 0}, {200, 100})->getOrAddProp<UIPTouchWall>();

    support::SpriteScene scene;
    scene.name = "ui_image_and_button";
    scene.expected = {{10, 10, 40, 20, 0xff0000ff, 0}, {100, 50, 30, 30, 0x00ff00ff, 0}};
    EXPECT_TRUE(support::sceneMatches(rig.drawFrame(), scene));

    picture->setPosition({20, 60}, true);
    // Aligned and anchored to the right, so x is counted inwards from that edge: 200 - 10 - 30 =
    // 160.
    ok->setAlign(2, 0);
    ok->setAnchor(2, 0);
    ok->setPosition({10, 10}, true);
    scene.name = "ui_moved";
    scene.expected = {{20, 60, 40, 20, 0xff0000ff, 0}, {160, 10, 30, 30, 0x00ff00ff, 0}};
    EXPECT_TRUE(support::sceneMatches(rig.drawFrame(), scene));
    UIElement::remove(root);
}

TEST_F(PixelsTest, ImageLogsAnUnknownMaterialWithThePath) {
    UIElement* picture = child(screen, "picture", {10, 10}, {40, 20});
    logCapture.start();
    picture->getOrAddProp<UIPImage>()->setMaterial("absent", true);
    EXPECT_THAT(logCapture.take(), ::testing::HasSubstr("Fail to set image of UI element with path 'screen.picture', "
                                                        "material with name 'absent' not found!"));
    EXPECT_EQ(picture->getOrAddProp<UIPImage>()->getImageSprite(), nullptr);
    UIElement::remove(picture);
}

TEST_F(PixelsTest, TouchWallSwallowsTouchesUnlessDisabled) {
    UIElement* root = child(screen, "root", {0, 0}, {200, 100});
    UIElement* below = child(root, "below", {0, 0}, {100, 100});
    below->getOrAddProp<UIPButton>();
    UIElement* wall = child(root, "wall", {0, 0}, {50, 100}, 1);
    UIPTouchWall* touchWall = wall->getOrAddProp<UIPTouchWall>();
    RecordingListener listener;
    root->addListener(&listener);
    struct Case {
        float x;
        bool wallDisabled;
        bool buttonPressed;
    };
    // The wall covers x 0 to 50 on a higher layer. At 20 it takes the touch, at 70 the point is
    // past it, and at 20 again it is disabled and the button gets the touch.
    for (const Case& c : {Case{20, false, false}, Case{70, false, true}, Case{20, true, true}}) {
        touchWall->setWallDisabled(c.wallDisabled);
        listener.events.clear();
        // True whoever takes the touch, so only the listener's events tell the wall from the
        // button.
        EXPECT_TRUE(UIElement::processTouch(root, touchAt(TouchEvent::kBegan, c.x, 50)));
        // Ends the press far off the elements, so that the next case starts with nothing held.
        UIElement::processTouch(root, touchAt(TouchEvent::kEnded, 500, 500, 499, 499));
        EXPECT_EQ(!listener.events.empty(), c.buttonPressed) << c.x << " " << c.wallDisabled;
    }
    // The listener is a local, so the tree it was added to goes first.
    UIElement::remove(root);
}

}  // namespace
}  // namespace ui_test
