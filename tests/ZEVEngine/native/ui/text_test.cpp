// The text property with its inline markup and the text edit over it, on a real font and the GL screen; the
// platform's text field is a recording hook.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/ui/elems/props/UIPImage.h"
#include "ZEVEngine/native/ui/elems/props/UIPScroller.h"
#include "ZEVEngine/native/ui/elems/props/UIPText.h"
#include "ZEVEngine/native/ui/elems/props/UIPTextEdit.h"
#include "ZEVEngine/native/ui/elems/props/text_markup.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"

namespace ui_test {
namespace {

// Drives UIPText, the markup rewriter and UIPTextEdit from their public calls down to visible
// results. Markup is checked first alone, as text in and rewritten text plus records out, then
// through a text property whose sprite, embedded children and drawn pixels are read back. In the
// edit tests a touch or startEdit ends in gFieldCalls, and the test plays the platform's side by
// calling onEditFinished and onTextChanged itself. The fixtures build on each other, so each SetUp
// runs its base's first and each TearDown runs its base's last.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
// In the 0xRRGGBBAA order that stripes() takes and the read-back frame is compared in, so one
// value both makes the picture and finds it on the screen.
constexpr uint32_t kRed = 0xff0000ff;

class TextTest : public UiRig {
protected:
    void SetUp() override {
        UiRig::SetUp();
        zev_freetype::init();
        storage->writeFile(file::stData, "fonts/mono.ttf", support::slurp(kFont));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the "mono" font.
        ASSERT_TRUE(zev_freetype::loadFont("mono", "fonts/mono.ttf"));
        // [img:crystal] finds the material by this name. Its single 24 × 24 stripe is the source
        // of the (24,24) box expected for a tag without sz.
        crystal = stripes("crystal", 24, 24, {kRed});
    }
    void TearDown() override {
        zev_freetype::shutdown();
        UiRig::TearDown();
    }
    // Returns the property, not the element; tests reach the element through getOwner(). Those
    // that call this in a loop remove the element at the end of each pass.
    UIPText* textAt(const char* name, Vec2 position, Vec2 size) {
        return child(screen, name, position, size)->getOrAddProp<UIPText>();
    }

    // Borrowed: stripes() puts it on UiRig's list, and the rig's tear-down releases it.
    Material* crystal = nullptr;
};

TEST_F(TextTest, MarkupRewritesTagsIntoBoxes) {
    struct Case {
        const char* text;
        const char* rewritten;  // "" when nothing is rewritten
        // One entry per expected record, in text order: true for a picture tag, whose record holds
        // crystal, false for a ui tag, whose record holds no material. An empty list also means
        // that rewrite must return false.
        std::vector<bool> images;
        int asserts = 0;
    };
    // A box takes the picture's size unless sz gives another, and off becomes a third number
    // unless it is 0. Unknown or unclosed tags stay as plain text. An unknown picture name raises
    // an assertion and its tag vanishes without a record, but the tags after it are still
    // rewritten.
    const Case cases[] = {
        {"Get [img:crystal] now", "Get <rct:(24,24)> now", {true}},
        {"[img:crystal;sz:(16,16);off:-2]", "<rct:(16,16,-2)>", {true}},
        {"[img:crystal;off:0]", "<rct:(24,24)>", {true}},
        {"[ui:(40,20)]", "<rct:(40,20)>", {false}},
        {"[ui:(40,20);off:3]!", "<rct:(40,20,3)>!", {false}},
        {"a[ui:(1,2)]b[img:crystal]c[ui:(3,4)]", "a<rct:(1,2)>b<rct:(24,24)>c<rct:(3,4)>", {false, true, false}},
        {"[abc] and [img", "", {}},
        {"no tags", "", {}},
        {"[ui:(5,5)] then [img:crystal", "<rct:(5,5)> then [img:crystal", {false}},
        {"[img:missing][ui:(2,2)]", "<rct:(2,2)>", {false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        std::vector<text_markup::Record> records;
        EXPECT_EQ(text_markup::rewrite(c.text, out, records), !c.images.empty());
        // When no tag is rewritten out stays empty, so a caller must go on with the original text
        // if rewrite returns false.
        EXPECT_EQ(out, c.rewritten);
        // Fatal, because the loop below indexes c.images by record.
        ASSERT_EQ(records.size(), c.images.size());
        for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].material, c.images[i] ? crystal : nullptr);
        // take() also empties the list, so one case's assertions are not counted in the next.
        EXPECT_EQ(asserts.take().size(), size_t(c.asserts));
    }
}

// Follows one tag from setup to pixels: the rewritten box becomes a child element, the child
// carries the picture, and the red pixels of the frame must cover exactly that child. Later texts
// then replace the children.
TEST_F(TextTest, InlinePictureIsDrawnInItsBoxAndEmbeddedChildrenAreRenewed) {
    UIPText* text = textAt("label", {10, 10}, {180, 60});
    ASSERT_TRUE(text->setup("Get [img:crystal] now", "mono", 20, 0xFFFFFFFF, {0, 0}, UIPText::cmDockLeftTop, false,
                            false));
    UIElement* label = text->getOwner();
    // Embedded children are named emb_ plus a number that counts from 1.
    UIElement* box = label->getChild("emb_1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getSize(), Vec2(24, 24));
    EXPECT_EQ(box->getOrAddProp<UIPImage>()->getMaterial(), crystal);
    const Vec2 at = box->getGlobalPositionLT();
    // A loose bound instead of the font's exact advance: the four characters before the tag must
    // push the box beyond x = 10 + 24 = 34.
    EXPECT_GT(at.x, 10 + 3 * 8) << "after \"Get \"";

    const support::Image frame = rig.drawFrame();
    // The bounds start inverted, so the first red pixel sets all four. With no red pixel they stay
    // at 999 and -1, and the comparisons below fail.
    int32_t redLeft = 999, redTop = 999, redRight = -1, redBottom = -1, white = 0;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            const uint32_t p = frame.rgba(x, y);
            if (p == kRed) {
                redLeft = std::min(redLeft, x), redTop = std::min(redTop, y);
                redRight = std::max(redRight, x), redBottom = std::max(redBottom, y);
            }
            // The shift drops the alpha byte, so only full red, green and blue count; the blended
            // edges of the letters do not.
            if ((p >> 8) == 0xffffff) ++white;
        }
    EXPECT_EQ(redLeft, int32_t(at.x));
    EXPECT_EQ(redTop, int32_t(at.y));
    // Both ends are inclusive, hence the + 1. Together with the matching corner this shows the
    // picture at its own size, neither scaled nor cut.
    EXPECT_EQ(redRight - redLeft + 1, 24);
    EXPECT_EQ(redBottom - redTop + 1, 24);
    EXPECT_GT(white, 40) << "the words are drawn";
    const Sprite* sprite = text->getTextSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getX(), 10);
    if (HasFailure() || std::getenv("ZEV_SAVE_TEST_IMAGES"))
        support::savePng(frame, support::imageFolder() + "/TextTest_ui_text_inline_picture.png");

    // emb_1 exists before and after this change, but it must no longer have an image property, so
    // a child left over from the first render would be noticed.
    ASSERT_TRUE(text->change("[ui:(10,10)][ui:(10,10)][ui:(10,10)]"));
    for (const char* name : {"emb_1", "emb_2", "emb_3"}) EXPECT_NE(label->getChild(name), nullptr) << name;
    EXPECT_FALSE(label->getChild("emb_1")->hasProp<UIPImage>()) << "an empty box";
    ASSERT_TRUE(text->change("plain"));
    EXPECT_EQ(label->getFirstChild(), nullptr) << "the next render removes all three";
}

// cmParentFit resizes the element to the rendered picture, while the dock modes keep the element's
// 100 × 40 and place the picture inside it.
TEST_F(TextTest, ContentModesPlaceThePicture) {
    struct Case {
        int32_t mode;
        bool elementTakesSize;
        Vec2 expected;  // sprite corner from the element's size (100 × 40 at (20, 20)) and the picture's size s
    };
    for (const Case& c : {Case{UIPText::cmParentFit, true, {20, 20}}, Case{UIPText::cmDockLeftTop, false, {20, 20}},
                          Case{UIPText::cmDockLeftCenter, false, {20, -1}}, Case{UIPText::cmDockCenter, false, {-1, -1}}}) {
        SCOPED_TRACE(c.mode);
        UIPText* text = textAt("t", {20, 20}, {100, 40});
        ASSERT_TRUE(text->setup("Hi", "mono", 16, 0xFFFFFFFF, {0, 0}, c.mode, false, false));
        const Sprite* s = text->getTextSprite();
        // Read after setup, since cmParentFit changes it there.
        const Vec2 size = text->getOwner()->getSize();
        EXPECT_EQ(size == Vec2(s->getWidth(), s->getHeight()), c.elementTakesSize);
        // A negative expected value means centred, which depends on the rendered size. The
        // element's centre is (20 + 50, 20 + 20) = (70, 40), so a picture 20 wide would belong at
        // x = 60.
        const float x = c.expected.x >= 0 ? c.expected.x : 20 + 50 - s->getWidth() * 0.5f;
        const float y = c.expected.y >= 0 ? c.expected.y : 20 + 20 - s->getHeight() * 0.5f;
        EXPECT_FLOAT_EQ(s->getX(), x);
        EXPECT_FLOAT_EQ(s->getY(), y);
        UIElement::remove(text->getOwner());
    }
}

// A box a script gave from the edges reaches the renderer in whole pixels with no undefined conversion: NaN,
// infinite or beyond the int range draws in the largest box; below zero fits nothing and is refused.
TEST_F(TextTest, BoxesFromTheEdgesReachTheRendererInWholePixels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 3e9 is an ordinary finite float but lies above the int32 maximum of 2147483647, so it covers
    // overflow apart from infinity and NaN.
    const struct {
        Vec2 box;
        bool drawn;
    } cases[] = {{{nan, nan}, true}, {{inf, inf}, true}, {{1e30f, 1e30f}, true}, {{3e9f, 3e9f}, true},
                 {{-1e30f, -1e30f}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.box.x);
        UIPText* text = textAt("t", {0, 0}, c.box);
        // The same box serves as the element's size and as the bounds given to the renderer.
        EXPECT_EQ(text->setup("Hi", "mono", 16, 0xFFFFFFFF, c.box, UIPText::cmDockLeftTop, false, false), c.drawn);
        EXPECT_EQ(text->getTextSprite() != nullptr, c.drawn);
        UIElement::remove(text->getOwner());
    }
}

// A failed render returns false and leaves the old sprite in place; an empty text succeeds and
// takes the sprite away.
TEST_F(TextTest, RefusedRendersKeepThePictureAndEmptyTextRemovesIt) {
    UIPText* text = textAt("t", {0, 0}, {100, 40});
    ASSERT_TRUE(text->setup("Hi", "mono", 16, 0xFFFFFFFF, {0, 0}, UIPText::cmDockLeftTop, false, false));
    Sprite* picture = text->getTextSprite();
    logCapture.start();
    EXPECT_FALSE(text->setup("Hi", "nofont", 16, 0xFFFFFFFF, {0, 0}, UIPText::cmDockLeftTop, false, false));
    EXPECT_THAT(logCapture.take(), ::testing::HasSubstr("Could not render text 'Hi' with fontName 'nofont'"));
    EXPECT_EQ(text->getTextSprite(), picture);
    EXPECT_FALSE(text->setup("Hi", "mono", 0, 0xFFFFFFFF, {0, 0}, UIPText::cmDockLeftTop, false, false));
    EXPECT_FALSE(text->change(nullptr));
    // Empty is a valid text, unlike the null pointer above, so this returns true although nothing
    // is drawn.
    EXPECT_TRUE(text->setup("", "mono", 16, 0xFFFFFFFF, {0, 0}, UIPText::cmDockLeftTop, false, false));
    EXPECT_EQ(text->getTextSprite(), nullptr);

    const uint32_t wide[] = {'H', 'i', 0};
    // fillText takes characters only, so font and size must come from an earlier setup; the last
    // one named "mono" at 16.
    EXPECT_TRUE(text->fillText(wide));
    EXPECT_NE(text->getTextSprite(), nullptr);
    const uint32_t wideTagged[] = {'[', 'u', 'i', ':', '(', '4', ',', '4', ')', ']', 0};
    EXPECT_TRUE(text->fillText(wideTagged));
    EXPECT_NE(text->getOwner()->getChild("emb_1"), nullptr) << "tags work in wide texts too";
}

// The platform field as a recording hook: the last call's arguments, and whether it accepts.
struct FieldCall {
    int32_t x, y, width, height;
    // Copied into strings because the hook receives bare pointers that need not outlive the call.
    std::string text, placeholder, font;
    int32_t fontSize, maxLength, color;
    platform::TextFieldListener* listener;
    uint64_t options;
};
// The hooks are lambdas without captures, so what they record lives outside the fixture. It
// outlasts each test, and SetUp has to reset it.
std::vector<FieldCall> gFieldCalls;
int gRemovals = 0;
// The add hook's answer. With false the platform refuses the field, yet the call is still
// recorded.
bool gAccept = true;

class TextEditTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        gFieldCalls.clear();
        gRemovals = 0;
        gAccept = true;
        platform::setAddTextFieldCallback([](int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
                                             int32_t fontSize, int32_t maxLength, const char* placeholder,
                                             const char* font, int32_t color, platform::TextFieldListener* listener,
                                             uint64_t options) {
            gFieldCalls.push_back({x, y, w, h, text, placeholder, font, fontSize, maxLength, color, listener, options});
            return gAccept;
        });
        platform::setRemoveTextFieldCallback([]() -> void* {
            ++gRemovals;
            return nullptr;
        });
        text = textAt("name", {20, 30}, {120, 24});
        // The edit works from these settings: 0xFF102030 is the colour expected back once the
        // placeholder's grey goes, and the font, its size and the centring reach the native field.
        text->setup("x", "mono", 16, 0xFF102030, {0, 0}, UIPText::cmDockCenter, false, false);
        edit = text->getOwner()->getOrAddProp<UIPTextEdit>();
        // The listener is a fixture member, so it is still alive when TearDown shuts the element
        // tree down.
        text->getOwner()->addListener(&listener);
    }
    void TearDown() override {
        // Cleared first, so nothing the base's tear-down does to the elements reaches the
        // recorders.
        platform::setAddTextFieldCallback(nullptr);
        platform::setRemoveTextFieldCallback(nullptr);
        TextTest::TearDown();
    }

    UIPText* text = nullptr;
    UIPTextEdit* edit = nullptr;
    RecordingListener listener;
};

TEST_F(TextEditTest, ATouchOpensTheFieldAndTheReportsComeBackAsEvents) {
    edit->setup(UIPTextEdit::ktEmail, 40, "", "your mail", {2, 3}, false, true);
    edit->setCapitalize(true);
    EXPECT_EQ(text->getFontColor(), UIPTextEdit::kPlaceholderColor) << "the placeholder in grey";
    // The element covers x 20 to 140 and y 30 to 54, so (5, 5) misses it and the touch at (30, 40)
    // hits.
    EXPECT_FALSE(UIElement::processTouch(screen, touchAt(TouchEvent::kBegan, 5, 5)));
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(TouchEvent::kBegan, 30, 40)));
    ASSERT_EQ(gFieldCalls.size(), 1u);
    const FieldCall& call = gFieldCalls[0];
    // The element's corner plus the offset given to setup: 20 + 2 and 30 + 3. The size is passed
    // on unchanged.
    EXPECT_EQ(std::vector<int32_t>({call.x, call.y, call.width, call.height}), std::vector<int32_t>({22, 33, 120, 24}));
    EXPECT_EQ(call.text, "");
    EXPECT_EQ(call.placeholder, "your mail");
    EXPECT_EQ(call.font, "mono");
    EXPECT_EQ(call.fontSize, 16);
    EXPECT_EQ(call.maxLength, 40);
    EXPECT_EQ(uint32_t(call.color), 0xFF102030u);
    EXPECT_EQ(call.listener, static_cast<platform::TextFieldListener*>(edit));
    EXPECT_EQ(call.options, 0x0101000100000002u) << "e-mail keyboard, centred, capitalise, attached";
    EXPECT_FALSE(text->getTextSprite()->isVisible()) << "the native field shows the text meanwhile";
    // Only one edit may be open; a second start is refused with an assertion.
    EXPECT_FALSE(edit->startEdit());
    expectAssert("!mInEdit");

    const char* finished = nullptr;
    listener.onEvent = [&](uint32_t id) {
        // The recorder stores an event before it calls onEvent, so back() is the current one. Its
        // param carries a pointer to the characters as an integer.
        if (id == 3) finished = reinterpret_cast<const char*>(intptr_t(listener.events.back().param));
    };
    edit->onEditFinished("me@example.org", true);
    // ids() lists everything since set-up, the opening touch included, so this is the order for
    // the whole session.
    EXPECT_EQ(listener.ids(), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_STREQ(finished, "me@example.org") << "event 3 carries the finished text";
    EXPECT_STREQ(edit->getText(), "me@example.org");
    EXPECT_EQ(text->getFontColor(), 0xFF102030u);
    EXPECT_TRUE(text->getTextSprite()->isVisible());

    // A report that comes after the finish raises an assertion, as the edit is no longer open.
    edit->onTextChanged("late");
    expectAssert("mInEdit");
}

TEST_F(TextEditTest, InAScrolledListOnlyTheVisiblePartOpensTheField) {
    UIElement* list = child(screen, "list", {0, 0}, {200, 40});
    UIPScroller* scroller = list->getOrAddProp<UIPScroller>();
    scroller->setup(UIPScroller::stVert, 2);
    UIElement* field = UIElement::create("field", true);
    scroller->add(field);
    field->setPosition({0, 28}, true);  // 28 to 52; the list shows 0 to 40
    field->setSize({120, 24});
    field->getOrAddProp<UIPText>()->setup("x", "mono", 16, 0xFFFFFFFF, {0, 0}, UIPText::cmDockLeftTop, false, false);
    field->getOrAddProp<UIPTextEdit>()->setup(UIPTextEdit::ktText, -1, "x", "", {0, 0}, false, false);
    // y = 45 lies in the field but below the list's edge at 40, while y = 35 lies in both. x = 10
    // keeps clear of the fixture's own edit, which starts at x = 20.
    EXPECT_FALSE(UIElement::processTouch(screen, touchAt(TouchEvent::kBegan, 10, 45))) << "the hidden half";
    EXPECT_TRUE(gFieldCalls.empty());
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(TouchEvent::kBegan, 10, 35)));
    EXPECT_EQ(gFieldCalls.size(), 1u);
}

// The stored text is empty in both cases and never the hint; allowEmpty decides only whether the
// placeholder's colour is shown.
TEST_F(TextEditTest, EmptyResultsShowThePlaceholderUnlessAllowed) {
    struct Case {
        bool allowEmpty;
        uint32_t colour;
    };
    for (const Case& c : {Case{false, UIPTextEdit::kPlaceholderColor}, Case{true, 0xFF102030u}}) {
        edit->setup(UIPTextEdit::ktText, -1, "old", "hint", {0, 0}, c.allowEmpty, false);
        ASSERT_TRUE(edit->startEdit());
        edit->onEditFinished("", false);
        EXPECT_STREQ(edit->getText(), "");
        EXPECT_EQ(text->getFontColor(), c.colour) << c.allowEmpty;
        // The first pass leaves the text grey, so the normal colour is put back before the next
        // setup.
        text->setFontColor(0xFF102030u);
    }
}

TEST_F(TextEditTest, TheRootShiftsWhileEditingAndBackOnFinishOrRefusal) {
    edit->setup(UIPTextEdit::ktText, -1, "a", "", {0, 0}, false, false);
    edit->setShiftRootForEditState({0, -150});
    ASSERT_TRUE(edit->startEdit());
    EXPECT_EQ(screen->getPosition(), Vec2(0, -150));
    // The shift must come before the field's rectangle is worked out: 30 - 150 = -120.
    EXPECT_EQ(gFieldCalls.back().y, 30 - 150) << "the field opens over the shifted element";
    edit->onEditFinished("b", false);
    EXPECT_EQ(screen->getPosition(), Vec2(0, 0));

    // The shift is applied before the platform can answer, so a refusal has to undo it and show
    // the sprite again.
    gAccept = false;
    EXPECT_FALSE(edit->startEdit());
    EXPECT_EQ(screen->getPosition(), Vec2(0, 0)) << "a refused field leaves no shift behind";
    EXPECT_TRUE(text->getTextSprite()->isVisible());
}

// An element placed and sized from the edges opens a field clamped to the int range.
TEST_F(TextEditTest, AFieldOfAnElementFromTheEdgesIsClampedToTheIntRange) {
    edit->setup(UIPTextEdit::ktText, -1, "a", "", {0, 0}, false, false);
    text->getOwner()->setPosition(Vec2(std::numeric_limits<float>::quiet_NaN(), -1e30f), true);
    text->getOwner()->setSize(Vec2(1e30f, 3e9f));
    ASSERT_TRUE(edit->startEdit());
    ASSERT_EQ(gFieldCalls.size(), 1u);
    // 1e30 and 3e9 both exceed 2147483647 and end at the maximum, and y = -1e30 ends at the
    // minimum. NaN has no nearest integer, so for x only the opening itself is checked.
    EXPECT_EQ(gFieldCalls[0].width, INT32_MAX);
    EXPECT_EQ(gFieldCalls[0].height, INT32_MAX);
    EXPECT_EQ(gFieldCalls[0].y, INT32_MIN);
}

TEST_F(TextEditTest, HiddenOrBareElementsRefuseAndRemovalClosesTheField) {
    edit->setup(UIPTextEdit::ktText, -1, "a", "", {0, 0}, false, false);
    text->getOwner()->setVisible(false);
    EXPECT_FALSE(edit->startEdit());
    expectAssert("mOwner->isVisible()");
    text->getOwner()->setVisible(true);

    UIElement* bare = child(screen, "bare", {0, 0}, {10, 10});
    UIPTextEdit* lone = bare->getOrAddProp<UIPTextEdit>();
    // Raises two assertions at once: 7 is not an accepted type, and this element has no text
    // property to edit.
    lone->setup(7, -1, "a", "", {0, 0}, false, false);
    EXPECT_EQ(asserts.take().size(), 2u) << "the type and the missing text property";
    EXPECT_FALSE(lone->startEdit());
    // Takes whatever that refusal raised off the list, so it is not counted later.
    asserts.take();

    ASSERT_TRUE(edit->startEdit());
    // Removing the element in the middle of an edit must also close the native field, which the
    // remove hook counts.
    UIElement::remove(text->getOwner());
    EXPECT_EQ(gRemovals, 1);
}

}  // namespace
}  // namespace ui_test
