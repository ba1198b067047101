#pragma once

#include <cstdint>
#include <string>

#include "ZEVEngine/native/core/platform.h"

namespace host {

// Hook of platform::renderText: draws the text with a system font into premultiplied RGBA, in the caller's
// buffer when it is large enough, else in a new zev_malloc block the caller frees. False, with the result
// untouched, for a missing record, an unknown font, an empty text or a failed allocation. A font that cannot be
// made is logged once per name and size.
bool renderText(const TextRenderParams* params, void* memory, uint32_t memorySize, TextRenderResult* result);
// The same for the shell's own texts, in the face font_faces::shellFace chooses for the font's name.
bool renderShellText(const TextRenderParams* params, void* memory, uint32_t memorySize, TextRenderResult* result);

// The width in points of one line of UTF-8 text in the shell's face for the font; 0 when no face opens.
float measureTextWidth(const std::string& text, const std::string& fontName, uint32_t fontSize);

// The code points of a UTF-8 text; an encoded character that is no Unicode scalar (a surrogate, a value beyond
// U+10FFFF) becomes a space, a byte that begins no whole character U+FFFD.
std::u32string cleanCodePoints(const std::string& utf8);

}  // namespace host
