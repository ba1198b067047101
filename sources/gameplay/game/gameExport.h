#pragma once

// The script interface up to the scene (the engine's, the model's, then the scene's own rows), registered in one
// fixed order into the binder's registries; the pages and the root add theirs after it.
namespace game_export {

// Once per run, before the first script state is made; later calls do nothing.
void registerAll();

}  // namespace game_export
