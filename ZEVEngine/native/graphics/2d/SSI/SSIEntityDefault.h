#pragma once

// Set-ups of 3D entities, one per entity shader slot.
class SSIEntityDefault {
public:
    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
};
