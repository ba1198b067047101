#pragma once

// Animated sprites and their pool.
class AnimSprite {
public:
    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
};
