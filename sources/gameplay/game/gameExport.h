#pragma once

// The game's script interface, registered in one fixed order into the binder's registries.
namespace game_export {

// The rows of the floors above the scene, which the interface registers at their places in its order; a row
// left out is skipped (the scene's own tests run without the pages).
struct UpperRows {
    void (*popupQueueFunctions)() = nullptr;
    void (*pageClassAndPublisher)() = nullptr;
};

// Once per run, before the first script state is made: every later state takes the same rows from the registries.
// A later call adds only the upper rows that it brings and that are not in yet, at their places in the order.
void registerAll(const UpperRows& upper = {});

}  // namespace game_export
