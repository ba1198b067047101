#pragma once

// The game's constant tables for the scripts (StarBase.modeOwn, Building.btWall, units.utMarine ...).
namespace game_constants {

// Appends every constant to the registry "enums", in the order the tables are listed.
void registerAll();

}  // namespace game_constants
