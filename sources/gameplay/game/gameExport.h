#pragma once

// The game's script interface, registered in one fixed order into the binder's registries.
namespace game_export {

// Once per run, before the first script state is made; later calls do nothing.
void registerAll();

}  // namespace game_export
