#pragma once

// Text rendering with FreeType: the font library and the font table.

namespace zev_freetype {

// Called once by engine start-up; the font library and its fonts come with the text renderer.
void init();
void shutdown();

}  // namespace zev_freetype
