#pragma once

// Sprites drawn with a mesh of their own, and their pool.
class MeshSprite {
public:
    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
};
