#pragma once

// The game root's global script functions.
namespace root {

void exportScriptFunctions();

}  // namespace root
