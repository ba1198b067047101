// The local game server: answers the define service, the application start (an account id for a client that
// asks for one), the own base's "enter" paths with the sample base and its "apply_actions" batches, an attack on a
// fixture base (search, start, actions, finish), plus any action whose answer data lies in the data folder as
// "<action path>.plist" (the define service: "api/get.plist"), and with --chat-port the chat credentials of the
// chat server listening there on 127.0.0.1 (the account --chat-user with --chat-password).
//
//   test_game_server [--suffix <signature suffix>] [--port N] [--data <folder>]
//                    [--tls-port N --cert <PEM> --key <PEM>]
//                    [--chat-port N --chat-user <name> --chat-password <password>]
// Without --suffix the server checks signatures with the client's own signature-suffix setting. Each request
// is named on standard output as it arrives; SIGINT or SIGTERM stops the server.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tools/test_game_server/attack_answers.h"
#include "tools/test_game_server/chat_answers.h"
#include "tools/test_game_server/default_answers.h"
#include "tools/test_game_server/duel_answers.h"
#include "tools/test_game_server/offer_answers.h"
#include "tools/test_game_server/reward_answers.h"
#include "tools/test_game_server/star_base_answers.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/profile_builder/competition_answers.h"

namespace {

constexpr const char* kStartAction = "proto_gs_api/application/start";
constexpr const char* kLocalAccountId = "local_player";

bool parseArguments(int argc, char** argv, std::map<std::string, std::string>& options) {
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (!name.starts_with("--") || i + 1 >= argc) {
            return false;
        }
        options[name.substr(2)] = argv[i + 1];
    }
    return options.count("cert") == options.count("key") && options.count("chat-port") == options.count("chat-user") &&
           options.count("chat-port") == options.count("chat-password");
}

int portOption(const std::map<std::string, std::string>& options, const std::string& name) {
    const auto it = options.find(name);
    return it == options.end() ? 0 : std::atoi(it->second.c_str());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Every "<action>.plist" below the folder becomes that action's answer data.
void loadAnswers(support::GameServer& server, const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".plist") {
            continue;
        }
        const std::string action = entry.path().lexically_relative(folder).replace_extension().generic_string();
        const std::string data = readFile(entry.path());
        if (action == support::GameServer::kDefineServiceKey) {
            server.setDefineAnswer(data);
        } else {
            server.setAnswer(action, support::GameServer::success(data));
        }
        std::printf("test_game_server: answer for '%s' from %s\n", action.c_str(), entry.path().c_str());
    }
}

// The define service's path holds the account id, so requests are named by their action.
void reportRequest(const support::RecordedRequest& request, const std::string& action) {
    std::printf("test_game_server: %s %s\n", request.method.c_str(), action.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    if (!parseArguments(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--suffix <signature suffix>] [--port N] [--data <folder>] "
                     "[--tls-port N --cert <PEM> --key <PEM>] "
                     "[--chat-port N --chat-user <name> --chat-password <password>]\n",
                     argv[0]);
        return 2;
    }
    // The listener threads inherit the blocked signals; the main thread waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    support::GameServerOptions serverOptions;
    serverOptions.onRequest = &reportRequest;
    if (options.count("suffix")) {
        serverOptions.signatureSuffix = options["suffix"];
    }
    serverOptions.httpPort = portOption(options, "port");
    serverOptions.httpsPort = portOption(options, "tls-port");
    if (options.count("cert")) {
        serverOptions.tls = support::TlsFiles{options["cert"], options["key"]};
    }
    support::GameServer server(serverOptions);
    if (!server.start()) {
        std::fprintf(stderr, "test_game_server: cannot listen on the given ports\n");
        return 1;
    }
    const std::string secureUrl = serverOptions.tls ? server.url(true) : server.url(false);
    server.setDefineAnswer(test_game_server::defineAnswer(server.url(false), secureUrl));
    server.setAnswerer(kStartAction, [](const support::RecordedRequest& request) {
        return support::GameServer::success(test_game_server::applicationStartAnswer(request, kLocalAccountId));
    });
    for (const char* path : {"proto_gs_api/star_base/owner/enter", "proto_gs_api/star_base/editor/enter"})
        server.setAnswerer(path, &test_game_server::ownBaseAnswer);
    for (const char* path : {"proto_gs_api/star_base/owner/apply_actions", "proto_gs_api/star_base/editor/apply_actions"})
        server.setAnswerer(path, &test_game_server::applyActionsAnswer);
    server.setAnswerer("proto_gs_api/star_base/owner/set_key_value", &test_game_server::setKeyValueAnswer);
    test_game_server::addAttackAnswers(server);
    test_game_server::addOfferAnswers(server);
    test_game_server::addRewardAnswers(server);
    test_game_server::addDuelAnswers(server);
    for (const char* name : {"player_modules", "upgrade_modules", "unlock_locked_box", "buy_supply_pack_v2"})
        server.setAnswerer(std::string("proto_gs_api/star_base/owner/") + name, &test_game_server::playerModulesAnswer);
    server.setAnswerer("proto_gs_api/star_base/owner/set_name", &test_game_server::setNameAnswer);
    server.setAnswerer("proto_gs_api/star_base/owner/update_missions", &test_game_server::missionsAnswer);
    server.setAnswerer("proto_gs_api/star_base/owner/update_daily_rewards", &test_game_server::dailyRewardsAnswer);
    support::competition_answers::addAnswers(server);
    if (options.count("chat-port")) {
        test_game_server::addChatAnswers(
            server, {portOption(options, "chat-port"), options["chat-user"], options["chat-password"]});
    }
    if (options.count("data")) {
        loadAnswers(server, options["data"]);
    }
    std::printf("test_game_server: listening on %s%s%s\n", server.url(false).c_str(), serverOptions.tls ? " and " : "",
                serverOptions.tls ? server.url(true).c_str() : "");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}
