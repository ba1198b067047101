#pragma once

// An element of the user-interface tree.
class UIElement {
public:
    static void init();
    static void shutdown();
};
