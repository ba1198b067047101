// One glyph through the shell's platform text rendering (font lookup, layout, an RGBA bitmap of its own) next to
// raw FreeType rendering the same glyph of the same font into its coverage bitmap: `vs_freetype` = ours / raw
// time per glyph, goal at most 2.0.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <functional>
#include <string>

#include "ZEVEngine/ios/app/text/font_faces.h"
#include "ZEVEngine/ios/app/text/platform_text.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace {

constexpr char32_t kGlyph = U'\u3042';
constexpr uint32_t kSize = 24;
constexpr int kGlyphs = 2000;

// The file of the font fontconfig picks for the character, as the platform does.
std::string fontFileFor(char32_t c) {
    FcCharSet* charset = FcCharSetCreate();
    FcCharSetAddChar(charset, c);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    if (font && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<const char*>(file);
    if (font) FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(charset);
    return path;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kGlyphs; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlatformGlyphVsFreeType(benchmark::State& state) {
    TextRenderParams params{};
    params.text = "\xe3\x81\x82";
    params.maxWidth = 512;
    params.maxHeight = 512;
    params.fontName = "DejaVu Sans";
    params.fontSize = kSize;
    params.color = 0xffffff;
    TextRenderResult result{};
    // The same face the platform draws the glyph with, opened on a library of its own.
    FT_Face shellFace = host::font_faces::faceFor(host::font_faces::findFace("DejaVu Sans"), kGlyph);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    const std::string file = fontFileFor(kGlyph);
    FT_New_Face(library, file.c_str(), 0, &face);
    if (face && std::string(face->family_name) != shellFace->family_name) {
        state.SkipWithError("fontconfig and the platform chose different fonts");
        return;
    }
    FT_Set_Char_Size(face, 0, kSize * 64, 72, 72);
    if (!face) {
        state.SkipWithError("FreeType cannot open the glyph's font");
        return;
    }
    if (!host::renderText(&params, nullptr, 0, &result)) {
        state.SkipWithError("the platform cannot draw the glyph");
        return;
    }
    zev_free(result.pixels);

    double ours = 0.0;
    double raw = 0.0;
    for (auto _ : state) {
        ours += secondsOf([&] {
            host::renderText(&params, nullptr, 0, &result);
            benchmark::DoNotOptimize(result.pixels);
            zev_free(result.pixels);
        });
        raw += secondsOf([&] {
            FT_Load_Char(face, kGlyph, FT_LOAD_RENDER);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        });
    }
    state.counters["us_per_glyph"] = ours / state.iterations() / kGlyphs * 1e6;
    state.counters["freetype_us_per_glyph"] = raw / state.iterations() / kGlyphs * 1e6;
    state.counters["vs_freetype"] = ours / raw;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_PlatformGlyphVsFreeType)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
