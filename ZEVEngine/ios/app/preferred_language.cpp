/*
 * Finds the user's language in the environment and maps it to the engine's index.
 * getPreferredLanguage takes a name from preferredLanguageName, which falls back to localeName,
 * and passes it to languageIndex.
 */
#include "ZEVEngine/ios/app/preferred_language.h"

#include <cstdlib>
#include <initializer_list>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace host {

namespace {

// The position is the index returned to the engine, so the order must not change.
constexpr const char* kLanguageCodes[] = {"en", "ru", "de", "fr", "it", "es", "pt",
                                          "ja", "ko", "zh", "ms", "id", "cs"};

std::string firstSetVariable(std::initializer_list<const char*> variables) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        // A variable set to an empty string counts as unset.
        if (value && *value) return value;
    }
    return "";
}

bool isCLocale(const std::string& name) { return name == "C" || name == "POSIX" || name.starts_with("C."); }

}  // namespace

std::string localeName() {
    const std::string name = firstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"});
    // A C locale ends the search: LC_ALL=C gives "" even when LANG names a language.
    return isCLocale(name) ? "" : name;
}

std::string preferredLanguageName() {
    const std::string list = firstSetVariable({"LANGUAGE"});
    // "de:en" gives "de"; without a colon the whole text is kept.
    const std::string first = list.substr(0, list.find(':'));
    return first.empty() || isCLocale(first) ? localeName() : first;
}

int32_t languageIndex(const std::string& name) {
    if (name.empty()) return platform::languageNotSupported;
    for (int32_t i = 0; i < platform::languageNotSupported; ++i) {
        if (name.starts_with(kLanguageCodes[i])) return i;
    }
    ZEV_LOG_WARNING("Unknown platform language: '%s'\n", name.c_str());
    return platform::languageNotSupported;
}

int32_t getPreferredLanguage() { return languageIndex(preferredLanguageName()); }

}  // namespace host
