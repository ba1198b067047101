#pragma once

// Whether the texture lookup prefers the "@2x" variants, decided once at start-up from the renderer's content scale.
namespace TextureMode {

// Turns the "@2x" preference on when the content scale is 2 (within 0.001). Answers true.
bool init();
void start();
void shutdown();

// The lookup tries "@2x" variants first.
bool need2xUI();
// There are no half-size variants.
bool canUse05x();

}  // namespace TextureMode
