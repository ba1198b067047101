/*
 * Publishes the advisor to Lua: one function fills a table of constants, the other registers the
 * script class. Member functions are bound directly where their signature suits scripts, and small
 * free functions adapt the rest by taking the object as first argument. The level queries need no
 * object and are registered as static methods.
 */
#include "sources/gameAPI/logic/advisors/PremiumAdvisorScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::PremiumAdvisor;

// Free functions like these serve as script methods because their first parameter is the object.
// Where the underlying call is static, the pointer is accepted and ignored.
int32_t getAdvisorTimeLeft(PremiumAdvisor* a) { return a->getTimeLeft(); }
bool isActive(PremiumAdvisor* a) { return a->isActive(); }
int32_t getFullTime(PremiumAdvisor*) { return PremiumAdvisor::getFullTime(); }
// The scripts get the ratios as floats; the upgrade-time decrease alone keeps double precision.
float getExchangeRatio(PremiumAdvisor* a) { return static_cast<float>(a->getExchangeRatio()); }
// The configuration key is a template argument, so each key yields its own plain function that can
// be registered without captured state.
template <const char* Key, class Number = float>
Number levelInfo(int32_t level) {
    return static_cast<Number>(PremiumAdvisor::getLevelInfo(level, Key));
}
// These have to be named arrays: a string literal cannot be a template argument of pointer type.
// Their text must match the keys in the level entries of the configuration.
constexpr char kMiningRatio[] = "mining_ratio";
constexpr char kUnitsSpeedup[] = "units_build_time_speedup_percent";
constexpr char kLootIncrease[] = "loot_increase_coeff";
constexpr char kUpgradeDecrease[] = "decrease_upgrade_time_coeff";
uint32_t getDailyResourceCount(PremiumAdvisor*, bool crystals, int32_t level) {
    return PremiumAdvisor::getDailyResourceCount(crystals, level);
}
// Buying goes through the store only.
bool debugBuy(PremiumAdvisor*, int32_t) { return false; }

}  // namespace

namespace premium_advisor_export {

// Scripts see these names and values, so renaming or renumbering an entry changes what existing
// scripts read.
void exportConstants() {
    luaExportConstants("PremiumAdvisor", {
                                             {"btDron", PremiumAdvisor::btDron},
                                             {"btMining", PremiumAdvisor::btMining},
                                             {"btUnits", PremiumAdvisor::btUnits},
                                             {"btExchange", PremiumAdvisor::btExchange},
                                             {"btLoot", PremiumAdvisor::btLoot},
                                             {"btBuilding", PremiumAdvisor::btBuilding},
                                             {"btEnd", PremiumAdvisor::btEnd},
                                             {"alLevel1", PremiumAdvisor::alLevel1},
                                             {"alLevel2", PremiumAdvisor::alLevel2},
                                             {"alLevel3", PremiumAdvisor::alLevel3},
                                             {"numAdvisorLevels", PremiumAdvisor::numAdvisorLevels},
                                         });
}

// The strings are the names scripts call, whatever the C++ side is called. Their spelling, as in
// getInfo_MiningRation, has to stay for as long as scripts use it.
void exportClass() {
    luaExportClass<PremiumAdvisor>({
        {"getAdvisorTimeLeft", luaMethod<&getAdvisorTimeLeft>},
        {"getExchangeRatio", luaMethod<&getExchangeRatio>},
        {"getMaxNumResourceForExchange", luaMethod<&PremiumAdvisor::getMaxNumResourceForExchange>},
        {"getNumDestResourceAfterExchange", luaMethod<&PremiumAdvisor::getNumDestResourceAfterExchange>},
        {"canExchangeResource", luaMethod<&PremiumAdvisor::canExchangeResource>},
        {"exchangeResource", luaMethod<&PremiumAdvisor::exchangeResource>},
        {"getFullTime", luaMethod<&getFullTime>},
        {"canBuyTimeLeft", luaMethod<&PremiumAdvisor::canBuyTimeLeft>},
        {"isActiveBonus", luaMethod<&PremiumAdvisor::isActiveBonus>},
        {"isActive", luaMethod<&isActive>},
        {"getLevel", luaMethod<&PremiumAdvisor::getLevel>},
        {"getInfo_MiningRation", luaStaticMethod<PremiumAdvisor, &levelInfo<kMiningRatio>>},
        {"getInfo_UnitsBuildTimeModifier", luaStaticMethod<PremiumAdvisor, &levelInfo<kUnitsSpeedup>>},
        {"getInfo_LootIncreaseCoeff", luaStaticMethod<PremiumAdvisor, &levelInfo<kLootIncrease>>},
        {"getInfo_UpgradeTimeDecreaseCoeff", luaStaticMethod<PremiumAdvisor, &levelInfo<kUpgradeDecrease, double>>},
        {"getDailyResourceCount", luaMethod<&getDailyResourceCount>},
        {"isCanBuy", luaMethod<&PremiumAdvisor::isCanBuy>},
        {"isHasFinishTime", luaMethod<&PremiumAdvisor::isHasFinishTime>},
        {"debugBuy", luaMethod<&debugBuy>},
    });
}

}  // namespace premium_advisor_export
