#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The tutorial record: whether the tutorial runs.
class Tutorial {
public:
    explicit Tutorial(StarBase* starBase) : mStarBase(starBase) {}

    // Outside attack mode the answer's tutorial (when present), in attack mode the attack data's.
    bool load(const game_logic::profile_data::ProfileData& info);
    bool isRunning() const { return mRunning; }

    // The lessons by name, in the order of creation.
    int32_t getNumThemes() const { return static_cast<int32_t>(mThemes.size()); }
    const char* getThemeName(int32_t index) const;
    // -1 for an unknown or empty name.
    int32_t getThemeIndex(const char* name) const;
    bool isThemeComplete(int32_t index) const;
    // The index of the new (or existing) theme; -1 for an empty name.
    int32_t addNewTheme(const char* name);
    bool setThemeComplete(int32_t index, bool complete);
    // While the tutorial runs, tops up each amount of at least 1.
    void addNecessaryResources(int32_t crystals, int32_t titan, int32_t energy);

private:
    struct Theme {
        std::string name;
        bool complete = false;
    };
    bool isTheme(int32_t index) const;

    StarBase* mStarBase;
    bool mRunning = false;
    std::vector<Theme> mThemes;
};

}  // namespace gameAPI
