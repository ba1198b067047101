#pragma once

// Game sounds made from templates, kept in the active list while they play.
class GameSound {
public:
    static void init();
    static void shutdown();
};
