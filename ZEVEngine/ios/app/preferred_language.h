#pragma once

#include <cstdint>
#include <string>

namespace host {

// The user's locale from the environment (LC_ALL, LC_MESSAGES, then LANG), such as "en_US.UTF-8";
// "" when none is set or it is the C locale.
std::string localeName();

// The user's first preferred language: the first of the LANGUAGE list, else the locale.
std::string preferredLanguageName();

// The engine's language index of a language name: the first of "en", "ru", "de", "fr", "it", "es", "pt", "ja",
// "ko", "zh", "ms", "id", "cs" that the name begins with, else 13 (an unknown non-empty name is logged).
int32_t languageIndex(const std::string& name);

// Hook of platform::getPreferredLanguage.
int32_t getPreferredLanguage();

}  // namespace host
