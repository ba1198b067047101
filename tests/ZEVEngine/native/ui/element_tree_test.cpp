// The element tree: child order by layer, geometry through alignment and anchor, touch dispatch with capture,
// listener bubbling with relative paths, and removal from inside a handler.

#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/ui/elems/props/UIPButton.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"

namespace ui_test {
namespace {

class ElementTreeTest : public UiRig {};

// Walks the sibling links from the first child, so the names come out in the order the tree keeps.
std::vector<std::string> childNames(const UIElement* parent) {
    std::vector<std::string> names;
    for (UIElement* c = parent->getFirstChild(); c; c = c->getNext()) names.push_back(c->getCharName());
    return names;
}

TEST_F(ElementTreeTest, ChildrenStaySortedByLayerNewestLastAmongEquals) {
    UIElement* parent = child(screen, "p", {0, 0}, {10, 10});
    child(parent, "a5", {0, 0}, {1, 1}, 5);
    child(parent, "b0", {0, 0}, {1, 1}, 0);
    UIElement* c5 = child(parent, "c5", {0, 0}, {1, 1}, 5);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b0", "a5", "c5"}));
    // Setting the layer a child already has must not move it behind its equals, or a5 would end up
    // after c5.
    parent->getChild("a5")->setLayer(5);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b0", "a5", "c5"}));
    c5->setLayer(-1);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"c5", "b0", "a5"}));
    // The links in both directions are checked after the move, since childNames only follows the
    // forward ones.
    EXPECT_EQ(c5->getPrev(), nullptr);
    EXPECT_EQ(parent->getLastChild()->getCharName(), std::string("a5"));
}

// Align picks the point in the parent and anchor the point in the element, both 0 for left, 1 for
// centre and 2 for right. The left edge is the parent point plus x minus the anchor's share of the
// width: centre and centre with x 0 give 100 - 15 = 85. With right alignment x counts inwards, so
// x 10 with a right anchor gives 200 - 10 - 30 = 160.
struct PlacementCase {
    int32_t align;
    int32_t anchor;
    float x;
    float expectedLeft;
};

TEST_F(ElementTreeTest, AlignmentAndAnchorPlaceTheLeftEdge) {
    // Width 30 in a parent of width 200 at global x 0.
    const PlacementCase cases[] = {
        {0, 0, 10, 10}, {0, 1, 10, -5}, {0, 2, 10, -20}, {1, 0, 10, 110},
        {1, 1, 0, 85},  {2, 0, 10, 190}, {2, 2, 10, 160}, {2, 1, 10, 175},
    };
    UIElement* parent = child(screen, "parent", {0, 0}, {200, 50});
    for (const PlacementCase& c : cases) {
        UIElement* elem = child(parent, "e", {c.x, 0}, {30, 10});
        elem->setAlign(c.align, 0);
        elem->setAnchor(c.anchor, 0);
        EXPECT_FLOAT_EQ(elem->getGlobalPositionLT().x, c.expectedLeft) << c.align << "/" << c.anchor;
        // Removed in each round, so only one child named "e" exists at a time.
        UIElement::remove(elem);
    }
}

TEST_F(ElementTreeTest, MovingWithoutChildrenKeepsTheirScreenPlace) {
    UIElement* parent = child(screen, "p", {10, 10}, {100, 50});
    UIElement* left = child(parent, "l", {5, 5}, {10, 10});
    UIElement* centred = child(parent, "c", {5, 5}, {10, 10});
    // A centred child has its position measured from another point than a left-aligned one, so
    // both kinds are checked.
    centred->setAlign(1, 1);
    const Vec2 leftBefore = left->getGlobalPositionLT();
    const Vec2 centredBefore = centred->getGlobalPositionLT();
    // With false the children are shifted back by the parent's move and stay where they are on the
    // screen. With true, further down, they go along: from x 30 to 40 is 10 units.
    parent->setPosition({30, 20}, false);
    EXPECT_EQ(left->getGlobalPositionLT(), leftBefore);
    EXPECT_EQ(centred->getGlobalPositionLT(), centredBefore);
    parent->setPosition({40, 20}, true);
    EXPECT_EQ(left->getGlobalPositionLT(), leftBefore + Vec2(10, 0));
}

TEST_F(ElementTreeTest, ScaledSizeScalesTheSubtreeAndRightAlignmentFollowsTheParent) {
    UIElement* parent = child(screen, "p", {0, 0}, {100, 40});
    UIElement* inner = child(parent, "i", {10, 10}, {20, 10});
    UIElement* right = child(parent, "r", {0, 0}, {10, 10});
    right->setAlign(2, 0);
    right->setAnchor(2, 0);
    // Doubling the parent doubles sizes and positions below it: inner goes from 20 x 10 at (10,
    // 10) to 40 x 20 at (20, 20). The right-aligned child, now 20 wide, still ends at the parent's
    // right edge.
    parent->setScaledSize({200, 80}, false);
    EXPECT_EQ(inner->getSize(), Vec2(40, 20));
    EXPECT_EQ(inner->getGlobalPositionLT(), Vec2(20, 20));
    EXPECT_EQ(right->getGlobalPositionLT().x, 200.0f - 20.0f);
}

TEST_F(ElementTreeTest, PathsAndNamesFollowTheTree) {
    UIElement* panel = child(screen, "panel", {0, 0}, {10, 10});
    UIElement* buy = child(panel, "buy", {0, 0}, {1, 1});
    EXPECT_EQ(screen->getChildByPath("panel.buy"), buy);
    EXPECT_EQ(screen->getChildByPath("panel.sell"), nullptr);
    // An empty path, an empty name and a null name find nothing, and none of them raises an
    // assertion.
    EXPECT_EQ(screen->getChildByPath(""), nullptr);
    EXPECT_EQ(screen->getChild(""), nullptr);
    EXPECT_EQ(screen->getChild(nullptr), nullptr);
    // The name has 37 characters. The assertion reports that it does not fit, and the first 31 are
    // kept. This element was never put into the tree, so it has to be removed by itself.
    UIElement* longName = UIElement::create("a_name_that_is_longer_than_thirty_one", true);
    expectAssert("!*p");
    EXPECT_EQ(std::string(longName->getCharName()).size(), 31u);
    UIElement::remove(longName);
}

TEST_F(ElementTreeTest, AddingAnAncestorAsChildIsRefused) {
    UIElement* a = child(screen, "a", {0, 0}, {1, 1});
    UIElement* b = child(a, "b", {0, 0}, {1, 1});
    b->addChild(a);
    expectAssert("parent != child");
    // The refused call has already taken a from the screen, so a is left without a parent while b
    // stays below it. That is why a is removed by hand at the end.
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), a);
    UIElement::remove(a);
}

TEST_F(ElementTreeTest, VisibilityLockAndUnchangedVisibilityLeaveTheSubtree) {
    UIElement* parent = child(screen, "p", {0, 0}, {1, 1});
    UIElement* hidden = child(parent, "h", {0, 0}, {1, 1});
    hidden->setVisible(false);
    // The parent is visible already, so this call changes nothing and must not reach the child,
    // which was hidden on its own.
    parent->setVisible(true);
    EXPECT_FALSE(hidden->isVisible());
    UIElement::setVisibleLock(true);
    parent->setVisible(false);
    EXPECT_TRUE(parent->isVisible());
    // The lock is shared by all elements and has to be opened again, or visibility changes in
    // later tests would have no effect.
    UIElement::setVisibleLock(false);
}

struct Tapped {
    UIElement* button;
    RecordingListener listener;
};

// A press and release at (x, y) through the tree.
void tap(UIElement* root, float x, float y) {
    UIElement::processTouch(root, touchAt(TouchEvent::kBegan, x, y));
    UIElement::processTouch(root, touchAt(TouchEvent::kEnded, x, y));
}

TEST_F(ElementTreeTest, CaptureLimitsWhoseButtonsSeeTouches) {
    struct CaptureCase {
        const char* name;
        bool captureA;
        bool ignoreCapture;
        std::vector<std::string> clicked;
    };
    const CaptureCase cases[] = {
        {"no capture", false, false, {"a.inA", "outside"}},
        {"A holds it", true, false, {"a.inA"}},
        {"outside ignores the capture", true, true, {"a.inA", "outside"}},
    };
    for (const CaptureCase& c : cases) {
        // Element a takes the left half of the root with its button at x 10 to 30, and the other
        // button lies outside a at 150 to 170. The taps at 15 and 155 hit one each, so the
        // recorded clicks show who was allowed to see them.
        UIElement* root = child(screen, "root", {0, 0}, {200, 100});
        UIElement* a = child(root, "a", {0, 0}, {100, 100});
        UIElement* inA = child(a, "inA", {10, 10}, {20, 20});
        UIElement* outside = child(root, "outside", {150, 10}, {20, 20});
        inA->getOrAddProp<UIPButton>();
        outside->getOrAddProp<UIPButton>();
        outside->setIgnoreCaptureInputElement(c.ignoreCapture);
        RecordingListener listener;
        root->addListener(&listener);
        if (c.captureA) UIElement::captureInputForElem(a);
        tap(root, 15, 15);
        tap(root, 155, 15);
        EXPECT_EQ(listener.clicks, c.clicked) << c.name;
        // This element does not hold the capture, so the reset must leave the holder alone.
        UIElement::resetCapturedInputFromElem(outside);
        EXPECT_EQ(UIElement::getCapturedInputElem(), c.captureA ? a : nullptr) << c.name;
        // The holder is a child of the removed root, so the capture has to be cleared for the
        // whole subtree and not just for the element passed in.
        UIElement::remove(root);
        EXPECT_EQ(UIElement::getCapturedInputElem(), nullptr) << "removing the holder clears the capture";
    }
}

TEST_F(ElementTreeTest, DisabledElementPassesTouchesToItsChildren) {
    UIElement* box = child(screen, "box", {0, 0}, {100, 100});
    UIElement* inner = child(box, "inner", {10, 10}, {20, 20});
    box->getOrAddProp<UIPButton>();
    inner->getOrAddProp<UIPButton>();
    box->setDisabled(true, false);
    RecordingListener listener;
    box->addListener(&listener);
    // The first tap lies on inner and the second only on the disabled box, so only the first may
    // give a click.
    tap(screen, 15, 15);
    tap(screen, 50, 50);
    EXPECT_EQ(listener.clicks, std::vector<std::string>{"inner"});
    box->setForceHandleInput(true);
    box->setDisabled(false, false);
    tap(screen, 15, 15);
    EXPECT_EQ(listener.clicks, (std::vector<std::string>{"inner", "inner", "screen.box"}))
        << "with forceHandleInput the container sees the touch after its child took it; its own path runs from "
           "the root";
    UIElement::remove(box);
}

TEST_F(ElementTreeTest, EventsBubbleWithPathsRelativeToEachListener) {
    UIElement* root = child(screen, "root", {0, 0}, {200, 100});
    UIElement* panel = child(root, "panel", {0, 0}, {200, 100});
    UIElement* row = child(panel, "row", {0, 0}, {200, 100});
    UIElement* buy = child(row, "buy", {10, 10}, {20, 20});
    buy->getOrAddProp<UIPButton>();
    // One listener sits two levels above the button and one three levels above, so the same click
    // must reach them with different paths.
    RecordingListener near;
    RecordingListener far;
    panel->addListener(&near);
    root->addListener(&far);
    tap(root, 15, 15);
    EXPECT_EQ(near.clicks, std::vector<std::string>{"row.buy"});
    EXPECT_EQ(far.clicks, std::vector<std::string>{"panel.row.buy"});
    EXPECT_EQ(far.events.front(), (Received{"panel.row.buy", UIProp::tButton, UIPButton::evPressed, 0}));
    // The nearer listener is asked first; once it answers true, the one on root gets nothing more
    // and stays at its single click.
    near.answer = true;
    tap(root, 15, 15);
    EXPECT_EQ(far.clicks.size(), 1u) << "a listener answering true stops the bubbling";
    RecordingListener self;
    buy->addListener(&self);
    tap(root, 15, 15);
    EXPECT_EQ(self.clicks.back(), "screen.root.panel.row.buy") << "on the source itself the path runs from the root";
    UIElement::remove(root);
}

TEST_F(ElementTreeTest, AThirdListenerAndATwiceAddedOneAreRefusedNullIgnored) {
    UIElement* elem = child(screen, "e", {0, 0}, {1, 1});
    RecordingListener one, two, three;
    elem->addListener(nullptr);
    elem->addListener(&one);
    // The second add of the same listener is refused with an assertion and takes no slot, so there
    // is still room for two.
    elem->addListener(&one);
    expectAssert("index < 0");
    elem->addListener(&two);
    // An element holds two listeners. The third is refused with an assertion and the first two
    // stay.
    elem->addListener(&three);
    expectAssert("canAdd()");
    EXPECT_TRUE(elem->hasListener(&one));
    EXPECT_TRUE(elem->hasListener(&two));
    EXPECT_FALSE(elem->hasListener(&three));
    // Removing the first must not drop the second.
    elem->removeListener(&one);
    EXPECT_TRUE(elem->hasListener(&two));
    UIElement::remove(elem);
}

TEST_F(ElementTreeTest, RemovingTheScreenFromTheClickHandlerKeepsThePropertyUntilTheNextUpdate) {
    UIElement* root = child(screen, "root", {0, 0}, {200, 100});
    UIElement* buy = child(root, "buy", {10, 10}, {20, 20});
    UIPButton* button = buy->getOrAddProp<UIPButton>();
    RecordingListener listener;
    listener.onEvent = [&](uint32_t id) {
        // Takes the whole subtree away while the button is still in the middle of sending its
        // click.
        if (id == UIPButton::evClick) UIElement::remove(root);
    };
    root->addListener(&listener);
    tap(screen, 15, 15);
    EXPECT_EQ(listener.ids().back(), UIPButton::evClick);
    EXPECT_EQ(listener.clicks, std::vector<std::string>{"buy"});
    // The property can still be read after the removal, but it no longer has an owner. The sweep
    // below ends its life, so button must not be used after that.
    EXPECT_EQ(button->getOwner(), nullptr);
    EXPECT_EQ(screen->getFirstChild(), nullptr);
    graveyard::sweep();
}

TEST_F(ElementTreeTest, ScreenSizeEventResizesTheRoot) {
    UIElement* corner = child(screen, "corner", {0, 0}, {10, 10});
    corner->setAlign(2, 2);
    corner->setAnchor(2, 2);
    // The size is spoiled first, so the check passes only if the event really sets it again.
    screen->setSize({0, 0});
    event::fire(EVENT_SCREEN_SIZE_CHANGED, nullptr);
    EXPECT_EQ(screen->getSize(), Vec2(200, 100));
    // The corner element is tied to the right and bottom edges: 200 - 10 = 190 and 100 - 10 = 90.
    // Its place shows that the children follow the root's new size.
    EXPECT_EQ(corner->getGlobalPositionLT(), Vec2(190, 90));
}

}  // namespace
}  // namespace ui_test
