#pragma once

// The model's own part of the script interface (advisors, army lookups, shops, corporation, tutorial, the online
// features, actions, news, surfaces and services), registered in one fixed order into the binder's registries.
namespace model_export {

// Once per run, before the first script state is made; later calls do nothing.
void registerAll();

}  // namespace model_export
