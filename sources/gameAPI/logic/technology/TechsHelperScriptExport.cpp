/*
 * Exposes the technology balancing functions to Lua as static methods of the TechsHelper class.
 * Each table row pairs a script name with a function fixed at compile time as a template argument,
 * so the export holds no state of its own. Functions that answer an enum pass through asInt and
 * the research time passes through asFloat, which leaves the scripts with plain numbers.
 */
#include "sources/gameAPI/logic/technology/TechsHelperScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/technology/techs.h"

namespace {

// A reader of (type, level) whose answer is a kind constant.
template <auto Fn>
int32_t asInt(int32_t type, int32_t level) {
    return static_cast<int32_t>(Fn(type, level));
}

// A reader of (type, level) whose seconds the scripts get as a float, as the production time.
template <auto Fn>
float asFloat(int32_t type, int32_t level) {
    return static_cast<float>(Fn(type, level));
}

// Binds a function to TechsHelper, so that the table below lists only names and functions.
template <auto Fn>
constexpr auto row = luaStaticMethod<TechsHelper, Fn>;

}  // namespace

namespace techs_helper_export {

void registerAll() {
    // Scripts call the methods by these strings, which may differ from the function behind them:
    // getTechResearchResouceCount runs techs::getTechResearchCost. Changing a string breaks the
    // scripts that use it.
    luaExportClass<TechsHelper>({
        {"getTechName", row<&techs::getTechName>},
        {"getTechType", row<&techs::getTechType>},
        {"getTechMaxLevel", row<&techs::getTechMaxLevel>},
        {"getTechProductionTime", row<&techs::getTechProductionTime>},
        {"getTechResourceType", row<&asInt<&techs::getTechResourceType>>},
        {"getTechResourceCount", row<&techs::getTechResourceCount>},
        {"getTechPlacesCount", row<&techs::getTechPlacesCount>},
        {"getTechDamage", row<&techs::getTechDamage>},
        {"getTechDPS", row<&techs::getTechDPS>},
        {"getTechHPS", row<&techs::getTechHPS>},
        {"getTechShield", row<&techs::getTechShield>},
        {"getTechRange", row<&techs::getTechRange>},
        {"getTechDuration", row<&techs::getTechDuration>},
        {"getTechPerfomance", row<&techs::getTechPerfomance>},
        {"getTechWorkTime", row<&techs::getTechWorkTime>},
        {"getTechCapacity", row<&techs::getTechCapacity>},
        {"getTechTarget", row<&techs::getTechTarget>},
        {"getTechResearcher", row<&asInt<&techs::getTechResearcher>>},
        {"getTechResearcherLevel", row<&techs::getTechResearcherLevel>},
        {"getTechResearchTime", row<&asFloat<&techs::getTechResearchTime>>},
        {"getTechResearchResouceType", row<&asInt<&techs::getTechResearchResourceType>>},
        {"getTechResearchResouceCount", row<&techs::getTechResearchCost>},
    });
}

}  // namespace techs_helper_export
