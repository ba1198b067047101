#pragma once

// Set-up of static sprite batches.
class SSISpriteBatching {
public:
    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
};
