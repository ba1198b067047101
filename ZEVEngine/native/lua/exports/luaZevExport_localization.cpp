/*
 * Publishes language selection, string lookup and account id functions to the scripts. The one
 * piece of real work here is resolveName, which turns a resource name carrying a language mark
 * into the name for the current language and keeps the result in a shared buffer. Setting an
 * account id by hand is tied to the developer tools setting, which is read again on each call.
 */
#include <cstring>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace {

using namespace localization;

constexpr const char* kLanguageMark = "_lng";

// The one name buffer of resolveName, for the main thread.
SimpleString<64> gResolvedName;

// The name with every "_lng" replaced by the current language's suffix, left to right, while it fits.
const char* resolveName(const char* name) {
    gResolvedName = name;
    const char* suffix = getCurrentLanguageSuffix();
    // An empty suffix leaves the name as it is, mark included.
    if (!*suffix) return gResolvedName.c_str();
    const size_t markLength = std::strlen(kLanguageMark);
    const size_t suffixLength = std::strlen(suffix);
    char text[64];
    std::strcpy(text, gResolvedName.c_str());
    size_t length = std::strlen(text);
    for (char* at = std::strstr(text, kLanguageMark); at; at = std::strstr(at, kLanguageMark)) {
        // Checked before the text is touched, so a name that would grow too long keeps this mark
        // and the later ones. The subtraction cannot wrap, since a found mark means length is at
        // least markLength.
        if (length - markLength + suffixLength > decltype(gResolvedName)::capacity()) break;
        // Closes or opens the gap for the suffix; source and target overlap, hence memmove. With
        // "menu_lng.png" and a suffix "_ru", at is offset 4 and 12 - 4 - 4 + 1 = 5 bytes move from
        // offset 8 to 7: ".png" and the terminator. The result is "menu_ru.png", length 11.
        std::memmove(at + suffixLength, at + markLength, length - static_cast<size_t>(at - text) - markLength + 1);
        std::memcpy(at, suffix, suffixLength);
        length = length - markLength + suffixLength;
        // Continues behind the inserted suffix, so its own text is not searched for the mark
        // again.
        at += suffixLength;
    }
    gResolvedName = text;
    // The pointer leads into the shared buffer, so the next call overwrites the text.
    return gResolvedName.c_str();
}

bool setLanguageFromScript(int language, bool reload) { return setLanguage(language, reload); }

bool developerToolsAllowed(const char* function) {
    // Only the exact text "1" switches the tools on; "true" or "01" does not.
    if (std::strcmp(settings::get(settings::siDeveloperTools), "1") == 0) return true;
    ZEV_LOG_WARNING("%s is a developer's aid and is switched off\n", function);
    return false;
}

void debugSetAccountId(const char* id) {
    // A null id is dropped before the setting is consulted, so it leaves no warning.
    if (id && developerToolsAllowed("account_debugSetAccountId")) account_new::_setAuthenticatedID(id, false);
}

}  // namespace

namespace engine_export {

void exportLocalization() {
    luaExportConstants(nullptr, {{"lEnglish", lEnglish},
                                 {"lRussian", lRussian},
                                 {"lGerman", lGerman},
                                 {"lFrench", lFrench},
                                 {"lItalian", lItalian},
                                 {"lSpanish", lSpanish},
                                 {"lPortuguese", lPortuguese},
                                 {"lJapanese", lJapanese},
                                 {"lKorean", lKorean},
                                 {"lChineseSimplified", lChineseSimplified},
                                 {"lMalaysian", lMalaysian},
                                 {"lIndonesian", lIndonesian},
                                 {"lCzech", lCzech},
                                 {"numLanguages", numLanguages}});
    luaExportFunctions({
        {"localization_getLanguage", luaFunction<&getLanguage>},
        {"localization_setLanguage", luaFunction<&setLanguageFromScript>},
        {"localization_reloadStrings", luaFunction<&reloadStrings>},
        {"localization_setLanguageSupported", luaFunction<&setLanguageSupported>},
        {"localization_isLanguageSupported", luaFunction<&isLanguageSupported>},
        {"localization_getString", luaFunction<&getString>},
        {"localization_hasString", luaFunction<&hasString>},
        {"localization_resolveName", luaFunction<&resolveName>},
        {"localization_getLanguageName", luaFunction<&getLanguageName>},
        {"localization_getLanguageByName", luaFunction<&getLanguageByName>},
        {"account_debugSetAccountId", luaFunction<&debugSetAccountId>},
        {"account_new_getId", luaFunction<&account_new::getId>},
    });
}

}  // namespace engine_export
