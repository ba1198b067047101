/*
 * Measures and reveals marked-up text by its visible characters. Both counting functions walk the
 * code points and jump over tags with the help of tagEnd, so they agree on what is visible.
 * fillText turns a progress into a cut position, then lays the text out in the element to decide
 * whether the cut word needs a line break.
 */
#include "sources/tools/rich_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/UIPText.h"

namespace {

// Opening tags are listed without their end because a value follows; tagEnd searches for the
// closing bracket itself.
constexpr const char* kHiddenTags[] = {"<clr:", "</clr>", "<sz:", "</sz>", "<fnt:", "</fnt>", "<rct:"};
constexpr const char* kObjectTags[] = {"[ui:", "[img:"};

// A zero-terminated working text of at most kMaxChars code points.
struct WorkText {
    // The extra element holds the terminating zero when the text has the full kMaxChars.
    uint32_t chars[rich_text::kMaxChars + 1];
    int32_t length = 0;
};

void decode(const char* utf8, WorkText& out) {
    const std::wstring& wide = utf8ToWstring(utf8);
    ZEV_ASSERT(wide.size() <= static_cast<size_t>(rich_text::kMaxChars) && "!*p");
    out.length = static_cast<int32_t>(std::min(wide.size(), static_cast<size_t>(rich_text::kMaxChars)));
    for (int32_t i = 0; i < out.length; ++i) out.chars[i] = static_cast<uint32_t>(wide[i]);
    out.chars[out.length] = 0;
}

bool startsWith(const uint32_t* text, int32_t length, int32_t at, const char* prefix) {
    const int32_t size = static_cast<int32_t>(std::strlen(prefix));
    // A prefix that would run past the end is no match, so the loop below stays inside the text.
    if (at + size > length) return false;
    for (int32_t k = 0; k < size; ++k)
        if (text[at + k] != static_cast<unsigned char>(prefix[k])) return false;
    return true;
}

bool startsAny(const uint32_t* text, int32_t length, int32_t at, const auto& prefixes) {
    for (const char* prefix : prefixes)
        if (startsWith(text, length, at, prefix)) return true;
    return false;
}

int32_t find(const uint32_t* text, int32_t length, int32_t from, uint32_t c) {
    for (int32_t j = from; j < length; ++j)
        if (text[j] == c) return j;
    return -1;
}

// The end of the tag that starts at `at` (its closing character), or -1 when no tag starts there.
int32_t tagEnd(const uint32_t* text, int32_t length, int32_t at, bool& isObject) {
    isObject = text[at] == '[' && startsAny(text, length, at, kObjectTags);
    if (isObject) return find(text, length, at, ']');
    if (text[at] == '<' && startsAny(text, length, at, kHiddenTags)) return find(text, length, at, '>');
    return -1;
}

void show(UIElement* element, const uint32_t* text) { element->getOrAddProp<UIPText>()->fillText(text); }

}  // namespace

namespace rich_text {

int32_t visibleLength(const char* text) {
    if (!text || !*text) return 0;
    WorkText work;
    decode(text, work);
    int32_t hidden = 0;
    for (int32_t i = 0; i < work.length; ++i) {
        bool isObject = false;
        const int32_t j = tagEnd(work.chars, work.length, i, isObject);
        // A real tag ends at least four places after its start, so 0 is never an end. An unclosed
        // tag gives -1 and counts as plain characters.
        if (j <= 0) continue;
        // An object keeps one visible place: "[img:a]b" has 8 code points, 6 are hidden and 2
        // remain. "<sz:9>ab" also hides 6, this time the whole tag.
        hidden += isObject ? j - i : j - i + 1;
        i = j;
    }
    return work.length - hidden;
}

// The limit grows by the hidden part of each tag passed. For "<sz:9>ab" and 1 visible, the tag
// raises it from 1 to 7, just behind the "a". Tags after the last visible character are not
// included. An empty text gives -1.
int32_t positionOfVisible(const uint32_t* text, int32_t length, int32_t visible) {
    int32_t limit = visible;
    for (int32_t i = 0; i < limit && i < length; ++i) {
        bool isObject = false;
        const int32_t j = tagEnd(text, length, i, isObject);
        if (j <= 0) continue;
        limit += isObject ? j - i : j - i + 1;
        i = j;
    }
    return std::min(limit, length - 1);
}

void fillText(UIElement* element, const char* text, float progress, int32_t count) {
    if (!element || !text || !*text || progress <= 0.0f) return;
    WorkText full;
    decode(text, full);
    // A script's count and progress: a progress that is no number counts as whole, and no more characters are
    // shown than the text has.
    const double fraction = progress < 1.0f ? progress : 1.0;
    // Rounds down: a count of 10 at progress 0.25 shows 2.
    const auto visible = static_cast<int32_t>(static_cast<double>(count) * fraction);
    const int32_t shown = positionOfVisible(full.chars, full.length, std::min(visible, full.length));
    // Also catches the negative positions that an empty text or a negative count yields, before
    // shown - 1 is used as an index.
    if (shown <= 0 || full.length == 0) return;

    WorkText part;
    std::copy(full.chars, full.chars + shown, part.chars);
    part.chars[shown] = 0;
    const uint32_t lastShown = part.chars[shown - 1];
    if (lastShown == ' ' || lastShown == '\n') {
        show(element, part.chars);
        return;
    }
    // The shown part followed by the rest of the word it cuts.
    WorkText word;
    // With "hello world" cut at 8, end moves to 11, so word holds the whole text and part holds
    // "hello wo".
    int32_t end = shown;
    while (end < full.length && full.chars[end] != ' ' && full.chars[end] != '\n') ++end;
    std::copy(full.chars, full.chars + end, word.chars);
    word.chars[end] = 0;
    show(element, word.chars);
    // The height has to be read before part replaces the text, since getSize measures what the
    // element shows at that moment.
    const float wordHeight = element->getSize().y;
    show(element, part.chars);
    // Equal height means the finished word adds no line, and part is already on display.
    if (wordHeight <= element->getSize().y) return;
    // Turns the last space before the cut into a line break, "hello\nwo" in the example. Without
    // such a space part stays as shown.
    for (int32_t i = shown - 1; i > 0; --i) {
        if (part.chars[i] != ' ') continue;
        part.chars[i] = '\n';
        show(element, part.chars);
        return;
    }
}

}  // namespace rich_text
