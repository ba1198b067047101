#pragma once

// Set-up of ordinary sprites: the "sprite" shader.
class SSISpriteDefault {
public:
    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
};
