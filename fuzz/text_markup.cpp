// libFuzzer target: UTF-8 text through the decoder, the attribute markup and the right-to-left runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/text/details/TextAttr.h"
#include "ZEVEngine/native/graphics/text/details/TextLayout.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"

// Decodes the input into code points, parses their markup, reverses the right-to-left runs and
// then looks up the style and rectangle at each remaining index. Inputs over 65536 bytes are
// skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint32_t> codePoints;
    const char* cursor = text.c_str();
    while (const uint32_t c = zev_freetype::decodeUtf8(cursor)) codePoints.push_back(c);
    // Decoding stops at the first zero without storing it, so the list gets its end mark here;
    // bytes after an embedded zero are not reached.
    codePoints.push_back(0);
    std::vector<TextAttr> attrs;
    text_attr::parse(codePoints, attrs);
    text_layout::reverseRightToLeftRuns(codePoints);
    const TextStyle base{nullptr, 20, 0};
    volatile int32_t sink = 0;
    for (int32_t i = 0; i < int32_t(codePoints.size()); ++i) {
        sink = sink + text_attr::styleAt(attrs, i, base).size;
        if (text_attr::rectAt(attrs, i)) sink = sink + 1;
    }
    return 0;
}
