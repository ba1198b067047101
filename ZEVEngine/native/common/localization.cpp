/*
 * Holds the current language, the set of languages on offer and the string table built for that
 * language. A configuration update rewrites the set and, if the current language is not in it,
 * picks the device's preferred language or English. Setting a language hands its suffix to the
 * file module, after which the tables can be reread. One lock guards the set and the table and is
 * taken again in nested calls, while the language itself is atomic. init must run before the
 * functions that lock.
 */
#include "ZEVEngine/native/common/localization.h"

#include <atomic>
#include <cstring>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/string_table.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

struct Language {
    const char* name;
    const char* suffix;
};

// Indexed by LanguageId, so the rows have to keep the order of the enum.
const Language kLanguages[localization::numLanguages] = {
    {"english", "_eng"},  {"russian", "_rus"},    {"german", "_ger"},
    {"french", "_fra"},   {"italian", "_ita"},    {"spanish", "_spa"},
    {"portuguese", "_por"}, {"japanese", "_jap"}, {"korean", "_kor"},
    {"chinese_simplified", "_chs"}, {"malaysian", "_mas"}, {"indonesian", "_ina"},
    {"czech", "_cze"},
};

// Read in this order; the files after the first only when they exist.
const char* const kTableFiles[StringTable::kMaxFiles] = {
    "strings/strings_eng.txt",
    "strings/strings_lng.txt",
    "strings/strings_patch_eng.txt",
    "strings/strings_patch_lng.txt",
};

CriticalSection* gLock = nullptr;
// Read without the lock: the file system asks for the suffix while it holds its own lock, and
// reloading the tables holds this lock while it reads files.
std::atomic<int> gLanguage{localization::numLanguages};

// Every change of the language reaches the file module, which puts its suffix in place of "_lng".
void storeLanguage(int language) {
    gLanguage.store(language);
    file::setLanguageSuffix(localization::getLanguageSuffix(language));
}
// The initialiser sets only index 0, which is English; the others start as false.
bool gSupported[localization::numLanguages] = {true};
StringTable gStrings;

bool isKnown(int language) { return language >= 0 && language < localization::numLanguages; }

void onConfigsUpdated(unsigned char event, void* data) { localization::onEvent(event, data); }

}  // namespace

namespace localization {

void init() {
    gLock = createCriticalSection();
    // With no language set, the file module is given an empty suffix.
    storeLanguage(numLanguages);
    for (int i = 0; i < numLanguages; ++i) gSupported[i] = i == lEnglish;
    event::subscribeHandler(EVENT_CONFIGS_UPDATED, &onConfigsUpdated);
}

void shutdown() {
    // Unsubscribing comes first, so that no configuration event arrives once the lock is gone.
    event::unsubscribeHandler(EVENT_CONFIGS_UPDATED, &onConfigsUpdated);
    {
        // The inner block releases the lock before it is destroyed below.
        CriticalSectionLock lock(gLock);
        storeLanguage(numLanguages);
        gStrings.clear();
    }
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

int getLanguage() { return gLanguage.load(); }

bool setLanguage(int language, bool reload) {
    CriticalSectionLock lock(gLock);
    // Tested before the range check, so passing numLanguages while no language is set also answers
    // true.
    if (language == gLanguage.load()) return true;
    if (!isKnown(language)) {
        ZEV_LOG_ERROR("Unknown language '%d'!!!\n", language);
        return false;
    }
    if (!gSupported[language]) {
        ZEV_LOG_ERROR("Language '%d' is not supported!\n", language);
        return false;
    }
    // Has to come before the reload: with Russian set, "strings_lng.txt" is read as
    // "strings_rus.txt".
    storeLanguage(language);
    if (reload) reloadStrings();
    event::fire(EVENT_LANGUAGE_CHANGED, nullptr);
    return true;
}

bool isLanguageSupported(int language) {
    CriticalSectionLock lock(gLock);
    return isKnown(language) && gSupported[language];
}

void setLanguageSupported(int language, bool supported) {
    if (!isKnown(language)) return;
    CriticalSectionLock lock(gLock);
    // English is the last resort in onEvent, so it has to stay supported.
    if (language == lEnglish && !supported) {
        ZEV_LOG_WARNING("Trying to turn off default localization language!!!\n");
        return;
    }
    gSupported[language] = supported;
}

bool reloadStrings() {
    CriticalSectionLock lock(gLock);
    gStrings.clear();
    for (uint32_t i = 0; i < StringTable::kMaxFiles; ++i) {
        // The first table is read without this check, so its absence is logged as an error, while
        // a missing later one is passed over silently.
        if (i > 0 && !file::isExists(file::stData, kTableFiles[i])) continue;
        uint32_t size = 0;
        char* data = file::readData(file::stData, kTableFiles[i], &size);
        if (!data) {
            ZEV_LOG_ERROR("Couldn't load strings table '%s'!\n", kTableFiles[i]);
            // A table that can't be read is skipped and the others still load.
            continue;
        }
        gStrings.addFile(data, size, i == 0, kTableFiles[i]);
        zev_free(data);
    }
    return true;
}

const char* getString(const char* id, const char* fallback) {
    CriticalSectionLock lock(gLock);
    const char* text = gStrings.find(id);
    if (text) return text;
    ZEV_LOG_WARNING("Couldn't get localization string '%s'!!!\n", id ? id : "");
    return fallback;
}

bool hasString(const char* id) {
    CriticalSectionLock lock(gLock);
    return gStrings.find(id) != nullptr;
}

const char* getLanguageName(int language) { return isKnown(language) ? kLanguages[language].name : ""; }

const char* getLanguageSuffix(int language) { return isKnown(language) ? kLanguages[language].suffix : ""; }

int getLanguageByName(const char* name) {
    if (!name) return numLanguages;
    for (int i = 0; i < numLanguages; ++i)
        if (std::strcmp(kLanguages[i].name, name) == 0) return i;
    return numLanguages;
}

const char* getCurrentLanguageSuffix() { return getLanguageSuffix(gLanguage.load()); }

void onEvent(unsigned char event, void* data) {
    if (event != EVENT_CONFIGS_UPDATED) return;
    const uint64_t* mask = static_cast<const uint64_t*>(data);
    // Without a mask the event counts as a change. With one, bit 0 decides: 5 (binary 101) goes
    // on, 6 (binary 110) is ignored.
    if (mask && !(*mask & 1u)) return;
    // The document is read before taking this module's lock: the configuration module posts the event
    // under its own lock.
    bool offered[numLanguages];
    plist::Elem languages = plist::Elem(config::get(ctConfig)).getElem("languages");
    // Languages are looked up by name, such as "german", with false as the default.
    for (int i = 0; i < numLanguages; ++i) offered[i] = languages.getElem(getLanguageName(i)).getBool(false);
    CriticalSectionLock lock(gLock);
    for (int i = 0; i < numLanguages; ++i) setLanguageSupported(i, offered[i]);
    int current = gLanguage.load();
    // A current language that is still offered is kept without a reload. At the start it is
    // numLanguages, which isn't known, so the first update goes on to choose one.
    if (isKnown(current) && gSupported[current]) return;
    int preferred = platform::getPreferredLanguage();
    setLanguage(isKnown(preferred) && gSupported[preferred] ? preferred : lEnglish, true);
}

}  // namespace localization

#ifdef ZEV_TEST_HOOKS
namespace localization::testing {

void setCurrentLanguage(int language) { storeLanguage(language); }

}  // namespace localization::testing
#endif
