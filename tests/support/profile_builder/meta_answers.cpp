#include "tests/support/profile_builder/meta_answers.h"

namespace support::meta_answers {

namespace {

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c; break;
        }
    }
    return out;
}

}  // namespace

game_logic::player_info::PlayerInfo playerInfo(const std::string& name) {
    game_logic::player_info::PlayerInfo info;
    info.set_player_name(name);
    info.set_exp(0);
    info.set_rank(1);
    info.set_trophies(0);
    info.set_is_tutorial(false);
    return info;
}

std::string playerNameAnswer(const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>player_name</key><string>" +
           xmlEscaped(name) + "</string></dict></plist>";
}

}  // namespace support::meta_answers
