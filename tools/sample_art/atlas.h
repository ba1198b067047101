#pragma once

#include <string>
#include <vector>

#include "tools/sample_art/canvas.h"

// Packs named pictures into one power-of-two picture, row by row, and writes it with the property list the
// material loader reads beside it: "frames" (per name its "x", "y", "width", "height") and "texture" (its size).
namespace sample_art {

struct NamedPicture {
    std::string name;
    Canvas picture;
};

// Writes "<folder>/<name>.png" and "<folder>/<name>.plist"; false when a file could not be written.
bool writeAtlas(const std::vector<NamedPicture>& pictures, const std::string& folder, const std::string& name);

}  // namespace sample_art
