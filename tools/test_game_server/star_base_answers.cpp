/*
 * Answers requests about the player's own base from sample data, so a client can load it and play
 * on without a real backend. Each handler takes a recorded request and returns a success response,
 * either with a serialised sample message or with an empty body. Nothing is stored between calls:
 * names, key/values and actions that arrive are printed or echoed, and do not alter later answers.
 * Handlers that print flush at once, so the log keeps pace with the client even when output is
 * piped.
 */
#include "tools/test_game_server/star_base_answers.h"

#include <cstdio>
#include <ctime>

#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "tests/support/profile_builder/meta_answers.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace test_game_server {

namespace {

// Must match a build in the sample base that is being upgraded; otherwise the loop in
// ownBaseAnswer changes nothing.
constexpr uint32_t kUpgradingTowerUid = 50;
// The corporations' first tutorial stands on the corporate headquarters.
constexpr uint32_t kCorporateHqUid = 44;
constexpr uint32_t kSecondsLeft = 1;
constexpr uint32_t kSendIntervalMs = 1000;

// The first value present wins, and only strings are quoted: an int 62 named "x" gives "x=62". An
// argument with none of the four typed values shows the size of its data, so raw bytes never reach
// the console.
std::string describeArg(const game_logic::user_actions::StarBaseUserActionArg& arg) {
    std::string text = arg.name() + "=";
    if (arg.has_string_value()) return text + "'" + arg.string_value() + "'";
    if (arg.has_int_value()) return text + std::to_string(arg.int_value());
    if (arg.has_float_value()) return text + std::to_string(arg.float_value());
    if (arg.has_bool_value()) return text + (arg.bool_value() ? "true" : "false");
    return text + std::to_string(arg.data().size()) + " bytes";
}

}  // namespace

gs_protocol::Response ownBaseAnswer(const support::RecordedRequest&) {
    auto answer = support::profile_builder::sampleOwnBase();
    support::profile_builder::addBuild(answer, gameAPI::Building::btCorporateHQ, kCorporateHqUid, 1, 62, 28);
    for (auto& build : *answer.mutable_star_base()->mutable_builds()) {
        // The has_upgrade_process test matters because the mutable accessor below would create an
        // upgrade on a build that has none.
        if (build.uid() != kUpgradingTowerUid || !build.has_upgrade_process()) continue;
        auto* process = build.mutable_upgrade_process()->mutable_process_data();
        // Counted back from the total: with 600 seconds in all, 599 have passed.
        process->set_passed_time(process->total_time() - kSecondsLeft);
    }
    answer.set_value_17(kSendIntervalMs);
    return support::GameServer::success(support::profile_builder::serialise(answer));
}

gs_protocol::Response playerModulesAnswer(const support::RecordedRequest&) {
    game_logic::modules::PlayerModules modules;
    modules.set_marker(1);
    modules.set_num_slots(6);
    auto* tesla = modules.add_modules();
    tesla->set_uid(9001);
    tesla->set_module_type(game_logic::modules::tesla);
    tesla->set_tier_type(game_logic::modules::rare);
    tesla->set_level(2);
    tesla->add_attributes(game_logic::modules::attack);
    tesla->set_is_active(true);
    auto* marine = modules.add_modules();
    // Unlike the tesla module, this one leaves is_active unset.
    marine->set_uid(9002);
    marine->set_module_type(game_logic::modules::marine);
    marine->set_tier_type(game_logic::modules::simple);
    marine->set_level(1);
    marine->add_attributes(game_logic::modules::health);
    auto* box = modules.add_locked_boxes();
    box->set_uid(9003);
    box->set_tier_type(game_logic::modules::rare);
    return support::GameServer::success(modules.SerializeAsString());
}

gs_protocol::Response setKeyValueAnswer(const support::RecordedRequest& request) {
    // A missing key or value reads as empty, giving "(0 bytes)". Only the value's size is printed.
    std::printf("set_key_value %s (%zu bytes)\n", request.arg("key").value_or("").c_str(),
                request.arg("value").value_or("").size());
    std::fflush(stdout);
    return support::GameServer::success("");
}

gs_protocol::Response setNameAnswer(const support::RecordedRequest& request) {
    const std::string name = request.arg("name").value_or("");
    std::printf("set_name '%s'\n", name.c_str());
    std::fflush(stdout);
    return support::GameServer::success(support::meta_answers::playerNameAnswer(name));
}

gs_protocol::Response missionsAnswer(const support::RecordedRequest&) {
    const auto now = static_cast<uint32_t>(std::time(nullptr));
    return support::GameServer::success(support::meta_answers::missionsAnswer(now).SerializeAsString());
}

gs_protocol::Response dailyRewardsAnswer(const support::RecordedRequest&) {
    const auto now = static_cast<uint32_t>(std::time(nullptr));
    return support::GameServer::success(support::meta_answers::dailyRewardsAnswer(now).SerializeAsString());
}

// Walks the arguments in their sent order and skips keys other than "action".
std::string describeBatch(const support::RecordedRequest& request) {
    std::string text;
    for (const gs_protocol::KeyValue& item : request.envelope.args()) {
        if (item.key() != "action") continue;
        game_logic::user_actions::StarBaseUserAction action;
        if (!action.ParseFromString(item.value())) {
            text += "apply_actions: an action that does not parse\n";
            // One unreadable action gets its own line and the rest are still described.
            continue;
        }
        text += "apply_actions #" + std::to_string(action.action_index()) + " " + action.name() + " (";
        for (int i = 0; i < action.args_size(); ++i) text += (i ? ", " : "") + describeArg(action.args(i));
        text += ")\n";
    }
    return text;
}

gs_protocol::Response applyActionsAnswer(const support::RecordedRequest& request) {
    // The text holds client strings, so it goes through "%s" to keep a percent sign from acting as
    // a format.
    std::printf("%s", describeBatch(request).c_str());
    std::fflush(stdout);
    return support::GameServer::success("");
}

}  // namespace test_game_server
