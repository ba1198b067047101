/*
 * Keeps the tutorial's themes, each with its steps, completion flag and named parameters, and
 * reports their changes to the server. load rebuilds them from the part of the profile that fits
 * the base's mode; after that each setter changes one theme and sendTheme sends it whole. Themes
 * are addressed by index, and since they are only appended, an index holds until the next load.
 * While the tutorial is active the object listens for attack status changes and completes the
 * attack themes when an attack is finishing. It also grants resources and closes the tutorial
 * through actions of the base.
 */
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/services/offline_mode.h"

namespace gameAPI {

namespace {

// Codes of the base's tutorial actions. Themes go out under the first one, except in attack mode,
// where sendTheme uses a different call.
constexpr int32_t kSetTutorialInfoAction = 40;
constexpr int32_t kAddNecessaryResourcesAction = 41;
constexpr int32_t kRemoveBuildingAction = 42;
constexpr int32_t kSetTutorialCompleteAction = 43;
constexpr int32_t kSetHqLevelAction = 44;
// The themes that onEvent completes at the end of an attack; those that were not added are passed
// over.
const char* const kAttackThemes[] = {"TutorialAttack", "TutorialAttack2", "TutorialAttack3", "TutorialAttack4",
                                     "TutorialAttack5"};

// Cuts a name to kMaxThemeName characters. Stored names have all been through this, so a longer
// name has to be cut the same way before it is compared with them.
SimpleString<Tutorial::kMaxThemeName + 1> themeName(const char* name) {
    return {name, static_cast<uint32_t>(strnlen(name, Tutorial::kMaxThemeName))};
}

constexpr const char* kModuleTutorialTheme = "module_tutorial";

bool sameName(const char* a, const char* b) { return std::strncmp(a, b, sizeof(protocol::ActionParam::name)) == 0; }

// What remains of a configured limit, never below 0: with 5 allowed, 3 used leave 2 and 7 used
// leave 0. The comparison is made in 64 bits because a large unsigned count cast to int32_t could
// turn negative and pass as unused; after it the cast fits.
int32_t allowanceLeft(const char* key, uint32_t used) {
    const int32_t allowed = config_reader::document(ctAttack).getElemByPath(key).getInt(0);
    return static_cast<int64_t>(used) > allowed ? 0 : allowed - static_cast<int32_t>(used);
}

// A value as the profile stores it; false for an argument without a typed value.
bool paramFromProto(const game_logic::user_actions::StarBaseUserActionArg& arg, protocol::ActionParam& param) {
    const char* name = arg.name().c_str();
    // The first typed value present is taken, in the order int, float, bool, string.
    if (arg.has_int_value()) {
        param = protocol::ActionParam::makeInt(name, arg.int_value());
    } else if (arg.has_float_value()) {
        param = protocol::ActionParam::makeFloat(name, arg.float_value());
    } else if (arg.has_bool_value()) {
        param = protocol::ActionParam::makeBool(name, arg.bool_value());
    } else if (arg.has_string_value()) {
        // Text from the profile is cut to the limit, while setThemeParamString refuses text that
        // is too long.
        const std::string text = arg.string_value().substr(0, Tutorial::kMaxTextValue);
        param = protocol::ActionParam::makeString(name, text.c_str());
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The subscription holds a pointer to this object, so it has to go before the object does.
Tutorial::~Tutorial() { leaveBase(); }

// Also runs when nothing is subscribed, for example after setTutorialComplete or for a tutorial
// that was never active.
void Tutorial::leaveBase() { event::unsubscribe(EVENT_ATTACK_STATUS_CHANGED, this); }

// Replaces the earlier state as a whole. A profile without a tutorial is no failure: it leaves no
// themes and an inactive tutorial, and the battle allowances are still computed.
bool Tutorial::load(const game_logic::profile_data::ProfileData& info) {
    if (!mStarBase) {
        __zev_assert(__FILE__, __LINE__, "info && mStarBase");
        return false;
    }
    // An attack has its own tutorial record and battle count inside the same profile, so the mode
    // decides which pair is read.
    const bool attack = mStarBase->getMode() == gameAPI::modeAttack;
    const bool present = attack ? info.attack_mode_data().has_tutorial() : info.has_tutorial();
    mThemes.clear();
    mIsActive = false;
    if (!present) {
        ZEV_LOG_INFO("didn't get tutorial in mode: '%s'!\n", StarBase::getModeName(mStarBase->getMode()));
    } else {
        const auto& record = attack ? info.attack_mode_data().tutorial() : info.tutorial();
        for (const auto& descriptor : record.themes()) {
            Theme theme;
            theme.name = themeName(descriptor.tutorial_name().c_str());
            theme.startTime = descriptor.create_time();
            theme.lastTime = descriptor.update_time();
            // The bounds keep the value positive after the cast: 0 steps load as 1, and a count
            // above INT32_MAX becomes INT32_MAX.
            theme.completeSteps = static_cast<int32_t>(std::clamp<uint32_t>(descriptor.complete_steps(), 1, INT32_MAX));
            theme.complete = descriptor.is_complete();
            for (const auto& arg : descriptor.params()) {
                protocol::ActionParam param;
                // An argument without a typed value is dropped, so the getters later answer with
                // their default for it.
                if (paramFromProto(arg, param)) theme.params.push_back(param);
            }
            mThemes.push_back(std::move(theme));
        }
        mIsActive = !record.tutorial_complete();
    }
    const uint32_t played = attack ? info.attack_mode_data().pvp_battles_count() : info.pvp_count();
    // One battle count is held against two limits: with limits of 3 and 10 and 4 battles played, 0
    // and 6 are left.
    mPvpCountLeft = allowanceLeft("tutorial_pvp_count", played);
    mPvpMaxWarPointsLeft = allowanceLeft("tutorial_pvp_max_war_points", played);
    // Unsubscribing first keeps a repeated load from subscribing twice, and ends the old
    // subscription if the tutorial is no longer active.
    event::unsubscribe(EVENT_ATTACK_STATUS_CHANGED, this);
    if (mIsActive) event::subscribe(EVENT_ATTACK_STATUS_CHANGED, this);
    return true;
}

// Asserts on a bad index, so a caller that only wants to probe should look the theme up by name
// instead.
bool Tutorial::isTheme(int32_t index) const {
    if (index >= 0 && index < getNumThemes()) return true;
    ZEV_ASSERT(!"Invalid tutorial theme index!");
    return false;
}

// Points into the theme itself, so it may not outlive the next added theme or load.
const char* Tutorial::getThemeName(int32_t index) const { return isTheme(index) ? mThemes[index].name.c_str() : ""; }

// Null, empty and unknown names all give -1 without an assert, which lets themeAdded and onEvent
// use it as a plain test.
int32_t Tutorial::getThemeIndex(const char* name) const {
    if (!name || !*name) return -1;
    for (int32_t i = 0; i < getNumThemes(); ++i)
        if (std::strcmp(mThemes[i].name.c_str(), name) == 0) return i;
    return -1;
}

int32_t Tutorial::getThemeCompleteSteps(int32_t index) const {
    return isTheme(index) ? mThemes[index].completeSteps : 0;
}

bool Tutorial::isThemeComplete(int32_t index) const { return isTheme(index) && mThemes[index].complete; }

// Returns the new theme's index, or -1 for a null, empty or already used name.
int32_t Tutorial::addNewTheme(const char* name) {
    if (!name || !*name) {
        ZEV_ASSERT(name && *name);
        return -1;
    }
    // Compares the cut name, since two long names that differ only after the limit would be stored
    // as the same one.
    if (getThemeIndex(themeName(name).c_str()) >= 0) {
        ZEV_LOG_ERROR("Fail to add new tutorial theme with name '%s', its already exists!\n", name);
        ZEV_ASSERT(!"Theme already exists!");
        return -1;
    }
    Theme theme;
    theme.name = themeName(name);
    // A negative server time is raised to 0 first, as the cast to unsigned would turn it into a
    // huge one.
    theme.startTime = theme.lastTime = static_cast<uint64_t>(std::max<int64_t>(game_tools::getServerTime(), 0));
    mThemes.push_back(std::move(theme));
    sendTheme(getNumThemes() - 1);
    return getNumThemes() - 1;
}

// Finds or creates. Because creating also sends the theme, even a question asked through this can
// queue an action.
int32_t Tutorial::themeAdded(const char* name) {
    const int32_t index = getThemeIndex(name);
    return index >= 0 ? index : addNewTheme(name);
}

// A theme that was just created has no parameters, so the default of false makes stage 1 needed.
bool Tutorial::needModuleTutorStage1() {
    return !getThemeParamBool(themeAdded(kModuleTutorialTheme), "stage1done", false);
}

// True only between the two stages, with the first done and the second not. If the theme could not
// be added, the index is -1, both reads give false and so does the answer.
bool Tutorial::needModuleTutorStage2() {
    const int32_t index = themeAdded(kModuleTutorialTheme);
    return getThemeParamBool(index, "stage1done", false) && !getThemeParamBool(index, "stage2done", false);
}

// Steps only grow: with 4 complete, a call with 3 changes and sends nothing. True says that the
// theme exists, not that something was sent.
bool Tutorial::setThemeCompleteSteps(int32_t index, int32_t numSteps) {
    if (!isTheme(index)) return false;
    ZEV_ASSERT(numSteps >= 0);
    if (numSteps > mThemes[index].completeSteps) {
        mThemes[index].completeSteps = numSteps;
        sendTheme(index);
    }
    return true;
}

// Only a real change is sent, so repeating the same value costs no action.
bool Tutorial::setThemeComplete(int32_t index, bool complete) {
    if (!isTheme(index)) return false;
    if (mThemes[index].complete != complete) {
        mThemes[index].complete = complete;
        sendTheme(index);
    }
    return true;
}

// Quiet on a bad index or a null name, which is how the getters come to answer with their default
// instead of asserting. The pointer holds until a parameter is added to the theme.
const protocol::ActionParam* Tutorial::findParam(int32_t index, const char* name) const {
    if (index < 0 || index >= getNumThemes() || !name) return nullptr;
    for (const protocol::ActionParam& param : mThemes[index].params)
        if (sameName(param.name, name)) return &param;
    return nullptr;
}

int32_t Tutorial::getThemeParamInt(int32_t index, const char* name, int32_t def) const {
    const protocol::ActionParam* param = findParam(index, name);
    return param ? param->value.getInt() : def;
}

bool Tutorial::getThemeParamBool(int32_t index, const char* name, bool def) const {
    const protocol::ActionParam* param = findParam(index, name);
    if (!param) return def;
    // A value without bytes asserts and reads as false, even when the caller's default is true.
    if (param->value.dataSize < 1) {
        ZEV_ASSERT(!"Data size invalid!");
        return false;
    }
    // Only the lowest bit of the first byte counts, so a stored 1 is true and a stored 2 is false.
    return (param->value.data[0] & 1) != 0;
}

std::string Tutorial::getThemeParamString(int32_t index, const char* name, const char* def) const {
    const protocol::ActionParam* param = findParam(index, name);
    if (!param) return def ? def : "";
    const auto* bytes = reinterpret_cast<const char*>(param->value.data);
    // The length is bounded by both the recorded size and the buffer, so text without a terminator
    // is not read past its end.
    const uint32_t size = std::min<uint32_t>(param->value.dataSize, sizeof(param->value.data));
    return {bytes, strnlen(bytes, size)};
}

// Finds the parameter or appends an empty one. The caller has to set its value and send the theme
// straight away, since adding another parameter may move this one.
protocol::ActionParam* Tutorial::paramToSet(int32_t index, const char* name) {
    if (!isTheme(index)) return nullptr;
    if (!name || !*name) {
        ZEV_ASSERT(!"Invalid tutorial theme param name!");
        return nullptr;
    }
    if (const protocol::ActionParam* found = findParam(index, name)) return const_cast<protocol::ActionParam*>(found);
    protocol::ActionParam& added = mThemes[index].params.emplace_back();
    std::snprintf(added.name, sizeof(added.name), "%s", name);
    return &added;
}

// The setters for parameters send the theme on each successful call, even when the value is the
// same as before.
bool Tutorial::setThemeParamInt(int32_t index, const char* name, int32_t value) {
    protocol::ActionParam* param = paramToSet(index, name);
    if (!param) return false;
    param->value.setInt(value);
    sendTheme(index);
    return true;
}

bool Tutorial::setThemeParamBool(int32_t index, const char* name, bool value) {
    protocol::ActionParam* param = paramToSet(index, name);
    if (!param) return false;
    param->value.setBool(value);
    sendTheme(index);
    return true;
}

bool Tutorial::setThemeParamString(int32_t index, const char* name, const char* value) {
    // Checked ahead of paramToSet, which would otherwise leave a new parameter without a value in
    // the theme. Empty text is refused too, so a text cannot be cleared this way.
    if (!value || !*value || std::strlen(value) > kMaxTextValue) {
        ZEV_ASSERT(!"Invalid string value!");
        return false;
    }
    protocol::ActionParam* param = paramToSet(index, name);
    if (!param) return false;
    param->value.setString(value);
    sendTheme(index);
    return true;
}

// Sends the theme whole: name, completion and steps first, then each parameter. The index is not
// checked here, so callers must pass a valid one.
void Tutorial::sendTheme(int32_t index) const {
    const Theme& theme = mThemes[index];
    std::vector<protocol::ActionParam> args = {
        protocol::ActionParam::makeString("tutorial_name", theme.name.c_str()),
        protocol::ActionParam::makeBool("is_complete", theme.complete),
        protocol::ActionParam::makeInt("complete_steps", theme.completeSteps)};
    args.insert(args.end(), theme.params.begin(), theme.params.end());
    const auto count = static_cast<int32_t>(args.size());
    if (mStarBase && mStarBase->getMode() == gameAPI::modeAttack)
        protocol::addTutorialAttackAction(0, args.data(), count);
    else
        protocol::addStarBaseActionParams(kSetTutorialInfoAction, args.data(), count);
}

// Amounts below 1 mean that the resource is not wanted. The grant is all or nothing as far as
// space goes, and nothing wanted at all counts as success without an action.
bool Tutorial::addNecessaryResources(int32_t crystals, int32_t titan, int32_t energy) {
    if (!mIsActive || !mStarBase) {
        __zev_assert(__FILE__, __LINE__, "tutorialIsActive");
        return false;
    }
    if (crystals < 1 && titan < 1 && energy < 1) return true;
    // Space is checked for every wanted resource before any is added: with room for 50 titan and
    // 80 asked, the crystals and energy are not given either. Crystals have no space limit here.
    const bool fits = mStarBase->canChange() &&
                      (titan < 1 || mStarBase->getResourceFreeSpace(resources::rtTitan) >= titan) &&
                      (energy < 1 || mStarBase->getResourceFreeSpace(resources::rtEnergy) >= energy);
    if (!fits) {
        ZEV_LOG_WARNING("Tutorial resources (%d, %d, %d) do not fit the base; nothing is added\n", crystals, titan,
                        energy);
        return false;
    }
    const protocol::ActionParam params[] = {protocol::ActionParam::makeInt("crystals", crystals),
                                            protocol::ActionParam::makeInt("titan", titan),
                                            protocol::ActionParam::makeInt("energy", energy)};
    // What a base that its scripts end on hearing of a grant was given went with it: the server was never asked.
    payments::Operation payment(*mStarBase, "tutorial resources");
    // Each step runs only if the base still stands after the one before. The action comes last, so
    // it is queued and the payment completed only after the grants went through on a standing
    // base.
    mStarBase->runWhileStands(
        [&] {
            if (crystals >= 1) mStarBase->addCrystals(crystals, "tutorial add necessary resources");
        },
        [&] {
            if (titan >= 1) mStarBase->addResource(resources::rtTitan, titan);
        },
        [&] {
            if (energy >= 1) mStarBase->addResource(resources::rtEnergy, energy);
        },
        [&params, &payment] {
            protocol::addStarBaseAction(kAddNecessaryResourcesAction, params, 3);
            payment.complete();
        });
    return true;
}

// Does nothing on a base that cannot change, and the tutorial then stays active.
void Tutorial::setTutorialComplete() {
    if (!mStarBase || !mStarBase->canChange()) return;
    protocol::addStarBaseAction(kSetTutorialCompleteAction, nullptr, 0);
    mIsActive = false;
    // onEvent does not look at mIsActive, so ending the subscription is what stops it from
    // completing themes.
    event::unsubscribe(EVENT_ATTACK_STATUS_CHANGED, this);
}

// The skip is requested whatever the state of the base; only the action depends on a base that can
// change.
void Tutorial::resetBaseToDefault() {
    offline_mode::requestSkip();
    if (mStarBase && mStarBase->canChange()) protocol::addStarBaseAction(kSetHqLevelAction, nullptr, 0);
}

// Only queues the request; the building object on the local base is not touched.
void Tutorial::tutorialRemoveBuilding(int32_t uid) {
    const protocol::ActionParam param = protocol::ActionParam::makeInt("objUID", uid);
    protocol::addStarBaseAction(kRemoveBuildingAction, &param, 1);
}

// Only index 0 has a name here; any other gives an empty string.
const char* Tutorial::getInfo_getReferenceMissionName(int32_t index) {
    if (index != 0) {
        ZEV_ASSERT(index >= 0 && index < getInfo_getReferenceNumMissions());
        return "";
    }
    return "tutorial01";
}

// Matters only on a base in attack mode, and only at the moment the attack's status is sFinishing;
// other status changes are ignored.
void Tutorial::onEvent(unsigned char event, void*) {
    if (event != EVENT_ATTACK_STATUS_CHANGED || !mStarBase || mStarBase->getMode() != gameAPI::modeAttack) return;
    if (mStarBase->getAttackInfo().getStatus() != AttackInfo::sFinishing) return;
    for (const char* name : kAttackThemes) {
        const int32_t index = getThemeIndex(name);
        // Themes that were never added are not created here, and each one completed is sent on its
        // own by setThemeComplete.
        if (index >= 0 && !mThemes[index].complete) setThemeComplete(index, true);
    }
}

}  // namespace gameAPI
