#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The player's guided lessons (themes) on the loaded base: their steps, completion and small named values, sent
// to the server as "set_tutorial_info" on every change, and the tutorial-only operations on the base.
class Tutorial : public event::Listener {
public:
    static constexpr uint32_t kMaxThemeName = 31;
    static constexpr uint32_t kMaxTextValue = 39;

    explicit Tutorial(StarBase* starBase) : mStarBase(starBase) {}
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;
    virtual ~Tutorial();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    // The answer's tutorial (in attack mode the attack data's) and the tutorial PvP allowances.
    bool load(const game_logic::profile_data::ProfileData& info);
    bool isActive() const { return mIsActive; }
    bool isVideoAdsDisabled() const { return mIsVideoAdsDisabled; }
    void setVideoAdsDisabled(bool disabled) { mIsVideoAdsDisabled = disabled; }
    int32_t getPvpCountLeft() const { return mPvpCountLeft; }
    int32_t getPvpMaxWarPointsLeft() const { return mPvpMaxWarPointsLeft; }

    // The lessons by name, in the order of creation.
    int32_t getNumThemes() const { return static_cast<int32_t>(mThemes.size()); }
    const char* getThemeName(int32_t index) const;
    // -1 for an unknown or empty name.
    int32_t getThemeIndex(const char* name) const;
    int32_t getThemeCompleteSteps(int32_t index) const;
    bool isThemeComplete(int32_t index) const;
    // The new theme's index (sent at once); -1 for an empty or existing name.
    int32_t addNewTheme(const char* name);
    // A higher count is stored and sent; false only for a bad index.
    bool setThemeCompleteSteps(int32_t index, int32_t numSteps);
    // A changed flag is stored and sent; false only for a bad index.
    bool setThemeComplete(int32_t index, bool complete);

    // A theme's named value, or the default when the theme or the value does not exist.
    int32_t getThemeParamInt(int32_t index, const char* name, int32_t def) const;
    bool getThemeParamBool(int32_t index, const char* name, bool def) const;
    // The value's bytes up to its first zero, whatever its type.
    std::string getThemeParamString(int32_t index, const char* name, const char* def) const;
    // Creates or replaces the named value and sends the theme; false for a bad index or name, or a text that is
    // empty or longer than kMaxTextValue.
    bool setThemeParamInt(int32_t index, const char* name, int32_t value);
    bool setThemeParamBool(int32_t index, const char* name, bool value);
    bool setThemeParamString(int32_t index, const char* name, const char* value);

    // The module tutorial (theme "module_tutorial", added and sent when missing): stage 1 is due until its value
    // "stage1done" is set, stage 2 once stage 1 is done and until "stage2done" is set.
    bool needModuleTutorStage1();
    bool needModuleTutorStage2();

    // While the tutorial runs: adds every amount of at least 1 and queues "tutorial_add_necessary_resources",
    // or, when any of them cannot be added, nothing at all.
    bool addNecessaryResources(int32_t crystals, int32_t titan, int32_t energy);
    // Own mode: "set_tutorial_complete"; the tutorial stops.
    void setTutorialComplete();
    // Tells the offline tutorial, then (own mode) "set_hq_level".
    void resetBaseToDefault();
    // Own mode: "remove_building" with the UID; the model is left alone.
    void tutorialRemoveBuilding(int32_t uid);

    static int32_t getInfo_getReferenceNumMissions() { return 1; }
    // "tutorial01" for index 0; empty otherwise.
    static const char* getInfo_getReferenceMissionName(int32_t index);

    void onEvent(unsigned char event, void* data) override;

private:
    struct Theme {
        SimpleString<kMaxThemeName + 1> name;
        uint64_t startTime = 0;
        uint64_t lastTime = 0;
        int32_t completeSteps = 1;
        bool complete = false;
        std::vector<protocol::ActionParam> params;
    };
    bool isTheme(int32_t index) const;
    const protocol::ActionParam* findParam(int32_t index, const char* name) const;
    // The named value to set, appended when missing; null for a bad index or name.
    protocol::ActionParam* paramToSet(int32_t index, const char* name);
    void sendTheme(int32_t index) const;
    // The theme's index, the theme added first when missing.
    int32_t themeAdded(const char* name);

    StarBase* mStarBase;
    bool mIsVideoAdsDisabled = false;
    std::vector<Theme> mThemes;
    int32_t mPvpCountLeft = 0;
    int32_t mPvpMaxWarPointsLeft = 0;
    bool mIsActive = false;
};

}  // namespace gameAPI
