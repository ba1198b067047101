#include "sources/gameAPI/logic/Tutorial/Tutorial.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {

namespace {
constexpr size_t kMaxThemeName = 31;
}

bool Tutorial::load(const game_logic::profile_data::ProfileData& info) {
    const game_logic::tutorial::Tutorial* record = nullptr;
    if (mStarBase->getMode() == StarBase::modeAttack) {
        if (info.attack_mode_data().has_tutorial()) record = &info.attack_mode_data().tutorial();
    } else if (info.has_tutorial()) {
        record = &info.tutorial();
    }
    mThemes.clear();
    if (!record) return true;
    mRunning = !record->tutorial_complete();
    for (const auto& theme : record->themes())
        mThemes.push_back({theme.tutorial_name().substr(0, kMaxThemeName), theme.is_complete()});
    return true;
}

bool Tutorial::isTheme(int32_t index) const {
    if (index >= 0 && index < getNumThemes()) return true;
    ZEV_ASSERT(!"Invalid tutorial theme index!");
    return false;
}

const char* Tutorial::getThemeName(int32_t index) const { return isTheme(index) ? mThemes[index].name.c_str() : ""; }

int32_t Tutorial::getThemeIndex(const char* name) const {
    if (!name || !*name) return -1;
    for (int32_t i = 0; i < getNumThemes(); ++i)
        if (mThemes[i].name == std::string(name, strnlen(name, kMaxThemeName))) return i;
    return -1;
}

bool Tutorial::isThemeComplete(int32_t index) const { return isTheme(index) && mThemes[index].complete; }

int32_t Tutorial::addNewTheme(const char* name) {
    if (!name || !*name) return -1;
    const int32_t existing = getThemeIndex(name);
    if (existing >= 0) return existing;
    mThemes.push_back({std::string(name, strnlen(name, kMaxThemeName)), false});
    return getNumThemes() - 1;
}

bool Tutorial::setThemeComplete(int32_t index, bool complete) {
    if (!isTheme(index)) return false;
    mThemes[index].complete = complete;
    return true;
}

void Tutorial::addNecessaryResources(int32_t crystals, int32_t titan, int32_t energy) {
    if (!mRunning) return;
    const char* reason = "tutorial add necessary resources";
    if (crystals >= 1) mStarBase->addCrystals(crystals, reason);
    if (titan >= 1) mStarBase->addResource(resources::rtTitan, titan);
    if (energy >= 1) mStarBase->addResource(resources::rtEnergy, energy);
}

}  // namespace gameAPI
