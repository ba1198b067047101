#pragma once

// The renderer, the sound device and the interface for a fuzz target whose scripts reach them: the shell's OpenGL ES
// view on Mesa EGL (no display) with the renderer, the fonts, the sprite shaders and debug drawing; OpenAL Soft's
// loopback device (nothing plays until rendered) with the sound loader, music and the configuration's game sounds;
// the resource loader, the page manager, the element tree, the texture cache, game sprites on the effect queues with
// their affector pools, and the own base's border (without a scene it has no sprites). Started once per process,
// after the game session; shut down at the exit in the reverse order.

#include <unordered_set>

namespace lifetime {
class Registered;
}

namespace fuzz_support {

// Starts them once; false when the screen or the sound device cannot start.
bool startScreenAndSound();

// What the scripts made during one input, dropped after it, so that the next input starts from the same engine:
// the game sounds, the game sprites of the effect queues and their templates, the elements, listeners and sprites
// that were not standing before, the materials' script references, and the border, made afresh.
class MadeForScripts {
public:
    // Remembers what stands before the input.
    void mark();
    // Ends what the input made (after its script state closed) and sweeps the graveyard.
    void drop();

private:
    std::unordered_set<const lifetime::Registered*> mStanding;
};

}  // namespace fuzz_support
