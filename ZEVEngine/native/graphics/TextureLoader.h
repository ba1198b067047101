#pragma once

// Finds texture files by name and decodes them.
class TextureLoader {
public:
    // Module start and end, run by render::init and render::shutdown.
    static void init();
    static void shutdown();
    // The extension tried first (at most 7 characters); ".png" until the platform shell sets its own.
    static void setPreferredExtension(const char* extension);
    static const char* getPreferredExtension();
};
