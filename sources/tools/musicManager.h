#pragma once

// The game's layer over the engine's music: track names become paths under "media/music", the track already
// playing is not started again, volume and stop are forwarded.
namespace musicManager {

void init();
void shutdown();

// Cross-fades to the track over 0.5 s unless it is the current one.
void playTrack(const char* name, bool loop);
float getVolume();
void setVolume(float volume);
void stop();
// The volume of "game.musicVolume" in "config" (a percentage; 100 when it holds no number), 1.0 without the key.
void unmute();
// The full path of the last track started here ("" before any).
const char* getCurrentTrack();

}  // namespace musicManager
