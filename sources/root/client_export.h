#pragma once

// The client's whole script interface: the scene's with everything below it, then the pages' and the root's rows.
namespace client_export {

// Once per run, before the first script state is made; later calls do nothing.
void registerAll();

}  // namespace client_export
