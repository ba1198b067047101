#pragma once

// Sprites: the pool and the layer-sorted list the renderer draws.
class Sprite {
public:
    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
};
