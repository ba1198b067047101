#pragma once

// Sound loaders: sound files turned into PCM samples, recycled through a free list.
class SoundLoader {
public:
    static void init();
    static void shutdown();
};
