#pragma once

// Localisation: the current language and its file suffix.

namespace localization {

// Languages 0..12; numLanguages (13) while none is set.
enum LanguageId {
    lEnglish = 0,
    lRussian,
    lGerman,
    lFrench,
    lItalian,
    lSpanish,
    lPortuguese,
    lJapanese,
    lKorean,
    lChineseSimplified,
    lMalaysian,
    lIndonesian,
    lCzech,
    numLanguages,
};

// The current language, numLanguages while none is set. Any thread.
int getLanguage();
// The current language's file suffix ("_eng", "_rus" ...), "" while none is set. Any thread.
const char* getCurrentLanguageSuffix();
// The language's name ("english", "russian" ...), "" outside 0..12.
const char* getLanguageName(int language);

}  // namespace localization

#ifdef ZEV_TEST_HOOKS
namespace localization::testing {

// Test builds only: makes a language current without reading string tables.
void setCurrentLanguage(int language);

}  // namespace localization::testing
#endif
