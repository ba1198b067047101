#pragma once

// Background music: one track at a time, a new one replacing the old by a cross-fade. Tracks stream through the
// sound manager; the end of a track that does not loop posts EVENT_MUSIC_TRACK_FINISHED with its name.

namespace music {

constexpr float kSilenceRelease = 5.0f;  // seconds at volume 0 before the sources are released

void init();
void shutdown();

// Plays folder + "/" + name (the folder may be empty), cross-fading over fadeTime seconds; at volume 0 the
// track is only remembered. False for bad arguments, without a sound manager, or when the track can't play.
bool play(const char* name, const char* folder, bool loop, float fadeTime);
bool isPaused();
void setPaused(bool paused);
float getVolume();
// From 0 to above 0 the remembered track starts again.
void setVolume(float volume);
// Volume 0 and both sources released; the names stay.
void stop();

}  // namespace music
