#pragma once

// The engine's own script interface, registered in one fixed order into the binder's registries.
namespace luaZevEngineExport {

// Once per run, before the first script state is made; later calls do nothing.
void registerAll();

}  // namespace luaZevEngineExport
