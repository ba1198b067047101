// Random bytes as a font file of the data (or of an archive, which hands the same bytes over): the text renderer
// loads it through FreeType and draws a text of several scripts with it, at a size taken from the input.
#include <cstdint>
#include <cstring>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "fuzz/support/fuzz_storage.h"
#include "fuzz/support/played_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz_support::startGameSession();
    if (!ready || size < 2 || size > (1u << 20)) return 0;
    const int32_t fontSize = 1 + data[0] % 96;
    if (!fuzz_support::storage().write(file::stData, "fonts/fuzz.ttf", data + 1, size - 1)) return 0;
    // Fonts are never unloaded one by one: a fresh renderer for each input.
    zev_freetype::init();
    if (zev_freetype::loadFont("fuzz", "fonts/fuzz.ttf")) {
        TextRenderParams params;
        params.text = "Base \xC3\xA9t\xC3\xA9 \xD0\x91\xD0\xB0\xD0\xB7\xD0\xB0 \xE5\x9F\xBA\xE5\x9C\xB0 \xF0\x9F\x9A\x80 A\tB\nC";
        params.fontName = "fuzz";
        params.fontSize = fontSize;
        params.maxWidth = 128;
        params.maxHeight = 64;
        TextRenderResult result;
        if (zev_freetype::renderText(params, nullptr, 0, result)) zev_free(result.pixels);
    }
    zev_freetype::shutdown();
    return 0;
}
