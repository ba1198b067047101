#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include "ZEVEngine/native/tools/simple_string.h"

// One loaded font: its FreeType face over the file's bytes, which live as long as the face.
struct FontInfo {
    static constexpr uint32_t kMaxName = 63;

    int32_t index = 0;  // position in load order
    SimpleString<kMaxName + 1> name;
    FT_Face face = nullptr;
    void* data = nullptr;
    SimpleString<256> path;
};

// The FreeType library and the fonts, in load order; fonts are never unloaded singly.
namespace fonts {

bool initLibrary();
bool isInitialised();
// Frees every font and the library.
void shutdown();
bool load(const char* name, const char* path);
FontInfo* find(const char* name);
// Sets the character size in pixels; false (logged) on a FreeType error.
bool setCharSize(FontInfo* font, int32_t size);
// The glyph index of the code point in the font; else the first font in load order that has it (font and index
// change); else the index stays 0.
uint32_t glyphIndex(FontInfo*& font, uint32_t codePoint);
// Ascender and descender (as a positive depth) of the font's current size, in pixels.
int32_t ascender(const FontInfo* font);
int32_t descender(const FontInfo* font);

}  // namespace fonts
