#include "common/localization.h"

#include <atomic>

namespace {

const char* const kLanguageSuffixes[localization::numLanguages] = {
    "_eng", "_rus", "_ger", "_fra", "_ita", "_spa", "_por", "_jap", "_kor", "_chs", "_mas", "_ina", "_cze",
};

const char* const kLanguageNames[localization::numLanguages] = {
    "english",  "russian", "german",             "french",    "italian",    "spanish", "portuguese",
    "japanese", "korean",  "chinese_simplified", "malaysian", "indonesian", "czech",
};

std::atomic<int> gLanguage{localization::numLanguages};

}  // namespace

namespace localization {

int getLanguage() { return gLanguage.load(); }

const char* getCurrentLanguageSuffix() {
    int language = gLanguage.load();
    return language >= 0 && language < numLanguages ? kLanguageSuffixes[language] : "";
}

const char* getLanguageName(int language) {
    return language >= 0 && language < numLanguages ? kLanguageNames[language] : "";
}

}  // namespace localization

#ifdef ZEV_TEST_HOOKS
namespace localization::testing {

void setCurrentLanguage(int language) { gLanguage.store(language); }

}  // namespace localization::testing
#endif
