#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/core/platform.h"

// Text rendering with FreeType: fonts by name from the data storage, UTF-8 or 32-bit text with attribute markup,
// right-to-left runs, lines wrapped, cut or shrunk to fit, drawn as RGBA (alpha = glyph coverage).

namespace zev_freetype {

// An inline rectangle of the last rendered text, in bitmap pixels.
struct TextRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Called once by engine start-up and shutdown; shutdown frees the fonts and every cached glyph.
void init();
void shutdown();

// Loads a font file of the data storage under a name; `unused` is not read.
bool loadFont(const char* name, const char* path, int32_t unused = -1);
// Renders into buffer (bufferSize bytes) or, when that is too small, into a new zev_malloc block that the
// result reports and the caller then owns; a text of more than 16,384 characters, or a bitmap wider or taller than
// 4,096 pixels, is refused (logged). Main thread only.
bool renderText(const TextRenderParams& params, void* buffer, uint32_t bufferSize, TextRenderResult& result);
// The inline rectangles of the last render, in drawing order.
const std::vector<TextRect>& getRectList();
// One UTF-8 sequence at the cursor, which moves past it; 0 at the terminating zero, which it never passes.
uint32_t decodeUtf8(const char*& cursor);

}  // namespace zev_freetype
