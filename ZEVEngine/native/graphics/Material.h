#pragma once

// Materials: a texture and its rectangle, registered by name.
class Material {
public:
    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
};
