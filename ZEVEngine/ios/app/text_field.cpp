/*
 * Holds the typed text of a native field and decides which edits it accepts. An insertion is built
 * as a complete new text and passed through shouldChange, so it is taken whole or not at all.
 * Select-all is a flag that the next accepted insertion or deletion uses up by replacing or
 * clearing the text. Lengths count UTF-8 code points, not bytes.
 */
#include "ZEVEngine/ios/app/text_field.h"

#include "ZEVEngine/ios/app/text/platform_text.h"
#include "ZEVEngine/native/tools/utf8.h"

namespace host {

namespace {

// Bytes of the form 10xxxxxx continue a character: in "é" (C3 A9) this holds for A9.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset after the first count characters.
size_t offsetOfCharacter(const std::string& utf8, size_t count) {
    // For "aéb" and a count of 2 the offset is 3; a count past the end gives the full size.
    size_t offset = 0;
    for (size_t seen = 0; offset < utf8.size() && seen < count; ++seen) {
        ++offset;
        while (offset < utf8.size() && isContinuation(utf8[offset])) ++offset;
    }
    return offset;
}

std::string capitalised(const std::string& utf8) {
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    size_t left = utf8.size();
    while (left > 0) {
        uint32_t length = 0;
        const uint32_t c = utf8_decode(bytes, left, &length);
        // Four bytes hold the longest UTF-8 character.
        char encoded[4];
        out.append(encoded, utf8_encode(unicode_convertCase(ucUpper, c), encoded));
        bytes += length;
        left -= length;
    }
    return out;
}

}  // namespace

size_t countCharacters(const std::string& utf8) {
    size_t count = 0;
    for (unsigned char c : utf8) count += isContinuation(c) ? 0 : 1;
    return count;
}

std::string firstCharacters(const std::string& utf8, size_t count) {
    return utf8.substr(0, offsetOfCharacter(utf8, count));
}

std::string cutToWholeCharacters(const std::string& utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes) return utf8;
    // If the byte at the cut continues a character, the cut moves back to that character's start:
    // "aé" with maxBytes 2 gives "a".
    size_t end = maxBytes;
    while (end > 0 && isContinuation(utf8[end])) --end;
    return utf8.substr(0, end);
}

TextField::TextField(Rect frame, const std::string& fontName, float fontSize, int32_t maxLength,
                     const std::string& text, const std::string& placeholder, uint32_t color,
                     platform::TextFieldOptions options)
    : mFrame(frame),
      mFontName(fontName),
      mFontSize(fontSize),
      mMaxLength(maxLength),
      mText(maxLength > 0 && countCharacters(text) > static_cast<size_t>(maxLength)
                ? firstCharacters(text, static_cast<size_t>(maxLength))
                : text),
      mPlaceholder(placeholder),
      mColor(color),
      mOptions(options) {}

bool TextField::shouldChange(const std::string& newText) const {
    if (mMaxLength <= 0 && !mOptions.constrainedByRect) return true;
    if (mMaxLength > 0 && countCharacters(newText) > static_cast<size_t>(mMaxLength)) return false;
    if (mOptions.constrainedByRect) {
        // The fraction is dropped, so 17.6 measures as 17, with 1 as the least size.
        const uint32_t size = static_cast<uint32_t>(mFontSize > 1.0f ? mFontSize : 1.0f);
        if (measureTextWidth(newText, mFontName, size) > mFrame.width) return false;
    }
    return true;
}

bool TextField::insertText(const std::string& utf8) {
    const std::string inserted = mOptions.capitalise ? capitalised(utf8) : utf8;
    // Typing over a selection replaces it.
    const std::string newText = (mAllSelected ? std::string() : mText) + inserted;
    // A refusal leaves both the text and the selection as they were.
    if (!shouldChange(newText)) return false;
    mText = newText;
    mAllSelected = false;
    return true;
}

void TextField::deleteBackward() {
    if (mAllSelected) {
        mText.clear();
        mAllSelected = false;
        return;
    }
    if (mText.empty()) return;
    // Removes one code point with all its bytes; a combining accent goes before its base letter.
    mText = firstCharacters(mText, countCharacters(mText) - 1);
}

std::string TextField::getDisplayText() const {
    if (mText.empty()) return mPlaceholder;
    if (!isSecureEntry()) return mText;
    std::string bullets;
    for (size_t i = countCharacters(mText); i > 0; --i) bullets += "\u2022";
    return bullets;
}

}  // namespace host
