/*
 * Offers the achievements of the current star base to the scripts as static methods of
 * AchievementsHelper. The calls about the player's own state look the base up again through
 * loadedAchievements, so no pointer outlives a call, and without a base they answer 0, false or an
 * empty text. The getInfo_ calls read only the rules and need no base.
 */
#include "sources/gameAPI/logic/Achievements/AchievementsScriptExport.h"

#include <string>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Achievements/Achievements.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace achievements_export {
namespace {

using gameAPI::Achievements;

Achievements* loadedAchievements() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getAchievements() : nullptr;
}

// The achievements' answer for an index, or the zero value without a star base.
template <auto Getter>
auto byIndex(int32_t index) {
    using Result = decltype((std::declval<const Achievements&>().*Getter)(0));
    const Achievements* achievements = loadedAchievements();
    // Result{} is 0 or false for the getters used here, matching what they answer for a bad index.
    return achievements ? (achievements->*Getter)(index) : Result{};
}

int32_t getNum() {
    const Achievements* achievements = loadedAchievements();
    return achievements ? achievements->getNum() : 0;
}
// Kept apart from byIndex, whose Result{} would be a null pointer for a text.
const char* getName(int32_t index) {
    const Achievements* achievements = loadedAchievements();
    return achievements ? achievements->getName(index) : "";
}
// The 64-bit count goes to the scripts as a double, which is exact up to 2^53.
double getProgress(int32_t index) { return static_cast<double>(byIndex<&Achievements::getProgress>(index)); }
// A claim changes the achievements, so it needs the non-const object that byIndex does not offer.
bool claimReward(int32_t index) {
    Achievements* achievements = loadedAchievements();
    return achievements && achievements->claimReward(index);
}
int32_t getInfo_target(std::string name, int32_t star) { return Achievements::getInfo_target(name.c_str(), star); }
int32_t getInfo_exp(std::string name, int32_t star) { return Achievements::getInfo_exp(name.c_str(), star); }
int32_t getInfo_crystals(std::string name, int32_t star) { return Achievements::getInfo_crystals(name.c_str(), star); }

template <auto Fn>
constexpr auto row = luaStaticMethod<AchievementsHelper, Fn>;

}  // namespace

void exportClass() {
    // The texts are the names scripts call, so renaming one breaks the scripts that use it, while
    // the functions behind them can change freely.
    luaExportClass<AchievementsHelper>({
        {"getNum", row<&getNum>},
        {"getName", row<&getName>},
        {"getNumStars", row<&byIndex<&Achievements::getNumStars>>},
        {"getProgress", row<&getProgress>},
        {"getCompletePercent", row<&byIndex<&Achievements::getCompletePercent>>},
        {"canClaimReward", row<&byIndex<&Achievements::canClaimReward>>},
        {"claimReward", row<&claimReward>},
        {"getInfo_target", row<&getInfo_target>},
        {"getInfo_exp", row<&getInfo_exp>},
        {"getInfo_crystals", row<&getInfo_crystals>},
    });
}

}  // namespace achievements_export
