#pragma once

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {
class StarBase;
}

// The profile layer: builds the one star base from a profile answer and keeps it as the current one.
namespace gameAPI::profile {

// The current star base; null while none is loaded.
StarBase* getStarBase();
// The current attack was requested as a revenge.
bool isRevenge();
void setRevenge(bool revenge);
// Destroys the current base, builds the new one from the answer, keeps it and starts the action channel.
StarBase* createStarBase(game_logic::profile_data::ProfileData& answer);
// Stops the action channel and destroys the current base.
void releaseStarBase();

}  // namespace gameAPI::profile
