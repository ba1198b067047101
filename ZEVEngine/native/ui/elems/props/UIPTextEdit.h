#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/ui/elems/props/UIProp.h"

class UIPText;

// Lets the player type into an element that also has a text property: a touch opens the platform's text field
// over the element, which reports the typed text back. The text property shows the text, or the grey
// placeholder while it is empty.
class UIPTextEdit final : public UIProp, public platform::TextFieldListener {
public:
    static constexpr uint32_t kType = tTextEdit;
    enum KeyboardType : int32_t { ktText, ktDigits, ktEmail, ktPassword, numKeyboardTypes };
    enum Event : uint32_t { evEditBegan = 1, evReturn = 2, evEditFinished = 3 };
    static constexpr uint32_t kPlaceholderColor = 0xFFB2B2B2u;

    explicit UIPTextEdit(UIElement* owner) : UIProp(owner) {}
    ~UIPTextEdit() override { releaseGraphics(); }

    uint32_t getType() const override { return kType; }
    bool onTouch(const TouchEvent& touch) override;
    void releaseGraphics() override;

    void onEditFinished(const char* text, bool returnPressed) override;
    void onTextChanged(const char* text) override;

    void setup(int32_t keyboardType, int32_t maxLength, const char* text, const char* holder, Vec2 correctOffset,
               bool allowEmpty, bool attachToKeyboard);
    // Opens the platform field; false when one is open, the element is hidden, has no text property, is not set
    // up, or the platform refuses.
    bool startEdit();
    const char* getText() const { return mText.c_str(); }
    void setText(const char* text);
    const char* getHolder() const { return mHolder.c_str(); }
    void setHolder(const char* holder);
    void setCapitalize(bool on) { mCapitalize = on; }
    void setCorrectOffset(Vec2 offset) { mCorrectOffset = offset; }
    void setShiftRootForEditState(Vec2 shift) { mShiftRoot = shift; }
    bool isEditing() const { return mInEdit; }

private:
    UIPText* textProp() const;
    void shiftRoot(float sign);
    void show(const char* text, uint32_t color);

    int32_t mKeyboardType = numKeyboardTypes;
    int32_t mMaxLength = -1;
    SimpleString<2048> mText;
    SimpleString<128> mHolder;
    Vec2 mCorrectOffset{0.0f, 0.0f};
    bool mAllowEmpty = false;
    bool mAttachToKeyboard = false;
    bool mCapitalize = false;
    uint32_t mTextColor = 0xFFFFFFFFu;
    bool mInEdit = false;
    Vec2 mShiftRoot{0.0f, 0.0f};
};
