// Reloading a full module inventory answer (400 modules of mixed types, tiers and levels, some active on the
// heroes, and 64 locked boxes): parse plus the inventory's load with its sorted inserts and hero slots, next to
// protobuf-lite parsing the same bytes alone in the same run. "vs_parse" is parse plus load divided by the parse
// alone. Goal: within 3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/support/own_base_rig.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"
#include "sources/gameAPI/protocol/proto/technology.pb.h"
#include "sources/gameAPI/star_base_mode.h"

namespace {

using Clock = std::chrono::steady_clock;
using game_logic::modules::PlayerModules;

constexpr int kModules = 400;
constexpr int kBoxes = 64;

PlayerModules fullInventory() {
    PlayerModules modules;
    modules.set_marker(1);
    modules.set_num_slots(kModules + kBoxes);
    for (int i = 0; i < kModules; ++i) {
        auto* module = modules.add_modules();
        module->set_uid(static_cast<uint32_t>(1000 + i));
        // Prime strides spread the types, tiers and levels over the list.
        const int type = (i * 11) % 35;
        module->set_module_type(static_cast<game_logic::modules::ModuleType>(type + 1));
        module->set_tier_type(static_cast<game_logic::modules::TierType>((i * 5) % 3 + 1));
        module->set_level(static_cast<uint32_t>((i * 3) % 10));
        module->add_attributes(game_logic::modules::attack);
        module->add_attributes(game_logic::modules::health);
        if (type >= 16 && type <= 25) {
            module->add_attributes(game_logic::modules::personal_bonus);
            module->mutable_tech_bonus()->set_tech_bonus_type(game_logic::modules::pbtDefenceGroup);
            module->mutable_tech_bonus()->add_tech_bonus_group(game_logic::technology::GROUND_UNITS);
        }
        // The first module of each type is active, which fills the heroes' three slots each.
        module->set_is_active(i < 35);
        module->set_is_player_seen(i % 2 == 0);
    }
    for (int i = 0; i < kBoxes; ++i) {
        auto* box = modules.add_locked_boxes();
        box->set_uid(static_cast<uint32_t>(5000 + i));
        box->set_tier_type(static_cast<game_logic::modules::TierType>(i % 3 + 1));
        for (int item = 0; item < 3 + i % 4; ++item)
            box->add_guarantee_item_tiers(static_cast<game_logic::modules::TierType>((i + item) % 3 + 1));
    }
    return modules;
}

// The engine modules the inventory reads, over the sample data folder, and a least own base; made once.
bench_support::OwnBaseRig& rig() {
    static bench_support::OwnBaseRig instance("inventory", fullInventory().SerializeAsString());
    return instance;
}

void BM_ReloadFullInventory(benchmark::State& state) {
    bench_support::OwnBaseRig& r = rig();
    gameAPI::Inventory& inventory = r.base().getInventory();
    PlayerModules answer;
    PlayerModules alone;
    double loadSeconds = 0;
    double parseSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        answer.Clear();
        if (!answer.ParseFromString(r.bytes()) || !inventory.load(&answer))
            state.SkipWithError("the answer does not load");
        const auto loaded = Clock::now();
        alone.Clear();
        benchmark::DoNotOptimize(alone.ParseFromString(r.bytes()));
        const auto parsed = Clock::now();
        loadSeconds += std::chrono::duration<double>(loaded - start).count();
        parseSeconds += std::chrono::duration<double>(parsed - loaded).count();
    }
    state.counters["vs_parse"] = loadSeconds / parseSeconds;
    state.counters["modules"] = inventory.getNumModules();
    state.counters["hero_slots_used"] = inventory.getModuleFromHero(2, 2) ? 1 : 0;
}
BENCHMARK(BM_ReloadFullInventory)->Unit(benchmark::kMicrosecond);

}  // namespace
