#pragma once

// The profiler's texts drawn as text sprites on the topmost layer; installed while the renderer runs.
namespace profiler_sprites {

void install();
// Removes the sprites still shown and takes the profiler's sprites away.
void uninstall();

}  // namespace profiler_sprites
