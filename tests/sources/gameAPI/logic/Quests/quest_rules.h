#pragma once

// Pieces of the "quests" document for the quest tests: a quest's entry and its keys.

#include <cstdint>
#include <string>

namespace quest_rules {

inline std::string entry(const std::string& name, const std::string& action, const std::string& more) {
    return "<dict><key>name</key><string>" + name + "</string><key>action</key><string>" + action + "</string>" +
           more + "</dict>";
}
inline std::string key(const std::string& name, int32_t value) {
    return "<key>" + name + "</key><integer>" + std::to_string(value) + "</integer>";
}
inline std::string text(const std::string& name, const std::string& value) {
    return "<key>" + name + "</key><string>" + value + "</string>";
}

}  // namespace quest_rules
