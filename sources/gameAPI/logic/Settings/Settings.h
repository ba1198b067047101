#pragma once

#include <cstdint>

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The player's language as the server keeps it.
class Settings {
public:
    explicit Settings(StarBase* starBase);

    // The stored language wins over the engine's; without one the engine's language is kept.
    bool load(const game_logic::profile_data::ProfileData* info);
    bool applyLanguage(int32_t language);
    // Applies the language and sends it; a choice made before the base starts is sent when it starts.
    bool setLanguage(int32_t language);
    int32_t getLanguage() const;
    void sendLanguage();
    // The base has started: sends a language chosen before.
    void onBaseStarted();
    bool isLoaded() const { return mLoaded; }

private:
    StarBase* mStarBase;
    bool mLoaded = false;
    bool mSendPending = false;
};

}  // namespace gameAPI
