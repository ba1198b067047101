#pragma once

// Hands the platform's audio session to the engine's sound back-end.
void installAudioSession();
