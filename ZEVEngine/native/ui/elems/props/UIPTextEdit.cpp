/*
 * Runs one editing session at a time between the element and the platform's text field. onTouch()
 * leads to startEdit(), which opens the field with this object as its listener and hides the drawn
 * text. onTextChanged() stores and draws what comes back, and onEditFinished() ends the session
 * and tells the listeners. mInEdit guards this order: it refuses a second start and makes both
 * callbacks do nothing outside a session.
 */
#include "ZEVEngine/native/ui/elems/props/UIPTextEdit.h"

#include <cstdint>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/math/math_common.h"
#include "ZEVEngine/native/tools/utf8.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/UIPText.h"
#include "ZEVEngine/native/ui/elems/props/touch_points.h"

namespace {

// Copies as much of text as fits, never cutting a UTF-8 character.
template <uint32_t N>
void store(SimpleString<N>& to, const char* text) {
    // Cleared first, so a null text leaves an empty string.
    to.clear();
    if (!text) return;
    const uint32_t length = uint32_t(simple_string_impl::strlen(text));
    // One byte stays free for the terminator. With N = 128 the limit is 127 bytes, so a three-byte
    // character starting at offset 126 is left out and 126 bytes are kept.
    to.assign(text, utf8PrefixLength(text, length, N - 1));
}

}  // namespace

UIPText* UIPTextEdit::textProp() const {
    // Checked first because getOrAddProp() would add a text property where there is none.
    if (!mOwner || !mOwner->hasProp<UIPText>()) return nullptr;
    return mOwner->getOrAddProp<UIPText>();
}

void UIPTextEdit::show(const char* text, uint32_t color) {
    UIPText* prop = textProp();
    if (!prop) return;
    // The colour goes first, since change() renders with the colour stored at that moment.
    prop->setFontColor(color);
    prop->change(text);
}

void UIPTextEdit::setup(int32_t keyboardType, int32_t maxLength, const char* text, const char* holder,
                        Vec2 correctOffset, bool allowEmpty, bool attachToKeyboard) {
    const bool validType = keyboardType >= 0 && keyboardType < numKeyboardTypes;
    ZEV_ASSERT(validType && "keyboardType < numKeyboardTypes");
    if (validType) mKeyboardType = keyboardType;
    ZEV_ASSERT(textProp() && "mOwner->hasProp<UIPText>()");
    store(mText, text);
    store(mHolder, holder);
    mMaxLength = maxLength;
    mCorrectOffset = correctOffset;
    mAllowEmpty = allowEmpty;
    mAttachToKeyboard = attachToKeyboard;
    UIPText* prop = textProp();
    if (!prop) return;
    // Read before the placeholder is shown, because show() overwrites the text property's colour
    // with the grey.
    mTextColor = prop->getFontColor();
    if (!mText.empty()) {
        prop->change(mText.c_str());
    } else if (!mHolder.empty()) {
        show(mHolder.c_str(), kPlaceholderColor);
    }
}

void UIPTextEdit::setText(const char* text) {
    // Only stores: nothing is drawn here, and the next startEdit() hands the text to the field.
    // Null keeps the old text, where store() alone would clear it.
    if (text) store(mText, text);
}

void UIPTextEdit::setHolder(const char* holder) {
    if (holder) store(mHolder, holder);
}

// Calls come in pairs, 1 on opening and -1 on closing or refusal, so mShiftRoot must not change in
// between. A shift of (0, -200) moves the screen from y = 0 to -200 and back.
void UIPTextEdit::shiftRoot(float sign) {
    if (mShiftRoot == Vec2(0.0f, 0.0f)) return;
    if (UIElement* screen = UIElement::getScreen()) screen->setPosition(screen->getPosition() + mShiftRoot * sign, true);
}

bool UIPTextEdit::startEdit() {
    UIPText* prop = textProp();
    // A new object holds numKeyboardTypes, which fails this test until setup() has given a valid
    // type.
    const bool validType = mKeyboardType >= 0 && mKeyboardType < numKeyboardTypes;
    ZEV_ASSERT(validType && "mKeyboardType < numKeyboardTypes");
    ZEV_ASSERT(!mInEdit && "!mInEdit");
    ZEV_ASSERT(mOwner && mOwner->isVisible() && "mOwner->isVisible()");
    ZEV_ASSERT(prop && "mOwner->hasProp<UIPText>()");
    if (!validType || mInEdit || !mOwner || !mOwner->isVisible() || !prop) return false;
    // Shifted before the corner is read, so that the field opens where the element now stands.
    shiftRoot(1.0f);
    const Vec2 corner = mOwner->getGlobalPositionLT() + mCorrectOffset;
    const Vec2 size = mOwner->getSize();
    platform::TextFieldOptions options;
    options.keyboardType = uint32_t(mKeyboardType);
    options.alignment = prop->getContentMode() == UIPText::cmDockCenter ? 1 : 0;
    options.capitalise = mCapitalize;
    options.attachToKeyboard = mAttachToKeyboard;
    const bool opened = platform::addTextField(math::truncToInt32(corner.x), math::truncToInt32(corner.y),
                                               math::truncToInt32(size.x), math::truncToInt32(size.y),
                                               mText.c_str(), prop->getFontSize(), mMaxLength, mHolder.c_str(),
                                               prop->getFontName(), int32_t(mTextColor), this, options.pack());
    if (!opened) {
        shiftRoot(-1.0f);  // no finish report follows a refusal
        return false;
    }
    prop->setTextVisible(false);  // the platform field shows the text meanwhile
    // Set before listeners are told, so they see isEditing() as true and a nested start is
    // refused.
    mInEdit = true;
    // A listener may remove the owner, so no member is used after this call.
    notify(evEditBegan, 0);
    return true;
}

bool UIPTextEdit::onTouch(const TouchEvent& touch) {
    if (touch.kind != TouchEvent::kBegan || mInEdit || !mOwner) return false;
    // Tested against the element's own rectangle, without a camera transform for world-space elements.
    const Vec2 corner = mOwner->getGlobalPositionLT();
    const Vec2 size = mOwner->getSize();
    // Clipped so that a part scrolled out of view does not open the field.
    const UIRect rect = clipToScroller({corner.x, corner.y, size.x, size.y});
    for (int32_t i = 0; i < touch_points::changedCount(touch); ++i)
        if (rect.contains(touch.changedPoints[i])) return startEdit();
    return false;
}

void UIPTextEdit::onTextChanged(const char* text) {
    ZEV_ASSERT(mInEdit && "mInEdit");
    if (!mInEdit) return;
    const bool hasText = text && *text;
    // With mAllowEmpty an empty text is stored and drawn as it is, without the placeholder.
    if (hasText || mAllowEmpty) {
        store(mText, text);
        show(mText.c_str(), mTextColor);
    } else {
        mText.clear();
        if (UIPText* prop = textProp()) prop->setFontColor(kPlaceholderColor);
        if (!mHolder.empty()) show(mHolder.c_str(), kPlaceholderColor);
    }
    // Ends the hiding done by startEdit().
    if (UIPText* prop = textProp()) prop->setTextVisible(true);
}

void UIPTextEdit::onEditFinished(const char* text, bool returnPressed) {
    ZEV_ASSERT(mInEdit && "mInEdit");
    if (!mInEdit) return;
    shiftRoot(-1.0f);
    onTextChanged(text);
    // Cleared only after onTextChanged(), which ignores calls outside a session, and before the
    // events, so that a listener may start editing again.
    mInEdit = false;
    const char* finished = text ? text : "";
    // The event carries the address of the text, not a copy, and a null text arrives as an empty
    // string. If a listener removed the owner, the return event is dropped.
    if (!notify(evEditFinished, int64_t(reinterpret_cast<intptr_t>(finished)))) return;
    if (returnPressed) notify(evReturn, 0);
}

void UIPTextEdit::releaseGraphics() {
    // The platform was given this object as its listener, so an open field must go before the
    // object does; the destructor comes through here too.
    if (mInEdit) platform::removeTextField();
    mInEdit = false;
}
