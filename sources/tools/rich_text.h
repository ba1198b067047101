#pragma once

#include <cstdint>

class UIElement;

// Texts with inline markup counted by what they show: "<clr:", "<sz:", "<fnt:", "<rct:" tags and their closing
// forms show nothing, "[ui:" and "[img:" tags show one thing each; any other bracket is a plain character.
namespace rich_text {

// Texts are worked on as at most this many code points; longer ones are cut.
constexpr int32_t kMaxChars = 1023;

// The number of visible characters of a UTF-8 text; 0 for null.
int32_t visibleLength(const char* text);
// The number of leading code points (tags included) that hold the first `visible` visible characters, at most
// length - 1.
int32_t positionOfVisible(const uint32_t* text, int32_t length, int32_t visible);
// Shows in the element's text the part of the text that progress (0 to 1) of `count` visible characters reaches.
// A word being written starts its new line at once when, finished, it would no longer fit the current one.
// Nothing happens for a null element, an empty text or a progress of 0 or less.
void fillText(UIElement* element, const char* text, float progress, int32_t count);

}  // namespace rich_text
