#pragma once

#include <cstdint>

// Localisation: the current language, the languages the game offers and the table of localised strings.
// The tables are "strings/strings_eng.txt", "strings/strings_lng.txt", "strings/strings_patch_eng.txt" and
// "strings/strings_patch_lng.txt" of the data folder, read in that order; later tables override earlier ones.
// Each line is an id, ";" and the text ("\n" in a text stands for a line feed).

namespace localization {

// Languages 0..12; numLanguages (13) while none is set.
enum LanguageId : int32_t {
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

// Ids longer than this are refused.
constexpr uint32_t kMaxIdLength = 128;

// Creates the lock, sets no language, supports English only and subscribes to EVENT_CONFIGS_UPDATED.
void init();
void shutdown();

// The current language, numLanguages while none is set. Any thread.
int getLanguage();
// Makes the language current, rereads the tables when asked and posts EVENT_LANGUAGE_CHANGED on a change.
// The current language answers true without anything else; an unknown or unsupported one is refused.
bool setLanguage(int language, bool reload);

bool isLanguageSupported(int language);
// English cannot be switched off; indices outside 0..12 are ignored.
void setLanguageSupported(int language, bool supported);

// Rebuilds the string table from the files of the current language.
bool reloadStrings();
// The text of the id, or the fallback (with a warning); texts stay valid until the next reload.
const char* getString(const char* id, const char* fallback);
bool hasString(const char* id);

// "english", "_eng" ...; "" outside 0..12.
const char* getLanguageName(int language);
const char* getLanguageSuffix(int language);
// 0..12, or numLanguages when no name matches.
int getLanguageByName(const char* name);
// The current language's file suffix ("_eng", "_rus" ...), "" while none is set. Any thread.
const char* getCurrentLanguageSuffix();

// EVENT_CONFIGS_UPDATED: takes the offered languages from the configuration "config" and chooses one
// when the current language is no longer offered.
void onEvent(unsigned char event, void* data);

}  // namespace localization

#ifdef ZEV_TEST_HOOKS
namespace localization::testing {

// Test builds only: makes a language current without reading string tables.
void setCurrentLanguage(int language);

}  // namespace localization::testing
#endif
