#pragma once

// Set-up of sprites recoloured by a colour matrix.
class SSISpriteColorMatrix {
public:
    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
};
