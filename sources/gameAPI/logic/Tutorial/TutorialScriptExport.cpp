/*
 * Gives Lua scripts three classes of static functions over the tutorial of the loaded base.
 * Wrappers in the unnamed namespace look the tutorial up again on every call, pass the arguments
 * on, and answer a fixed neutral value when no base is loaded, so a script may call them at any
 * time. The export functions at the end bind these wrappers to the names that scripts use. No
 * state is kept here: themes, steps and flags live in the Tutorial object owned by the base.
 */
#include "sources/gameAPI/logic/Tutorial/TutorialScriptExport.h"

#include <string>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

using gameAPI::Tutorial;

// The loaded base's tutorial; every row answers its neutral value while no base is loaded.
Tutorial* tutorial() {
    // Scripts can outlive a base, so the pointer is fetched anew for each call and should not be
    // stored between calls. Null here is what sends the wrappers below to their neutral answers.
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getTutorial() : nullptr;
}

bool isActive() { return tutorial() && tutorial()->isActive(); }
void setVideoAdsDisabled(bool disabled) {
    if (Tutorial* t = tutorial()) t->setVideoAdsDisabled(disabled);
}
// False covers both no loaded base and a refusal by the tutorial; a script cannot tell the two
// apart.
bool addNecessaryResources(int32_t crystals, int32_t titan, int32_t energy) {
    Tutorial* t = tutorial();
    return t && t->addNecessaryResources(crystals, titan, energy);
}
// Goes to a static function of Building, so unlike its neighbours it takes effect without
// consulting the loaded base.
void setBuildingIgnoreDamageRestrictions(bool ignore) { gameAPI::Building::setIgnoreDamageRestrictions(ignore); }

int32_t getNumThemes() { return tutorial() ? tutorial()->getNumThemes() : 0; }
// Without a base the answer is -1, the same as for an unknown name, so scripts need only one
// check.
int32_t getThemeIndex(const char* name) { return tutorial() ? tutorial()->getThemeIndex(name) : -1; }
// The fallback 0 lies below the count a new theme starts with, which is 1.
int32_t getThemeCompleteSteps(int32_t index) { return tutorial() ? tutorial()->getThemeCompleteSteps(index) : 0; }
bool isThemeComplete(int32_t index) { return tutorial() && tutorial()->isThemeComplete(index); }
int32_t addNewTheme(const char* name) { return tutorial() ? tutorial()->addNewTheme(name) : -1; }
// True does not prove that something was sent: an unchanged or lower count also succeeds. False
// means no base or a bad index.
bool setThemeCompleteSteps(int32_t index, int32_t steps) {
    return tutorial() && tutorial()->setThemeCompleteSteps(index, steps);
}
bool setThemeComplete(int32_t index, bool complete) {
    return tutorial() && tutorial()->setThemeComplete(index, complete);
}
// With no base the caller's own default comes back, just as it does for a missing theme or value.
int32_t getThemeParamInt(int32_t index, const char* name, int32_t def) {
    return tutorial() ? tutorial()->getThemeParamInt(index, name, def) : def;
}
bool getThemeParamBool(int32_t index, const char* name, bool def) {
    return tutorial() ? tutorial()->getThemeParamBool(index, name, def) : def;
}
std::string getThemeParamString(int32_t index, const char* name, const char* def) {
    // Building a std::string from a null pointer is undefined, so a null default becomes an empty
    // text in this branch.
    return tutorial() ? tutorial()->getThemeParamString(index, name, def) : std::string(def ? def : "");
}
bool setThemeParamInt(int32_t index, const char* name, int32_t value) {
    return tutorial() && tutorial()->setThemeParamInt(index, name, value);
}
bool setThemeParamBool(int32_t index, const char* name, bool value) {
    return tutorial() && tutorial()->setThemeParamBool(index, name, value);
}
bool setThemeParamString(int32_t index, const char* name, const char* value) {
    return tutorial() && tutorial()->setThemeParamString(index, name, value);
}
void setTutorialComplete() {
    if (Tutorial* t = tutorial()) t->setTutorialComplete();
}
void resetBaseToDefault() {
    if (Tutorial* t = tutorial()) t->resetBaseToDefault();
}
void tutorialRemoveBuilding(int32_t uid) {
    if (Tutorial* t = tutorial()) t->tutorialRemoveBuilding(uid);
}
// Not a pure query: asking may add the module theme and send it to the server when it is missing.
bool needTutor1() { return tutorial() && tutorial()->needModuleTutorStage1(); }
bool needTutor2() { return tutorial() && tutorial()->needModuleTutorStage2(); }

// Reads the mode from the base itself, since the answer depends on whose base is shown and not on
// lesson progress. With no base it is false.
bool isCanSkip() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base && base->getMode() == gameAPI::modeOwn;
}

}  // namespace

namespace tutorial_export {

void exportHelperClass() {
    using T = TutorialHelper;
    // The quoted names are what scripts call, so renaming one breaks them, while the C++ functions
    // can be renamed freely. The two getInfo functions are bound straight to Tutorial because they
    // are static and need no base.
    luaExportClass<T>({
        {"isActive", luaStaticMethod<T, &isActive>},
        {"setVideoAdsDisabled", luaStaticMethod<T, &setVideoAdsDisabled>},
        {"addNecessaryResources", luaStaticMethod<T, &addNecessaryResources>},
        {"getInfo_getReferenceNumMissions", luaStaticMethod<T, &Tutorial::getInfo_getReferenceNumMissions>},
        {"getInfo_getReferenceMissionName", luaStaticMethod<T, &Tutorial::getInfo_getReferenceMissionName>},
        {"setBuildingIgnoreDamageRestrictions", luaStaticMethod<T, &setBuildingIgnoreDamageRestrictions>},
    });
}

void exportManagerClass() {
    using T = TutorialManagerHelper;
    // Themes are addressed by index in these functions; a script gets that index from
    // getThemeIndex or addNewTheme and should check for -1 before using it.
    luaExportClass<T>({
        {"getNumThemes", luaStaticMethod<T, &getNumThemes>},
        {"getThemeIndex", luaStaticMethod<T, &getThemeIndex>},
        {"getThemeCompleteSteps", luaStaticMethod<T, &getThemeCompleteSteps>},
        {"isThemeComplete", luaStaticMethod<T, &isThemeComplete>},
        {"addNewTheme", luaStaticMethod<T, &addNewTheme>},
        {"setThemeCompleteSteps", luaStaticMethod<T, &setThemeCompleteSteps>},
        {"setThemeComplete", luaStaticMethod<T, &setThemeComplete>},
        {"getThemeParamInt", luaStaticMethod<T, &getThemeParamInt>},
        {"getThemeParamBool", luaStaticMethod<T, &getThemeParamBool>},
        {"getThemeParamString", luaStaticMethod<T, &getThemeParamString>},
        {"setThemeParamInt", luaStaticMethod<T, &setThemeParamInt>},
        {"setThemeParamBool", luaStaticMethod<T, &setThemeParamBool>},
        {"setThemeParamString", luaStaticMethod<T, &setThemeParamString>},
        {"setTutorialComplete", luaStaticMethod<T, &setTutorialComplete>},
        {"resetBaseToDefault", luaStaticMethod<T, &resetBaseToDefault>},
        {"tutorialRemoveBuilding", luaStaticMethod<T, &tutorialRemoveBuilding>},
        {"isCanSkip", luaStaticMethod<T, &isCanSkip>},
    });
}

void exportModuleHelperClass() {
    using T = TutorialModuleHelper;
    // needTutor1 and needTutor2 stand for stages 1 and 2 of the module tutorial; at most one is
    // true at a time, as stage 2 waits for stage 1.
    luaExportClass<T>({
        {"needTutor1", luaStaticMethod<T, &needTutor1>},
        {"needTutor2", luaStaticMethod<T, &needTutor2>},
    });
}

}  // namespace tutorial_export
