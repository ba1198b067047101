#pragma once

#include <vector>

#include "tools/sample_art/atlas.h"

// The sample game's own pictures, one list per atlas. Plain shapes and colours: every building type has its own
// colour, and a higher level band stands taller with more stripes.
namespace sample_art {

constexpr int32_t kLevelBands = 3;

// "building_<type>_<band>" for every building type (the antimatter variants share their type's picture), band 1 ... 3.
std::vector<NamedPicture> buildingPictures();
// Turrets ("turret_<kind>"), units ("unit_ground", "unit_vehicle", "unit_air"), "hero", projectiles
// ("shot_<kind>"), garbage ("garbage_<kind>"), decorations ("decoration_<kind>"), the selection marker and bars.
std::vector<NamedPicture> scenePictures();
// The HUD's frames ("panel", "bar"), buttons ("button_<colour>" and "button_<colour>_pressed") and icons
// ("icon_<name>").
std::vector<NamedPicture> hudPictures();
// The loading picture shown before the first page, 1024 x 768.
Canvas loadingPicture();

}  // namespace sample_art
