/*
 * Builds a small Lua program for one row of a table and runs it in the client's live script state.
 * The step's second byte selects the row; the first goes into the program, where it selects the
 * object and shapes the arguments. The program finds its receiver, looks the method up, calls it
 * under protection and then forces the queued actions out. Having no receiver ends the step
 * quietly, while a program that fails to load, fails outside its protected parts or answers
 * "missing" aborts the process. The Lua stack is shared with the rest of the client, so its height
 * is restored afterwards.
 */
#include "fuzz/chaos/chaos_paying.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "ZEVEngine/native/lua/luaZev.h"

namespace chaos {

namespace {

// What a paying row is called on; each is a chunk answering the object or nil.
enum class Receiver : uint8_t { building, garbage, decoration, helper, base, inventory, global };

// A script row that pays: its receiver, its name and its arguments (a chunk where `n` is the step's byte, which
// also chose the object as `w`).
struct PayingRow {
    // For `global` the path to the object is part of `name`, so this value also decides how
    // callChunk reads that field.
    Receiver receiver;
    const char* name;
    // Pasted into the Lua text after the receiver, so an expression here may use `o` as well as
    // `n`. Empty means the method gets the receiver alone.
    const char* arguments;
};

// A row's position is its number: with 56 rows, byte 60 selects index 4, collectResources.
// Inserting or reordering rows therefore changes what a saved input replays. Some rows appear
// twice to cover both signs: with n = 10, the helper's addResource rows pass 1470 or -11. In
// exchangeResource the first and third arguments always differ, as n = 5 gives 1, 15, 0. The
// inventory rows test the count before taking a modulo by it, and pass false when it is zero.
constexpr PayingRow kRows[] = {
    // A building's rows, by its kind.
    {Receiver::building, "startUpgrade", ""},
    {Receiver::building, "finishUpgrade", ""},
    {Receiver::building, "cancelUpgrade", ""},
    {Receiver::building, "upgradeInstantly", "true"},
    {Receiver::building, "collectResources", ""},
    {Receiver::building, "boost", ""},
    {Receiver::building, "addUnitToProduction", "n % 12, 1 + n % 3"},
    {Receiver::building, "removeUnitFromProduction", "n % 12, 1"},
    {Receiver::building, "cancelUnitProduction", ""},
    {Receiver::building, "finishProduction", ""},
    {Receiver::building, "startShipUpgrade", "n % 4"},
    {Receiver::building, "cancelShipUpgrade", "n % 4"},
    {Receiver::building, "finishShipUpgrade", "n % 4"},
    {Receiver::building, "addTechToProduction", "n % 10, 1"},
    {Receiver::building, "removeTechFromProduction", "n % 10, 1"},
    {Receiver::building, "cancelTechProduction", ""},
    {Receiver::building, "startTechUpgrade", "n % 10"},
    {Receiver::building, "cancelTechUpgrade", ""},
    {Receiver::building, "finishTechUpgrade", ""},
    {Receiver::building, "finishTechUpgradeByOffer", ""},
    {Receiver::building, "upgradeTechInstantly", "n % 10"},
    {Receiver::building, "startUnitUpgrade", "n % 12"},
    {Receiver::building, "cancelUnitUpgrade", ""},
    {Receiver::building, "finishUnitUpgrade", ""},
    {Receiver::building, "upgradeUnitInstantly", "n % 12"},
    // Garbage piles and decorations.
    {Receiver::garbage, "startRemove", ""},
    {Receiver::garbage, "cancelRemove", ""},
    {Receiver::garbage, "removeInstantly", ""},
    {Receiver::decoration, "sell", ""},
    // The base's own rows, through StarBaseHelper and through the base object.
    {Receiver::helper, "addResource", "n % 2, 500 + 97 * n"},
    {Receiver::helper, "addResource", "n % 3, -(1 + n)"},
    {Receiver::helper, "addCrystals", "1 + n % 9, 'chaos'"},
    {Receiver::helper, "addCrystals", "-(1 + n % 9), 'chaos'"},
    {Receiver::helper, "addAntimatter", "n % 5 - 1"},
    {Receiver::helper, "buyResource", "n % 2, 10 + 50 * n"},
    {Receiver::helper, "purchase", "n % 3"},
    {Receiver::helper, "createDecoration", "n % 4, Vec2(8 + n % 48, 8 + (7 * n) % 48)"},
    {Receiver::base, "addResource", "n % 2, 300"},
    {Receiver::base, "addCrystals", "5, 'chaos'"},
    // Rewards, shops and the inventory.
    {Receiver::global, "StarBaseHelper:getStarBase():getPlayerInfoPtr():receiveCrystalsForCorporationJoin", ""},
    {Receiver::global, "StarBaseHelper:getSurfacesPtr():purchase", "n % 4"},
    {Receiver::global, "StarBaseHelper:getPremiumAdvisor():exchangeResource", "n % 2, 10 + n, 1 - n % 2"},
    {Receiver::global, "StarBaseHelper:getWarGames():requestSkipCountdown", ""},
    {Receiver::global, "ResourcesShop:buyResource", "'titan_' .. n % 3"},
    {Receiver::global, "TutorialHelper:addNecessaryResources", "n % 5, 100 * n, 100 * n"},
    {Receiver::global, "QuestsHelper:claimRewardForActiveQuest", "'main'"},
    {Receiver::global, "QuestsHelper:skipActiveQuest", "'main'"},
    {Receiver::global, "AchievementsHelper:claimReward", "n % 8"},
    {Receiver::global, "MissionsHelper:getMissionsHelper():claimReward", "n % 8"},
    {Receiver::global, "DailyRewardsHelper:getDailyRewardsHelper():claimReward", "n % 7"},
    {Receiver::global, "PlayerRewardsHelper:applyReward", "n % 2, n % 4"},
    {Receiver::global, "CorporationCrystalsShop:buyPack", "CorporationCrystalsShop:getPackName(n % 3)"},
    {Receiver::inventory, "buyNewSlot", "0"},
    {Receiver::inventory, "buySupplyPack", "'pack_' .. n % 3, false"},
    {Receiver::inventory, "openLockedBox", "o:getNumLockedBoxes() > 0 and o:getLockedBox(n % o:getNumLockedBoxes())"},
    {Receiver::inventory, "removeModule", "o:getNumModules() > 0 and o:getModule(n % o:getNumModules()), n % 2 == 1"},
};

// The receivers, as chunks of the call's body (`w` the object byte).
const char* receiverChunk(Receiver receiver) {
    switch (receiver) {
        case Receiver::building:
            // `pairs` has no fixed order, so the UIDs are sorted to let the same byte find the
            // same building on replay. Lua counts from one: with three buildings, w = 7 gives 7 %
            // 3 + 1, the second UID. With no buildings `o` becomes false, which is why callChunk
            // tests for false as well as nil.
            return "if type(Scene) ~= 'table' or type(Scene.byUid) ~= 'table' then return end\n"
                   "local uids = {} for uid in pairs(Scene.byUid) do uids[#uids + 1] = uid end table.sort(uids)\n"
                   "local b = #uids > 0 and Scene.byUid[uids[w % #uids + 1]] local o = b and b.api\n";
        case Receiver::garbage:
            // The count is zero without a base, and the test on it keeps the modulo from dividing
            // by zero.
            return "local count = StarBaseHelper:getStarBase() and StarBaseHelper:getGarbageCount() or 0\n"
                   "local o = count > 0 and StarBaseHelper:getGarbageByIndex(w % count) or nil\n";
        case Receiver::decoration:
            return "local base = StarBaseHelper:getStarBase() local count = base and base:getDecorationsCount() or 0\n"
                   "local o = count > 0 and base:getDecoration(w % count) or nil\n";
        case Receiver::helper: return "local o = StarBaseHelper:getStarBase() and StarBaseHelper\n";
        case Receiver::base: return "local o = StarBaseHelper:getStarBase()\n";
        case Receiver::inventory:
            return "local o = StarBaseHelper:getStarBase() and ModulesInventoryHelper:getBaseInventory()\n";
        case Receiver::global: return "";
    }
    return "";
}

// The chunk of one call: answers "missing" when the row is not there, nothing otherwise. A row's own error (a
// refused argument) is the row's answer, not the target's.
std::string callChunk(const PayingRow& row) {
    std::string receiver = receiverChunk(row.receiver);
    std::string name = row.name;
    if (row.receiver == Receiver::global) {
        // The last colon separates the method from its path:
        // "StarBaseHelper:getSurfacesPtr():purchase" gives the receiver
        // "StarBaseHelper:getSurfacesPtr()" and the name "purchase".
        const size_t colon = name.rfind(':');
        // When the path raises an error, pcall puts the error value in `o`. Without the early
        // return that value would be taken for the receiver and its lack of the method reported as
        // a missing row.
        receiver = "local reached, o = pcall(function() return " + name.substr(0, colon) + " end)\n"
                   "if not reached then return end\n";
        name = name.substr(colon + 1);
    }
    // Buildings of different kinds carry different methods, so a lookup that fails there answers
    // nil and pay goes on.
    const std::string missing = row.receiver == Receiver::building ? "nil" : "'missing'";
    const std::string arguments = *row.arguments ? std::string(", ") + row.arguments : "";
    // The lookup has its own pcall because indexing an object may itself raise an error. The
    // arguments are evaluated inside the second pcall, so an error in them is swallowed like one
    // from the method. The send stands outside both: it runs even after a refused call, and an
    // error from it reaches pay.
    return "local w = ... local n = w\n" + receiver + "if o == nil or o == false then return end\n" +
           "local found, f = pcall(function() return o." + name + " end)\n" +
           "if not found or type(f) ~= 'function' then return " + missing + " end\n" +
           "pcall(function() f(o" + arguments + ") end)\n" + "protocol_sendActionsForced()\n";
}

}  // namespace

void pay(uint8_t which, uint8_t call) {
    lua_State* L = luaZev::getLuaState();
    if (!L) return;
    const PayingRow& row = kRows[call % std::size(kRows)];
    // Taken before anything is pushed, so the final lua_settop drops whatever the call left.
    const int top = lua_gettop(L);
    const std::string code = callChunk(row);
    if (luaL_loadstring(L, code.c_str()) != 0) {
        std::fprintf(stderr, "==finding== the paying call of '%s' does not load: %s\n", row.name, lua_tostring(L, -1));
        std::abort();
    }
    lua_pushinteger(L, which);
    // Asking for exactly one result makes Lua supply nil when the chunk returns nothing, so the
    // top slot can be read either way.
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::fprintf(stderr, "==finding== the paying call of '%s' failed: %s\n", row.name, lua_tostring(L, -1));
        std::abort();
    }
    if (lua_isstring(L, -1) && std::string(lua_tostring(L, -1)) == "missing") {
        std::fprintf(stderr, "==finding== the paying row '%s' is not exported\n", row.name);
        std::abort();
    }
    lua_settop(L, top);
}

}  // namespace chaos
