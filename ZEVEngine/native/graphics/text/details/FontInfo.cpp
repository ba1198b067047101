/*
 * Keeps the FreeType library and the fonts opened from memory in two globals that every function
 * here shares. initLibrary has to succeed before load, and shutdown releases everything and allows
 * a new start. The pixel size is state of the face, not of the caller, so setCharSize must precede
 * any reading of ascender or descender that depends on it.
 */
#include "ZEVEngine/native/graphics/text/details/FontInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace fonts {
namespace {

FT_Library gLibrary = nullptr;
std::vector<std::unique_ptr<FontInfo>> gFonts;

// The default pixel size of a new face.
constexpr FT_UInt kDefaultPixelSize = 36;

}  // namespace

bool initLibrary() {
    if (gLibrary) {
        ZEV_LOG_INFO("Freetype library is already initialized!\n");
        return false;
    }
    if (FT_Init_FreeType(&gLibrary) != 0) {
        gLibrary = nullptr;
        ZEV_LOG_ERROR("Couldn't initialize Freetype library\n");
        return false;
    }
    return true;
}

bool isInitialised() { return gLibrary != nullptr; }

// FreeType reads a memory face straight from the given buffer, so each face is closed before its
// bytes are freed, and the library goes last. Every FontInfo pointer handed out by find or
// glyphIndex dangles afterwards.
void shutdown() {
    for (const std::unique_ptr<FontInfo>& font : gFonts) {
        FT_Done_Face(font->face);
        zev_free(font->data);
    }
    gFonts.clear();
    if (gLibrary) FT_Done_FreeType(gLibrary);
    gLibrary = nullptr;
}

bool load(const char* name, const char* path) {
    if (!name || !path) {
        ZEV_LOG_ERROR("loadFont: font name is empty\n");
        return false;
    }
    if (!gLibrary) {
        ZEV_LOG_ERROR("loadFont: FreeType not inited");
        return false;
    }
    if (find(name)) {
        ZEV_LOG_WARNING("loadFont: font '%s' already loaded", name);
        return false;
    }
    uint32_t size = 0;
    char* data = file::readData(file::stData, path, &size);
    if (!data) {
        ZEV_LOG_ERROR("loadFont: couldn't load data for font '%s'\n", name);
        return false;
    }
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(gLibrary, reinterpret_cast<const FT_Byte*>(data), FT_Long(size), 0, &face);
    if (error != 0) {
        ZEV_LOG_ERROR("loadFont: couldn't load font '%s' with error '%i'\n", name, int(error));
        // Until the FontInfo takes the buffer over, a failed load has to free it here.
        zev_free(data);
        return false;
    }
    // A font without a Unicode charmap is still kept; only a message is logged.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        ZEV_LOG_INFO("loadFont: font '%s' doesn't support unicode\n", name);
    }
    FT_Set_Pixel_Sizes(face, 0, kDefaultPixelSize);
    auto font = std::make_unique<FontInfo>();
    // Taken before the push, so it equals the font's position in gFonts.
    font->index = int32_t(gFonts.size());
    font->name.assign(name, std::min<uint32_t>(uint32_t(std::strlen(name)), FontInfo::kMaxName));
    font->face = face;
    font->data = data;
    font->path.assign(path, std::min<uint32_t>(uint32_t(std::strlen(path)), 255));
    gFonts.push_back(std::move(font));
    return true;
}

FontInfo* find(const char* name) {
    if (!name) return nullptr;
    for (const std::unique_ptr<FontInfo>& font : gFonts) {
        if (font->name == name) return font.get();
    }
    return nullptr;
}

bool setCharSize(FontInfo* font, int32_t size) {
    // FreeType wants 26.6 fixed point, so 36 becomes 2304; with both resolutions 0 it assumes 72
    // dpi, where one point is one pixel.
    const FT_Error error = FT_Set_Char_Size(font->face, 0, FT_F26Dot6(size) * 64, 0, 0);
    if (error != 0) {
        ZEV_LOG_ERROR("FT_Set_Char_Size error: '%d' font size is '%d', fontName is '%s'\n", int(error), int(size),
                      font->name.c_str());
        return false;
    }
    return true;
}

// Index 0 is FreeType's missing glyph, hence the search goes on when a face answers 0. A null font
// goes straight to the search, and the caller's font stays as it was if no face has the code
// point.
uint32_t glyphIndex(FontInfo*& font, uint32_t codePoint) {
    if (font) {
        if (const FT_UInt index = FT_Get_Char_Index(font->face, codePoint)) return index;
    }
    for (const std::unique_ptr<FontInfo>& other : gFonts) {
        if (const FT_UInt index = FT_Get_Char_Index(other->face, codePoint)) {
            font = other.get();
            return index;
        }
    }
    return 0;
}

int32_t ascender(const FontInfo* font) { return int32_t(font->face->size->metrics.ascender >> 6); }

// FreeType's descender is negative below the baseline. The shift rounds down before the sign is
// turned, so the depth rounds up: -500 gives -8, then 8.
int32_t descender(const FontInfo* font) { return int32_t(-(font->face->size->metrics.descender >> 6)); }

}  // namespace fonts
