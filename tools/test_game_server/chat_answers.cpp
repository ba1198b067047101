/*
 * Registers the chat credentials and an empty chat history as fixed property list answers. Both
 * are built once, at registration, so later changes to the account do not reach the client.
 */
#include "tools/test_game_server/chat_answers.h"

namespace test_game_server {

namespace {

constexpr const char* kDomain = "localhost";
constexpr const char* kRoomDomain = "conference.localhost";

// The body must end with a line break, as the closing plist tag is appended straight after it.
std::string plistText(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "</plist>\n";
}

// Key and value go in as they are, without XML escaping, so they must hold no markup characters
// such as & or <.
std::string stringEntry(const std::string& key, const std::string& value) {
    return "\t<key>" + key + "</key>\n\t<string>" + value + "</string>\n";
}

// The credentials answer's data, as the chat module reads it.
std::string chatCredentialsAnswer(const ChatAccount& account) {
    // A user "tester" gets the jid "tester@localhost/game"; the global chat lies on the room
    // domain, the system chat on the plain one.
    return plistText("<dict>\n" + stringEntry("client_domain", kDomain) + "\t<key>custom_port</key>\n\t<integer>" +
                     std::to_string(account.port) + "</integer>\n" +
                     stringEntry("global_chat", std::string("global@") + kRoomDomain) +
                     stringEntry("group_chat_domain", kRoomDomain) +
                     stringEntry("jid", account.user + "@" + kDomain + "/game") +
                     stringEntry("password", account.password) +
                     stringEntry("system_chat", std::string("system@") + kDomain) +
                     stringEntry("web_socket_connection_url", "") + "</dict>\n");
}

}  // namespace

void addChatAnswers(support::GameServer& server, const ChatAccount& account) {
    server.setAnswer("proto_gs_api/chat/get_credentials", support::GameServer::success(chatCredentialsAnswer(account)));
    server.setAnswer("proto_gs_api/chat/get_chat_history", support::GameServer::success(plistText("<array/>\n")));
}

}  // namespace test_game_server
