#pragma once

// Global script functions between the game's kinds and their configuration names and protocol values,
// and the reference missions.
namespace type_names_export {

// The twelve type-name and info functions, in their order.
void exportFunctions();
// heroPad_getdetectionRadius.
void exportHeroPadFunction();

}  // namespace type_names_export
