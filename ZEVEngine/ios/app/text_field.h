#pragma once

#include <cstdint>
#include <string>

#include "ZEVEngine/native/core/platform.h"

namespace host {

// The native text field: what the engine asked for and what has been typed. Typing passes the limits key by
// key: at most maxLength characters (0 or less: none), and no wider than the field when constrained.
class TextField {
public:
    struct Rect {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    // The field as platform::addTextField describes it, in points; a starting text longer than maxLength is cut.
    TextField(Rect frame, const std::string& fontName, float fontSize, int32_t maxLength, const std::string& text,
              const std::string& placeholder, uint32_t color, platform::TextFieldOptions options);

    // Inserts at the end (capitalised when asked); false when the limits refuse the whole insertion.
    bool insertText(const std::string& utf8);
    // Removes the last character.
    void deleteBackward();
    // Whether the text would be allowed.
    bool shouldChange(const std::string& newText) const;

    const std::string& getText() const { return mText; }
    // What the screen shows: the text, bullets for hidden entry, or the placeholder.
    std::string getDisplayText() const;
    const std::string& getPlaceholder() const { return mPlaceholder; }
    const std::string& getFontName() const { return mFontName; }
    float getFontSize() const { return mFontSize; }
    uint32_t getColor() const { return mColor; }
    const Rect& getFrame() const { return mFrame; }
    void setFrame(const Rect& frame) { mFrame = frame; }
    int32_t getMaxLength() const { return mMaxLength; }
    const platform::TextFieldOptions& getOptions() const { return mOptions; }
    bool isSecureEntry() const { return mOptions.keyboardType == 3; }
    bool hasAutocorrection() const { return mOptions.keyboardType == 0; }
    bool isFirstResponder() const { return mFirstResponder; }
    void setFirstResponder(bool responder) { mFirstResponder = responder; }
    bool isAllSelected() const { return mAllSelected; }
    void selectAll() { mAllSelected = !mText.empty(); }

private:
    Rect mFrame;
    std::string mFontName;
    float mFontSize;
    int32_t mMaxLength;
    std::string mText;
    std::string mPlaceholder;
    uint32_t mColor;
    platform::TextFieldOptions mOptions;
    bool mFirstResponder = false;
    bool mAllSelected = false;
};

// Characters (code points) of a UTF-8 text.
size_t countCharacters(const std::string& utf8);
// The first count characters.
std::string firstCharacters(const std::string& utf8, size_t count);
// The longest prefix of whole characters within maxBytes.
std::string cutToWholeCharacters(const std::string& utf8, size_t maxBytes);

}  // namespace host
