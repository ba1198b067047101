/*
 * Exercises how a language is chosen and how its strings are looked up, using small string tables
 * and a configuration document written to test storage. Starting the configuration module posts an
 * event that makes the localization module compare the preferred language with the offered ones,
 * load the tables and announce the change. Tables hold "id;text" lines and are laid over each
 * other, so a later one overrides an earlier one. Localization must be initialised before the
 * configuration module, or it would miss that first event. The handler and the language callback
 * have no context argument and share file-level variables with the tests, which SetUp puts back.
 */
#include "ZEVEngine/native/common/localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "tests/support/engine_rig.h"

namespace {

using support::xmlPlist;

int gLanguageChanges = 0;
void countLanguageChange(unsigned char, void*) { ++gLanguageChanges; }

// What the platform callback answers. A test must set it before startConfig, because the choice is
// made inside that call.
int gPreferred = platform::languageNotSupported;
int32_t preferredLanguage() { return gPreferred; }

// Wraps the entries as the "languages" dictionary, in which each key is a language name and its
// boolean says whether it is offered.
std::string languagesConfig(const std::string& entries) {
    return xmlPlist("<dict><key>languages</key><dict>" + entries + "</dict></dict>");
}

// No language is chosen after SetUp. A test either calls startConfig or sets the language itself,
// which also works without a configuration.
class LocalizationTest : public support::EngineStorageTest {
protected:
    void SetUp() override {
        EngineStorageTest::SetUp();
        gLanguageChanges = 0;
        gPreferred = platform::languageNotSupported;
        platform::setGetPreferredLanguageCallback(&preferredLanguage);
        event::subscribeHandler(EVENT_LANGUAGE_CHANGED, &countLanguageChange);
        // Only the English table has "bye", so a lookup of it under Russian shows whether the
        // English base was loaded too.
        writeFile(file::stData, "strings/strings_eng.txt", "hello;Hello\nbye;Bye\n");
        writeFile(file::stData, "strings/strings_rus.txt", "hello;Privet\n");
        localization::init();
    }
    void TearDown() override {
        // Taken down in reverse order of the start: the sender of the events goes first, then
        // their listener.
        config::shutdown();
        localization::shutdown();
        platform::setGetPreferredLanguageCallback(nullptr);
        EngineStorageTest::TearDown();
    }
    // Starts the configuration module, whose first EVENT_CONFIGS_UPDATED chooses the language.
    void startConfig(const std::string& languages) {
        writeFile(file::stData, "configs/config.plist", languagesConfig(languages));
        config::init();
    }
    static std::string str(const char* id) {
        const char* text = localization::getString(id, "<fallback>");
        // The null check comes first because a std::string must not be built from a null pointer.
        // The two markers keep "no text returned" apart from "the fallback was returned".
        return text ? text : "<null>";
    }
};

TEST_F(LocalizationTest, FirstConfigurationChoosesThePreferredOfferedLanguage) {
    gPreferred = localization::lRussian;
    startConfig("<key>english</key><true/><key>russian</key><true/>");
    EXPECT_EQ(localization::getLanguage(), localization::lRussian);
    EXPECT_STREQ(localization::getCurrentLanguageSuffix(), "_rus");
    EXPECT_EQ(str("hello"), "Privet");
    EXPECT_EQ(str("bye"), "Bye") << "the English base fills what the language lacks";
    // Two tables were loaded, but the switch is announced once.
    EXPECT_EQ(gLanguageChanges, 1);
}

TEST_F(LocalizationTest, PreferredLanguageNotOfferedFallsBackToEnglish) {
    gPreferred = localization::lGerman;
    logCapture.start();
    // English is marked as not offered, which the module refuses with a log line, since it is the
    // default to fall back on. German is not listed, so the choice falls to English and not to
    // Russian, the one language offered.
    startConfig("<key>english</key><false/><key>russian</key><true/>");
    std::string log = logCapture.take();
    EXPECT_EQ(localization::getLanguage(), localization::lEnglish);
    EXPECT_TRUE(localization::isLanguageSupported(localization::lEnglish));
    EXPECT_TRUE(localization::isLanguageSupported(localization::lRussian));
    EXPECT_FALSE(localization::isLanguageSupported(localization::lGerman));
    EXPECT_NE(log.find("Trying to turn off default localization language!!!"), std::string::npos);
    EXPECT_EQ(log.find("already exists"), std::string::npos) << "English read twice gives no duplicate warning";
    EXPECT_EQ(str("hello"), "Hello");
}

TEST_F(LocalizationTest, LaterEventDropsALanguageNoLongerOffered) {
    gPreferred = localization::lRussian;
    startConfig("<key>english</key><true/><key>russian</key><true/>");
    ASSERT_EQ(localization::getLanguage(), localization::lRussian);

    // The event's data is a 64-bit mask with one bit per configuration type; this one names
    // "sounds" alone.
    uint64_t otherDocument = uint64_t(1) << ctSounds;
    writeFile(file::stCache, "config.plist", languagesConfig("<key>english</key><true/>"));
    // The new document is loaded but not yet in use. The foreign event is fired in this gap, and
    // only processDownloaded puts the document to use and makes the module drop Russian.
    config::loadFromCache(config::kAllConfigs);
    event::fire(EVENT_CONFIGS_UPDATED, &otherDocument);
    EXPECT_EQ(localization::getLanguage(), localization::lRussian) << "only a change of \"config\" counts";
    config::processDownloaded(config::kAllConfigs);
    EXPECT_EQ(localization::getLanguage(), localization::lEnglish);
    EXPECT_EQ(str("hello"), "Hello");
    // One change for the first choice of Russian and one for the return to English.
    EXPECT_EQ(gLanguageChanges, 2);
}

TEST_F(LocalizationTest, SetLanguageRefusalsAndEvents) {
    startConfig("<key>english</key><true/><key>russian</key><true/>");
    ASSERT_EQ(localization::getLanguage(), localization::lEnglish);
    // startConfig has already counted the first choice, so counting starts again from 0 here.
    gLanguageChanges = 0;

    EXPECT_TRUE(localization::setLanguage(localization::lEnglish, true));
    EXPECT_EQ(gLanguageChanges, 0) << "the current language is no change";
    // The three refusals are the number just past the last language, a negative number, and a
    // valid language that the configuration does not offer. None may change the language or post
    // an event.
    EXPECT_FALSE(localization::setLanguage(localization::numLanguages, true));
    EXPECT_FALSE(localization::setLanguage(-1, true));
    EXPECT_FALSE(localization::setLanguage(localization::lCzech, true));
    EXPECT_EQ(localization::getLanguage(), localization::lEnglish);
    EXPECT_EQ(gLanguageChanges, 0);

    // Without the reload the language and the event change at once, but the loaded texts stay
    // English until reloadStrings is called.
    EXPECT_TRUE(localization::setLanguage(localization::lRussian, false));
    EXPECT_EQ(gLanguageChanges, 1);
    EXPECT_EQ(str("hello"), "Hello") << "no reload asked";
    localization::reloadStrings();
    EXPECT_EQ(str("hello"), "Privet");
}

TEST_F(LocalizationTest, PatchesOverrideInTheirOrder) {
    writeFile(file::stData, "strings/strings_patch_eng.txt", "bye;Bye now\nhello;Hi\n");
    writeFile(file::stData, "strings/strings_patch_rus.txt", "hello;Zdravstvuy\n");
    gPreferred = localization::lRussian;
    // "hello" occurs in all four files and the Russian patch wins. "bye" occurs only in the
    // English ones, so it ends as "Bye now": the English patch applies even though the
    // configuration lists Russian alone.
    startConfig("<key>russian</key><true/>");
    EXPECT_EQ(str("hello"), "Zdravstvuy");
    EXPECT_EQ(str("bye"), "Bye now");
}

TEST_F(LocalizationTest, LookupsWithoutATable) {
    // numLanguages stands for "none chosen", and its suffix is an empty string, not null.
    EXPECT_EQ(localization::getLanguage(), localization::numLanguages);
    EXPECT_STREQ(localization::getCurrentLanguageSuffix(), "");
    logCapture.start();
    // The fallback is returned as given, even when it is null, and the missing id is logged.
    EXPECT_EQ(localization::getString("hello", nullptr), nullptr);
    std::string log = logCapture.take();
    EXPECT_NE(log.find("Couldn't get localization string 'hello'!!!"), std::string::npos);
    EXPECT_FALSE(localization::hasString("hello"));
    EXPECT_FALSE(localization::hasString(nullptr));

    std::filesystem::remove(pathOf(file::stData, "strings/strings_eng.txt"));
    // Succeeds although its table is gone: the language counts as set, and lookups give the
    // caller's fallback.
    ASSERT_TRUE(localization::setLanguage(localization::lEnglish, true));
    EXPECT_EQ(str("hello"), "<fallback>") << "a missing base table leaves no strings";
}

// Without strings_eng.txt the patch file read first is not the first of the list: a repeated id in it
// replaces the earlier text, with no warning.
TEST_F(LocalizationTest, RepeatedIdWithoutTheBaseTableTakesTheLaterText) {
    std::filesystem::remove(pathOf(file::stData, "strings/strings_eng.txt"));
    writeFile(file::stData, "strings/strings_patch_eng.txt", "hello;Hi\nhello;Hi again\n");
    logCapture.start();
    ASSERT_TRUE(localization::setLanguage(localization::lEnglish, true));
    const std::string log = logCapture.take();
    EXPECT_EQ(str("hello"), "Hi again");
    EXPECT_EQ(log.find("already exists"), std::string::npos);
}

TEST_F(LocalizationTest, LanguageNamesAndSuffixes) {
    const char* names[] = {"english", "russian",   "german", "french",     "italian",    "spanish", "portuguese",
                           "japanese", "korean", "chinese_simplified", "malaysian", "indonesian", "czech"};
    const char* suffixes[] = {"_eng", "_rus", "_ger", "_fra", "_ita", "_spa", "_por",
                              "_jap", "_kor", "_chs", "_mas", "_ina", "_cze"};
    // The arrays must list the languages in the order of their numbers and have numLanguages
    // entries, since the loop uses one index for both.
    for (int i = 0; i < localization::numLanguages; ++i) {
        EXPECT_STREQ(localization::getLanguageName(i), names[i]);
        EXPECT_STREQ(localization::getLanguageSuffix(i), suffixes[i]);
        EXPECT_EQ(localization::getLanguageByName(names[i]), i);
    }
    // Valid numbers run from 0 to 12, so 13 and -1 are the nearest ones outside. Both give an
    // empty string that can be used without a null check.
    EXPECT_STREQ(localization::getLanguageName(13), "");
    EXPECT_STREQ(localization::getLanguageSuffix(-1), "");
    EXPECT_EQ(localization::getLanguageByName("klingon"), localization::numLanguages);
    EXPECT_EQ(localization::getLanguageByName(nullptr), localization::numLanguages);
    // A number outside the range is ignored, so the query for it stays false.
    localization::setLanguageSupported(42, true);
    EXPECT_FALSE(localization::isLanguageSupported(42));
}

}  // namespace
