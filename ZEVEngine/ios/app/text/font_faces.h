#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>

// The system's fonts through fontconfig and FreeType: faces found by name, and a face for a character that the
// chosen font lacks. Faces are opened once and kept for the run; calls are serialised.
namespace host::font_faces {

// The face of the system font of that name, or null when the system has no such font: the name must be a
// family, full or PostScript name of an installed font (case and spaces ignored), or one of the generic names
// "system", "sans-serif", "serif" and "monospace".
FT_Face findFace(const std::string& name);
// The face for the shell's own texts (the loading caption, alerts, the text field): the font of that name, else
// the installed face nearest to it that FreeType opens (fontconfig's order), else the font bundled with the data;
// null only when none of them opens.
FT_Face shellFace(const std::string& name);
// The font file shipped with the data that the shell's texts fall back to.
void setBundledFont(const std::string& path);
// A face that can draw the character, preferring face; face itself when none can.
FT_Face faceFor(FT_Face face, uint32_t codePoint);
// The lock that every use of the faces holds.
void lock();
void unlock();

class Lock {
public:
    Lock() { lock(); }
    ~Lock() { unlock(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

}  // namespace host::font_faces
