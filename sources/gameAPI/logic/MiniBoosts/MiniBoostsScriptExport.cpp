/*
 * Gives Lua the purchase, finish and read functions of the mini boosts as static methods of
 * MiniBoostsHelper. Scripts pass a kind and a target, which are joined into a key here. Functions
 * that need the star base fetch it anew and do nothing or return 0 without one, while the price
 * and config_ readers use the configuration alone.
 */
#include "sources/gameAPI/logic/MiniBoosts/MiniBoostsScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

using gameAPI::MiniBoost;

gameAPI::MiniBoosts* loadedBoosts() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getMiniBoosts() : nullptr;
}

// Passes pay as true, so a script can purchase but not grant.
void onBuy(int32_t kind, int32_t target) {
    if (gameAPI::MiniBoosts* boosts = loadedBoosts()) boosts->buy(MiniBoost::makeKey(kind, target), true);
}
// The target is accepted but unused, since the capacity refresh depends on the kind alone.
void onFinish(int32_t kind, int32_t) {
    if (gameAPI::MiniBoosts* boosts = loadedBoosts()) boosts->onFinish(kind);
}
int32_t getBoostValue(int32_t kind, int32_t target) {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? static_cast<int32_t>(base->getMiniBoostValue(MiniBoost::makeKey(kind, target))) : 0;
}
// Index 0 is the price buy() charges when no boost of this key is running.
int32_t getBoostPrice(int32_t kind, int32_t target) { return MiniBoost::getConfigPrice(MiniBoost::makeKey(kind, target), 0); }
// 0 means that no such boost is held or no base is loaded.
int32_t getBoostEndTimestamp(int32_t kind, int32_t target) {
    const gameAPI::MiniBoosts* boosts = loadedBoosts();
    const MiniBoost* boost = boosts ? boosts->findBoost(MiniBoost::makeKey(kind, target)) : nullptr;
    return boost ? static_cast<int32_t>(boost->getEndTime()) : 0;
}
int32_t config_getBoostValue(int32_t kind, int32_t target) {
    return static_cast<int32_t>(MiniBoost::getConfigValue(MiniBoost::makeKey(kind, target), 1));
}
int32_t config_getBoostDuration(int32_t kind, int32_t target) {
    // Whole hours, rounded down: 5400 seconds give 1.
    return MiniBoost::getConfigDuration(MiniBoost::makeKey(kind, target)) / 3600;
}

template <auto Fn>
constexpr auto row = luaStaticMethod<MiniBoostsHelper, Fn>;

}  // namespace

namespace mini_boosts_export {

void registerAll() {
    luaExportClass<MiniBoostsHelper>({
        {"onBuy", row<&onBuy>},
        {"onFinish", row<&onFinish>},
        {"getBoostValue", row<&getBoostValue>},
        {"getBoostPrice", row<&getBoostPrice>},
        {"getBoostEndTimestamp", row<&getBoostEndTimestamp>},
        {"config_getBoostValue", row<&config_getBoostValue>},
        {"config_getBoostDuration", row<&config_getBoostDuration>},
        {"config_getMinHQLevel", row<&MiniBoost::getMinHeadquartersLevel>},
    });
    // Registers the type without methods of its own.
    luaExportClass<gameAPI::MiniBoosts>({});
}

}  // namespace mini_boosts_export
