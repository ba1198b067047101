#pragma once

// 3D animations and their pool.
class Anim {
public:
    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
};
