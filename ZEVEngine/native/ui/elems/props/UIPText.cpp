/*
 * Renders a string into one material and shows it through one sprite. setup(), change() and
 * fillText() all end in render(), which drops the old inline children, rewrites the tags, has the
 * picture made, puts it into the standing sprite or a new one, and places it. Font, colour and box
 * are read at each rendering, so a changed colour shows only with the next text. Later changes of
 * the element act on the finished sprite without rendering again.
 */
#include "ZEVEngine/native/ui/elems/props/UIPText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/math/math_common.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/UIPImage.h"
#include "ZEVEngine/native/ui/elems/props/text_markup.h"

namespace {

constexpr uint32_t kRenderNoUnderline = 0;

// The longest name for a positive index, emb_2147483647, takes 15 bytes with its terminator, so 16
// are enough.
void embeddedName(char (&name)[16], int32_t index) { std::snprintf(name, sizeof(name), "emb_%d", int(index)); }

}  // namespace

bool UIPText::setup(const char* text, const char* fontName, int32_t fontSize, uint32_t color, Vec2 box,
                    int32_t contentMode, bool alignCenter, bool renderOption) {
    const char* font = fontName ? fontName : "";
    // SimpleString<32> needs one byte for the terminator, so a name of 40 bytes keeps its first
    // 31.
    mFontName.assign(font, std::min<uint32_t>(uint32_t(std::strlen(font)), 31));
    mFontSize = fontSize;
    mColor = color;
    mAlignCenter = alignCenter;
    mRenderOption = renderOption;
    ZEV_ASSERT(contentMode >= 0 && contentMode < numContentModes && "contentMode < numContentModes");
    // A mode out of range leaves the earlier one in force.
    if (contentMode >= 0 && contentMode < numContentModes) mContentMode = contentMode;
    const Vec2 size = mOwner ? mOwner->getSize() : Vec2(0.0f, 0.0f);
    // The limits are fixed here, and a later resize of the element does not change them. A box of
    // (200, 0) in an element of 300 by 80 gives 200 and 80. NaN fails the comparison and also
    // takes the element's size.
    mMaxWidth = box.x > 0.0f ? box.x : size.x;
    mMaxHeight = box.y > 0.0f ? box.y : size.y;
    return render(text, false);
}

bool UIPText::change(const char* text) { return render(text, false); }

bool UIPText::fillText(const uint32_t* text) { return render(text, true); }

void UIPText::removeEmbedded() {
    if (!mOwner) return;
    char name[16];
    // Stops at the first missing name, so the children must be numbered from 1 without a gap, as
    // render() does.
    for (int32_t i = 1;; ++i) {
        embeddedName(name, i);
        UIElement* child = mOwner->getChild(name);
        if (!child) return;
        UIElement::remove(child);
    }
}

bool UIPText::render(const void* text, bool wide) {
    if (!text || mFontName.empty() || mFontSize == 0 || !mOwner) return false;
    // The first unit is read at its own width. U+0100 starts with a zero byte on a little-endian
    // machine and would pass for an empty text if read as char.
    const bool empty = wide ? *static_cast<const uint32_t*>(text) == 0 : *static_cast<const char*>(text) == 0;
    if (empty) {
        releaseGraphics();
        removeEmbedded();
        return true;
    }
    // Must come before new children are made, because they use the same names from emb_1 on.
    removeEmbedded();

    // Has to live as long as narrow, which points into it for a wide text.
    std::string utf8 = wide ? text_markup::toUtf8(static_cast<const uint32_t*>(text)) : std::string();
    const char* narrow = wide ? utf8.c_str() : static_cast<const char*>(text);
    std::string rewritten;
    std::vector<text_markup::Record> records;
    const bool marked = text_markup::rewrite(narrow, rewritten, records);

    // Bit 0 holds the centring, bit 8 is always set and bit 16 holds the render option: a centred
    // text with the option gives 0x10101.
    const uint32_t options = uint32_t(mAlignCenter) | 1u << 8 | uint32_t(mRenderOption) << 16;
    // A box of any size a script gave (NaN, beyond the int range) is a box in whole pixels.
    const int32_t maxHeight = mMaxHeight > 0.0f ? math::truncToInt32(mMaxHeight) : -1;
    // A rewritten text is bytes even if the source was wide, so the wide flag is passed only for a
    // wide text without tags.
    Material* material = Material::createMaterialWithText(
        marked ? static_cast<const void*>(rewritten.c_str()) : text, wide && !marked, math::truncToInt32(mMaxWidth),
        mFontName.c_str(), mFontSize, mColor, kRenderNoUnderline, maxHeight, options);
    if (!material) {
        if (wide) {
            std::printf("UIPText Error: Could not render text '%s' with fontName '%s'\n", narrow, mFontName.c_str());
        } else {
            ZEV_LOG_ERROR("Could not render text '%s' with fontName '%s'\n", narrow, mFontName.c_str());
        }
        return false;
    }
    // The list is asked for without naming a text, so it is copied right after this rendering,
    // before another one can take place.
    const std::vector<zev_freetype::TextRect> boxes = marked ? zev_freetype::getRectList()
                                                             : std::vector<zev_freetype::TextRect>();
    Sprite* sprite = mSprite.get();
    if (sprite) {
        sprite->setMaterial(material, true);
    } else if (!mSprite.isLost()) {  // a sprite ended by someone else is not made again
        sprite = createSprite(material, 0);
        mSprite = lifetime::TrackedRef<Sprite>(sprite);
        // createSprite() shows the sprite like the owner, so a picture hidden through
        // setTextVisible() must be hidden again.
        if (sprite && !mTextVisible) sprite->setVisible(false);
    }
    material->release();  // the sprite holds its own reference
    if (!sprite) return false;
    // The element passes its new size back to setSize(), which only places the picture, so this
    // starts no second rendering.
    if (mContentMode == cmParentFit) mOwner->setSize(Vec2(sprite->getWidth(), sprite->getHeight()));
    place();
    if (!marked) return true;

    // Boxes and records are paired by index, so with unequal counts no child is made; the text
    // itself is already shown.
    if (boxes.size() != records.size()) {
        ZEV_ASSERT(!"Invalid text rects count!");
        return true;
    }
    // The boxes are measured from the picture, which the content mode may have moved off the element's corner.
    const Vec2 pictureOffset = Vec2(sprite->getX(), sprite->getY()) - mOwner->getGlobalPositionLT();
    char name[16];
    for (size_t i = 0; i < boxes.size(); ++i) {
        embeddedName(name, int32_t(i + 1));
        UIElement* child = UIElement::createChild(name, mOwner, 1, true);
        if (!child) return true;
        // A record without a material still gets its child, an empty element of the box's size
        // that can be found by name.
        if (records[i].material) child->getOrAddProp<UIPImage>()->setMaterialObject(records[i].material, true);
        // A picture of 100 by 20 centred in an element of 200 by 60 has the offset (50, 20), so a
        // box at (10, 0) puts its child at (60, 20).
        child->setPosition(Vec2(float(boxes[i].x), float(boxes[i].y)) + pictureOffset, true);
        child->setSize(Vec2(float(boxes[i].width), float(boxes[i].height)));
    }
    return true;
}

// Works the position out afresh from the owner's corner and size and the sprite's present size, so
// it can follow any change and be repeated without drift.
void UIPText::place() {
    Sprite* sprite = mSprite.get();
    if (!sprite || !mOwner) return;
    const Vec2 corner = mOwner->getGlobalPositionLT();
    const Vec2 size = mOwner->getSize();
    const Vec2 picture(sprite->getWidth(), sprite->getHeight());
    switch (mContentMode) {
        case cmParentFit:
        case cmDockLeftTop:
            sprite->setPosition(corner.x, corner.y);
            break;
        case cmDockLeftCenter:
            sprite->setPosition(corner.x, corner.y + size.y * 0.5f - picture.y * 0.5f);
            break;
        case cmDockCenter:
            sprite->setPosition(corner.x + size.x * 0.5f - picture.x * 0.5f,
                                 corner.y + size.y * 0.5f - picture.y * 0.5f);
            break;
        default:
            break;
    }
    sprite->setAngle(mAngle);
}

void UIPText::setAngle(float angle) {
    mAngle = angle;
    place();
}

void UIPText::setTextVisible(bool visible) {
    mTextVisible = visible;
    // The wish is stored even without a sprite, and render() applies it to the next one. The
    // picture shows only if both this flag and the element allow it.
    if (Sprite* sprite = mSprite.get(); sprite && mOwner) sprite->setVisible(visible && mOwner->isVisible());
}

void UIPText::setPosition(Vec2) { place(); }

void UIPText::setSize(Vec2) { place(); }

void UIPText::onResize(Vec2 ratio) {
    Sprite* sprite = mSprite.get();
    if (!sprite) return;
    // Stretches the finished picture, and ratios multiply: a width of 100 resized by 2 and then by
    // 0.5 is 100 again.
    sprite->setSize(sprite->getWidth() * ratio.x, sprite->getHeight() * ratio.y);
    place();
}

void UIPText::setVisible(bool visible) {
    if (Sprite* sprite = mSprite.get()) sprite->setVisible(visible && mTextVisible);
}

void UIPText::setLayer(int32_t globalLayer) {
    if (Sprite* sprite = mSprite.get()) sprite->setLayer(globalLayer);
}

void UIPText::setAlpha(float alpha) {
    if (Sprite* sprite = mSprite.get()) sprite->setAlpha(alpha);
}

void UIPText::adjustColor(float hue, float saturation, float brightness) {
    Sprite* sprite = mSprite.get();
    if (SSISpriteColorMatrix* matrix = sprite ? sprite->getColorMatrixShaderInfo() : nullptr)
        matrix->adjustColor(hue, saturation, brightness);
}

void UIPText::releaseGraphics() {
    if (Sprite* sprite = mSprite.get()) Sprite::remove(sprite);
    // An empty reference does not count as lost, unlike one whose sprite was ended elsewhere, so
    // the next render() may make a sprite again. This is how a text returns after an empty one.
    mSprite = {};
}
